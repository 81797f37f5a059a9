// A local-grid control point file of any bytes: the points that load fit in
// the file and are numbers, and written out they load back the same.

#include <cmath>
#include <cstring>
#include <vector>

#include "indep/project/binrec.h"
#include "indep/project/localgrd/lgrdfile.h"
#include "testsupport/fuzzinput.h"

namespace {

// The general file header of 128 bytes, then the local-grid header of 32.
constexpr std::size_t kHeadersSize = 128 + 32;
constexpr std::size_t kRecordSize = 64;

VProjectionDef GridDefinition(int16_t id) {
    VProjectionDef d;
    d.id = id;
    d.type = kProjTypeLocalGrid;
    binrec::setField(d.name, "Fuzz grid");
    return d;
}

// Feeds the loaded points to LoadPoints from copies, so it does not depend on the manager once
// constructed.
class Points : public VLocalGridIterAbstract {
public:
    explicit Points(const VLocalGridFileMgr& file) {
        for (std::size_t i = 0; i < file.GetPointCount(); ++i) points_.push_back(file.GetPoint(i));
    }
    // Returns the current point and then steps on, without a bounds check: test operator int
    // first.
    const VLocalGridCoord& operator++(int) override { return points_[index_++]; }
    operator int() const override { return index_ < points_.size() ? 1 : 0; }
    void Restart() override { index_ = 0; }

private:
    std::vector<VLocalGridCoord> points_;
    std::size_t index_ = 0;
};

bool Finite(const VCoordinate& c) { return std::isfinite(c.x) && std::isfinite(c.y); }

// Same bits: a file keeps -0.0 and every other double as it was.
bool Same(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Compares just what a record stores. Heights and the status of the other slots are not in the
// file.
bool SamePoint(const VLocalGridCoord& a, const VLocalGridCoord& b) {
    return std::strcmp(a.GetName(), b.GetName()) == 0 && Same(a.GetGeographic().x, b.GetGeographic().x) &&
           Same(a.GetGeographic().y, b.GetGeographic().y) && Same(a.GetLocal().x, b.GetLocal().x) &&
           Same(a.GetLocal().y, b.GetLocal().y) &&
           a.GetStatus(kLgSlotGeographic) == b.GetStatus(kLgSlotGeographic) &&
           a.GetStatus(kLgSlotLocal) == b.GetStatus(kLgSlotLocal);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string folder = fuzzinput::Folder().string();
    fuzzinput::Write(VLocalGridFileMgr::FileName(1).c_str(), data, size);
    // With isNew false, Load really reads the file; with true it would report success without
    // opening it.
    VLocalGridFileMgr loaded(GridDefinition(1), false, folder);
    if (!loaded.Load()) {
        FUZZ_CHECK(loaded.GetPointCount() == 0);
        return 0;
    }
    // Points come from whole records only: a file of 300 bytes has 140 after the headers, so at
    // most 2 points.
    FUZZ_CHECK(size >= kHeadersSize && loaded.GetPointCount() <= (size - kHeadersSize) / kRecordSize);
    for (std::size_t i = 0; i < loaded.GetPointCount(); ++i)
        FUZZ_CHECK(Finite(loaded.GetPoint(i).GetGeographic()) && Finite(loaded.GetPoint(i).GetLocal()));

    VLocalGridFileMgr writer(GridDefinition(2), true, folder);
    Points points(loaded);
    writer.LoadPoints(&points);
    FUZZ_CHECK(writer.Write());
    // A fresh manager, so the points compared come from the file and not from the writer's memory.
    VLocalGridFileMgr again(GridDefinition(2), false, folder);
    FUZZ_CHECK(again.Load());
    FUZZ_CHECK(again.GetPointCount() == loaded.GetPointCount());
    // The order of the points must survive too, since they are compared index by index.
    for (std::size_t i = 0; i < loaded.GetPointCount(); ++i)
        FUZZ_CHECK(SamePoint(again.GetPoint(i), loaded.GetPoint(i)));
    return 0;
}
