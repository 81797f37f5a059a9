#pragma once
// In-memory stand-ins for what the epoch document reads from the program:
// a project with its almanac, parameters and selected sites, obstruction
// polygons in azimuth and elevation, and a user interface that records what
// it was asked to show.

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "indep/almanac/almanac/almanac.h"
#include "win/apps/trelvun/epoch/epochhost.h"
#include "win/project/hlpprojc.h"

namespace epochdoubles {

// Polygons of (azimuth, elevation) vertices in degrees; a point is inside as
// bSkyPolygonHolds says.
class VPolygonObstructions : public VObstructionListAbstract {
public:
    using Polygon = VSkyOutline;

    void Add(Polygon polygon) { polygons_.push_back(std::move(polygon)); }
    int GetCount() const override { return static_cast<int>(polygons_.size()); }
    int FindObstruction(int azimuth, int elevation) const override;
    std::unique_ptr<VObstructionListAbstract> Clone() const override;
    VSkyPolygon GetPolygon(int index) const override;
    bool Equals(const VObstructionListAbstract& other) const override;

private:
    std::vector<Polygon> polygons_;
};

// A rectangle from (az0, el0) to (az1, el1).
VPolygonObstructions::Polygon vBox(double az0, double el0, double az1, double el1);

// `count` boxes spread round the horizon, 10 degrees wide and 25 high.
VPolygonObstructions vHorizonBoxes(int count);

class VMemoryProject : public VEpochProjectAbstract {
public:
    bool GetAlmanac(VAlmanac& almanac) const override;
    VSkyvaneParameters GetComputationParameters() const override { return parameters; }
    bool GetSelectedSite(VEpochSite& site) const override;
    bool GetSelectedControlPoint(VEpochSite& site) const override;
    int GetDopAxis() const override { return dopAxis; }
    int GetColorCount() const override { return colorCount; }
    std::unique_ptr<VProjectionConversionHelper> GetDisplayProjection() const override {
        return displayProjection ? displayProjection() : nullptr;
    }

    std::optional<VAlmanac> almanac;
    VSkyvaneParameters parameters;
    std::optional<VEpochSite> site;
    std::optional<VEpochSite> controlPoint;
    int dopAxis = 100;
    int colorCount = 256;
    std::function<std::unique_ptr<VProjectionConversionHelper>()> displayProjection;
};

class VRecordingUserInterface : public VEpochUserInterfaceAbstract {
public:
    std::unique_ptr<VEpochProgressAbstract> CreateProgress(const std::string& text, int64_t range) override;
    void ShowWarning(const std::string& text) override { warnings.push_back(text); }
    void SetWaitCursor(bool on) override { waitCursor = on; }

    std::vector<std::string> warnings;
    bool waitCursor = false;
    bool canCreateProgress = true;
    bool beginFails = false;
    int cancelAtReport = -1;  // the report (from 0) that answers "cancel"
    int begins = 0;
    int reports = 0;
    int ends = 0;
    std::string progressText;
    int64_t progressRange = 0;
};

// Parameters over [begin, end] at `interval` minutes with every slot taken
// into account.
VSkyvaneParameters vAllSatellites(const GPSTEMPS& begin, const GPSTEMPS& end, uint16_t interval,
                                  uint16_t mask = 15);

VEpochSite vSiteAt(double latitudeDeg, double longitudeDeg, double height);

}  // namespace epochdoubles
