// A site's obstruction memo of any bytes: what reads keeps the writer's
// limits, and a list whose vertices the writer can hold writes back to a
// memo that reads to the same obstructions.

#include <string>

#include "testsupport/fuzzinput.h"
#include "toolkits/codebase/cpp/source/vxdatabase.h"
#include "win/apps/trelvun/site/obstruct.h"

namespace {

// True when every x and y lies in 0 to 65535, both ends included. A list without vertices passes.
bool Writable(const VObstructionDataManager& list) {
    for (int i = 0; i < list.GetCount(); ++i)
        for (int k = 0; k < list.GetAt(i).GetPointCount(); ++k) {
            const VPoint& v = list.GetAt(i).GetVertex(k);
            if (v.x < 0 || v.x > 65535 || v.y < 0 || v.y > 65535) return false;
        }
    return true;
}

// Compares in order: the same obstructions in another sequence count as different. Checking the
// counts first keeps the indexes into b within range.
bool Same(const VObstructionDataManager& a, const VObstructionDataManager& b) {
    if (a.GetCount() != b.GetCount()) return false;
    for (int i = 0; i < a.GetCount(); ++i) {
        const VObstructionData &x = a.GetAt(i), &y = b.GetAt(i);
        if (x.GetName() != y.GetName() || x.GetPointCount() != y.GetPointCount()) return false;
        for (int k = 0; k < x.GetPointCount(); ++k)
            if (!(x.GetVertex(k) == y.GetVertex(k))) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string memo(reinterpret_cast<const char*>(data), size);
    VObstructionDataManager list;
    try {
        vReadObstructionMemo(memo, list);
    } catch (const VXDatabase&) {
        // Refusing the bytes with VXDatabase is a valid outcome; an exception of another type
        // escapes and is reported as a crash.
        return 0;
    }
    FUZZ_CHECK(list.GetCount() <= kMaxObstructions);
    for (int i = 0; i < list.GetCount(); ++i) {
        FUZZ_CHECK(static_cast<int>(list.GetAt(i).GetName().size()) <= kMaxObstructionName);
        FUZZ_CHECK(list.GetAt(i).GetPointCount() <= kMaxObstructionVertices);
    }
    // The tests the sky plots make.
    for (int i = 0; i < list.GetCount(); ++i) {
        // The results are dropped, since these calls only have to survive whatever shape the memo
        // gave.
        list.GetAt(i).IsValid();
        for (const VPoint p : {VPoint{0, 0}, VPoint{45, 10}, VPoint{359, 89}}) list.GetAt(i).Contains(p);
    }

    if (!Writable(list)) {
        bool refused = false;
        try {
            strObstructionMemo(list);
        } catch (const VXDatabase&) {
            refused = true;
        }
        // A vertex such as x = -1 or 65536 must make the writer throw, not wrap into a different
        // point.
        FUZZ_CHECK(refused);
        return 0;
    }
    const std::string written = strObstructionMemo(list);
    VObstructionDataManager again;
    vReadObstructionMemo(written, again);
    FUZZ_CHECK(Same(again, list));
    // A second write must give the same bytes, so repeated loading and saving does not alter the
    // memo.
    FUZZ_CHECK(strObstructionMemo(again) == written);
    return 0;
}
