#pragma once
// The datum dialogs without their windows. The editor shows a datum's seven
// parameters as the user types them (rotations in arc-seconds, scale in ppm)
// and stores them as the datum keeps them (radians, a factor). The templates
// list offers the datums of "datums.dat" with "NEW" last. The selection
// works on copies of the caller's datum and definition managers and hands
// them back only on OK, so Cancel undoes every add, edit and delete.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "indep/project/datum.h"
#include "indep/project/projdef.h"
#include "win/project/rules/prjtexts.h"

class VEllipsoidManager;
class VLocalGridProjMgr;

struct VEllipsoidRow {
    std::string description;
    int16_t code;
};

// The edits of the datum editor, by control: 401 short name, 402 long name,
// 403-405 translations (m), 406-408 rotations (arc-seconds), 409 scale (ppm).
struct VDatumEditTexts {
    std::string name, description, dx, dy, dz, rx, ry, rz, scale;
};

class VDatumEditRules {
public:
    VDatumEditRules(const VEllipsoidManager& ellipsoids, const VDatumManager& datums, VDatum& datum, bool viewOnly,
                    VProjMessenger& messenger);

    const std::vector<VEllipsoidRow>& EllipsoidRows() const { return rows_; }
    // -1 when the datum's ellipsoid is not listed: the user must pick one.
    int EllipsoidRow() const { return row_; }
    void SelectEllipsoidRow(int row) { row_ = row; }
    // a, b and 1/f of the selected ellipsoid; false with none.
    bool EllipsoidTexts(std::string* a, std::string* b, std::string* inverseFlattening) const;
    VDatumEditTexts& Texts() { return texts_; }
    bool ViewOnly() const { return viewOnly_; }

    // OK: false keeps the dialog open (FocusControl names the control).
    bool Ok();
    int FocusControl() const { return focus_; }

    static double ArcSecondsToRad(double seconds) { return seconds * 4.84813681109536e-6; }
    static double RadToArcSeconds(double radians) { return radians * 206264.80624709636; }
    static double PpmToFactor(double ppm) { return ppm * 0.000001 + 1.0; }
    static double FactorToPpm(double factor) { return (factor - 1.0) * 1000000.0; }

private:
    std::vector<VEllipsoidRow> rows_;
    int row_ = -1;
    const VEllipsoidManager& ellipsoids_;
    const VDatumManager& datums_;
    VDatum& datum_;
    bool viewOnly_;
    VProjMessenger& messenger_;
    VDatumEditTexts texts_;
    int focus_ = 0;
};

struct VTemplateRow {
    std::string text;  // "name\tdescription"
    int16_t id;
};

// The rows of the datum templates dialog and the row selected at opening
// (-1 when there is no "NEW" template).
std::vector<VTemplateRow> DatumTemplateRows(const VDatumManager& templates, int* selected);

// What the datum selection opens.
class VDatumDialogs {
public:
    virtual ~VDatumDialogs() = default;
    // The templates dialog; false for Cancel or when it could not open
    // (it has said why). `out` receives the chosen template, or stays empty.
    virtual bool ChooseTemplate(VDatum* out) = 0;
    virtual bool EditDatum(VDatum& datum, bool viewOnly, const VDatumManager& datums) = 0;
};

class VDatumSelectionRules {
public:
    struct Options {
        int16_t definitionId = 0;
        bool statePlaneOnly = false;
        bool ellipsoidFilter = false;
        int16_t ellipsoidCode = 0;
        int16_t requestedId = 0;
    };
    VDatumSelectionRules(VDatumManager& datums, VProjectionDefManager& definitions, VLocalGridProjMgr& grids,
                         const Options& options, VDatumDialogs& dialogs, VProjMessenger& messenger);

    const std::vector<VTemplateRow>& Rows() const { return rows_; }
    int Selected() const { return selected_; }
    void Select(int row) { selected_ = row; }
    bool OkEnabled() const { return !rows_.empty(); }
    bool AddEnabled() const { return !options_.statePlaneOnly; }
    // Edit and Delete are live for a user datum; a built-in one is viewed.
    bool EditLive() const;
    std::string EditCaption() const;

    void Add();
    void Edit();
    void Delete();
    // Commits the working copies into the caller's managers.
    int16_t Ok();
    const VDatumManager& WorkingDatums() const { return datums_; }
    const VProjectionDefManager& WorkingDefinitions() const { return definitions_; }

    static bool IsBuiltIn(int16_t id) { return id >= 10001 && id <= 10008; }

private:
    void Fill();
    bool Listed(const VDatum& d) const;
    std::string RowText(const VDatum& d) const;
    void InsertRow(const VDatum& d, bool select);
    int16_t SelectedId() const { return selected_ >= 0 ? rows_[static_cast<std::size_t>(selected_)].id : 0; }

    VDatumManager& callerDatums_;
    VProjectionDefManager& callerDefinitions_;
    VLocalGridProjMgr& grids_;
    Options options_;
    VDatumDialogs& dialogs_;
    VProjMessenger& messenger_;
    VDatumManager datums_;
    VProjectionDefManager definitions_;
    std::vector<VTemplateRow> rows_;
    int selected_ = -1;
    std::vector<int32_t> deletedGrids_;
};
