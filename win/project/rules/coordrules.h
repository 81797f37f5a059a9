#pragma once
// The coordinate entry page without its window: the list of the user's
// definitions with their unit labels, the definition chosen from the
// setting, and the point kept as WGS84 while it is shown and typed in the
// chosen definition ("LatLon" for a geographic one, "XY" for a grid).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "indep/project/coordinate.h"
#include "indep/project/projconv.h"
#include "win/project/rules/prjtexts.h"

// "(intl. feet)", "(feet)", "(meters)" or "(working units)".
std::string sLoadUnitLabel(double unitFactor);

struct VProjectionIDStruct {
    int16_t id;
    int16_t type;
    std::string unitLabel;
    bool operator==(const VProjectionIDStruct&) const = default;
};

class VCoordinateEntryRules {
public:
    // files: where the definitions, datums and ellipsoids are read;
    // configuredId: the setting's PROJECTIONID (0 when none).
    VCoordinateEntryRules(VProjectionFiles files, int16_t configuredId, VProjMessenger& messenger);

    // Refills the list (VXIterProjection when the files cannot be read).
    void FillProjectionList();
    // The set-up: the list filled and the configured definition chosen.
    void Setup();
    const std::vector<std::string>& EntryTexts() const { return texts_; }
    const std::vector<VProjectionIDStruct>& Entries() const { return entries_; }
    int CurrentIndex() const { return index_; }
    int16_t CurrentId() const { return currentId_; }
    bool Geographic() const;
    std::string UnitLabel() const;

    void SetCoordinate(const VCoordinate& wgs84);
    // `typed`: the sub-page's coordinate when the user changed it. False when
    // it cannot be converted (the user has been told).
    bool GetCoordinate(const std::optional<VCoordinate>& typed, VCoordinate* out);
    // The user chose entry `index`; false puts the previous entry back.
    bool ChangeProjection(int index, const std::optional<VCoordinate>& typed);
    // After the projection selection dialog: the list refilled and `id` chosen.
    void ProjectionsEdited(int16_t id, bool listChanged, const std::optional<VCoordinate>& typed);

    // A definition whose UTM zone follows the position: the easting and
    // northing shown are in ZoneText ("32N"), and typed ones are read in the
    // zone given by SetTypedZone.
    bool ZoneFromPosition() const;
    std::string ZoneText() const;
    // The zone the user means for typed values; false (the user told) when
    // the text is no zone.
    bool SetTypedZone(const std::string& text);

    const VCoordinate& Displayed() const { return displayed_; }
    const VCoordinate& Wgs84() const { return wgs84_; }
    bool IsModified(bool subPageModified);
    bool IsProjectionChanged() const { return listChanged_ || currentId_ != referenceId_; }
    void MarkModified() { modified_ = true; }

private:
    void ConvertFromGeographic();
    bool ConvertToGeographic();
    int IndexOfId(int16_t id) const;

    VProjectionFiles files_;
    VProjMessenger& messenger_;
    std::vector<std::string> texts_;
    std::vector<VProjectionIDStruct> entries_;
    int index_ = -1;
    int16_t currentId_ = 0, referenceId_ = 0, currentType_ = 0;
    // The signed zone (south below 0) of the displayed values, and the one
    // typed values are read in; 0 for other definitions.
    int zone_ = 0, typedZone_ = 0;
    bool listChanged_ = false, modified_ = false;
    VCoordinate wgs84_, displayed_;
};
