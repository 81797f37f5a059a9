#pragma once
// The projection edit dialog without its window: the page of the edited
// type, the projection units list, the datum list with the datum's and
// ellipsoid's values, the page's units-and-datum requests, and the checks of
// OK. The caller's definition changes only when OK succeeds.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "indep/project/projdef.h"
#include "win/project/rules/pagerules.h"
#include "win/project/rules/prjtexts.h"

class VEllipsoidManager;
class VDatumManager;

struct VUnitRow {
    std::string text;
    double factor;
};

struct VDatumRow {
    std::string name;
    int16_t id;
};

// The texts of the datum group: ellipsoid name, a, b, 1/f, translations (m),
// rotations (arc-seconds) and scale (ppm).
struct VDatumInfoTexts {
    std::string ellipsoid, a, b, inverseFlattening, tx, ty, tz, rx, ry, rz, scale;
};

constexpr double kRadToArcSeconds = 206264.80624709636;
constexpr double kArcSecondsToRad = 4.84813681109536e-6;
// "%.9lf" of a / (a - b); 0 for a sphere; "N/A" when it is no number.
std::string sInverseFlattening(double a, double b);

class VProjectionEditRules : public VPageHost {
public:
    // Opens the two state-plane zone files when the page needs them; a file
    // that cannot be read is reported (9006) and raised as VXInvalidFile.
    VProjectionEditRules(int16_t editType, const VProjectionDefManager& templates, std::string folder,
                         VEllipsoidManager& ellipsoids, VDatumManager& datums, VProjectionDefManager& definitions,
                         VProjectionDef& definition, VProjMessenger& messenger);
    ~VProjectionEditRules() override;

    // "%s Configuration" with the template's description; empty for the
    // window's own caption.
    std::string Caption() const;
    // The dialog's initialisation; false when the page refuses the stored
    // definition (the dialog then closes as Cancel).
    bool Start();

    VProjectionPageRules& Page() { return *page_; }
    int16_t EditType() const { return editType_; }

    const std::vector<VUnitRow>& UnitRows() const { return units_; }
    int UnitRow() const { return unitRow_; }
    void SelectUnitRow(int row) { unitRow_ = row; }

    const std::vector<VDatumRow>& DatumRows() const { return datumRows_; }
    int DatumRow() const { return datumRow_; }
    void SelectDatumRow(int row) { datumRow_ = row; }
    bool DatumListEnabled() const { return !datumFixed_; }
    bool DatumFixed() const { return datumFixed_; }
    int16_t SelectedDatumId() const;
    // Lists the datums the page allows, selecting `id` when listed, else the first.
    void FillDatumList(int16_t id);
    // False when no datum is selected or it cannot be resolved.
    bool DatumInfo(VDatumInfoTexts* out) const;

    // OK after the controls accepted their texts. False keeps the dialog
    // open; FocusControl then names the control to focus (0 for none).
    bool Ok();
    int FocusControl() const { return focus_; }
    int HelpContext() const;

    void UnitsAndDatum(int unitsRow, int16_t datumId) override;

private:
    int16_t editType_;
    const VProjectionDefManager& templates_;
    std::string folder_;
    VEllipsoidManager& ellipsoids_;
    VDatumManager& datums_;
    VProjectionDefManager& definitions_;
    VProjectionDef& definition_;
    VProjMessenger& messenger_;
    std::unique_ptr<VProjectionDefManager> nad27_, nad83_;
    std::unique_ptr<VProjectionPageRules> page_;
    std::vector<VUnitRow> units_;
    int unitRow_ = kUnitsRowMeters;
    std::vector<VDatumRow> datumRows_;
    int datumRow_ = -1;
    bool datumFixed_ = false;
    bool deferRequests_ = false;
    bool requestPending_ = false;
    int pendingUnits_ = kUnitsRowMeters;
    int16_t pendingDatum_ = 0;
    int focus_ = 0;
};
