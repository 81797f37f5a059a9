/*
 * Implements the epoch document's host interfaces in memory, so that a test sets public fields as
 * input and reads back what was requested. The project copies its optional values out, the
 * obstruction list answers from stored polygons, and the progress window writes its calls into the
 * user interface that created it. Small builders supply boxes, parameters and sites.
 */
#include "win/apps/trelvun/epoch/doubles/epochdoubles.h"

#include <cmath>

namespace epochdoubles {

namespace {
constexpr double kRadiansPerDegree = 3.14159265358979323846 / 180.0;

// Keeps only a reference, so the user interface must outlive it; the counters add up over all
// windows it creates.
class RecordingProgress : public VEpochProgressAbstract {
public:
    explicit RecordingProgress(VRecordingUserInterface& ui) : ui_(ui) {}
    bool Begin() override {
        ++ui_.begins;
        return !ui_.beginFails;
    }
    // The count is compared before it rises: with cancelAtReport 2 the third report returns false,
    // and -1 never matches a count that starts at 0.
    bool Progress(int64_t) override { return ui_.reports++ != ui_.cancelAtReport; }
    void End() override { ++ui_.ends; }

private:
    VRecordingUserInterface& ui_;
};
}  // namespace

int VPolygonObstructions::FindObstruction(int azimuth, int elevation) const {
    // Where polygons overlap, the one added first wins.
    for (size_t i = 0; i < polygons_.size(); ++i)
        if (bSkyPolygonHolds(SkyOutline(polygons_[i]), azimuth, elevation)) return static_cast<int>(i);
    return -1;
}

std::unique_ptr<VObstructionListAbstract> VPolygonObstructions::Clone() const {
    return std::make_unique<VPolygonObstructions>(*this);
}

VSkyPolygon VPolygonObstructions::GetPolygon(int index) const {
    VSkyPolygon out;
    if (index < 0 || index >= GetCount()) return out;
    for (const auto& [az, el] : polygons_[static_cast<size_t>(index)])
        out.emplace_back(static_cast<int>(az), static_cast<int>(el));
    return out;
}

bool VPolygonObstructions::Equals(const VObstructionListAbstract& other) const {
    const auto* o = dynamic_cast<const VPolygonObstructions*>(&other);
    // The order of the polygons counts: the same boxes added in another order compare unequal.
    return o != nullptr && o->polygons_ == polygons_;
}

VPolygonObstructions::Polygon vBox(double az0, double el0, double az1, double el1) {
    return {{az0, el0}, {az1, el0}, {az1, el1}, {az0, el1}};
}

VPolygonObstructions vHorizonBoxes(int count) {
    VPolygonObstructions boxes;
    for (int k = 0; k < count; ++k) {
        // Four boxes start at 0, 90, 180 and 270 degrees; their lower edge at -1 keeps elevation 0
        // off the boundary.
        const double az = 360.0 * k / count;
        boxes.Add(vBox(az, -1.0, az + 10.0, 25.0));
    }
    return boxes;
}

bool VMemoryProject::GetAlmanac(VAlmanac& out) const {
    if (!almanac) return false;
    out = *almanac;
    return true;
}

bool VMemoryProject::GetSelectedSite(VEpochSite& out) const {
    if (!site) return false;
    out = *site;
    return true;
}

bool VMemoryProject::GetSelectedControlPoint(VEpochSite& out) const {
    if (!controlPoint) return false;
    out = *controlPoint;
    return true;
}

std::unique_ptr<VEpochProgressAbstract> VRecordingUserInterface::CreateProgress(const std::string& text,
                                                                               int64_t range) {
    // Recorded before the refusal below, so a test can check the request even when no window is
    // made.
    progressText = text;
    progressRange = range;
    if (!canCreateProgress) return nullptr;
    return std::make_unique<RecordingProgress>(*this);
}

VSkyvaneParameters vAllSatellites(const GPSTEMPS& begin, const GPSTEMPS& end, uint16_t interval, uint16_t mask) {
    VSkyvaneParameters p;
    p.begin = begin;
    p.end = end;
    p.interval = interval;
    p.elevationMask = mask;
    for (uint8_t slot = 1; slot <= 61; ++slot) p.satellites.Add(slot);
    return p;
}

VEpochSite vSiteAt(double latitudeDeg, double longitudeDeg, double height) {
    VEpochSite site;
    site.position = {latitudeDeg * kRadiansPerDegree, longitudeDeg * kRadiansPerDegree, height};
    return site;
}

}  // namespace epochdoubles
