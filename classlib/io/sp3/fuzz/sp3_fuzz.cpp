// An SP3 file of any bytes: what the type test takes the loader opens, and
// every position is one line of the file, for a satellite the file format
// can name, with the position marked valid.

#include <algorithm>
#include <memory>

#include "classlib/gnss/nmodel.h"
#include "classlib/io/sp3/getsp3file.h"
#include "testsupport/fuzzinput.h"

using namespace kestrova;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fuzzinput::Write("input.sp3", data, size);
    const size_t lines = static_cast<size_t>(std::count(data, data + size, '\n')) + 1;
    try {
        const bool isSP3 = IsSP3File(path.c_str()) != 0;
        std::unique_ptr<NSP3PreciseOrbitLoader> l(GetSP3OrbitLoader(path.c_str()));
        FUZZ_CHECK(isSP3 == (l != nullptr));
        if (!l) return 0;
        size_t orbits = 0;
        for (int mode = kReadFirst;; mode = kReadNext) {
            std::unique_ptr<NOrbit> o(l->GetOrbit(mode));
            if (!o) break;
            FUZZ_CHECK(++orbits < lines);
            // GPS PRNs, and GLONASS numbers up to 48 as slot + 37.
            FUZZ_CHECK(NSatMeas::IsGps(o->satellite) || (o->satellite >= 38 && o->satellite <= 85));
            auto* precise = dynamic_cast<NPreciseOrbit*>(o.get());
            FUZZ_CHECK(precise && (precise->flags & NPreciseOrbit::kPositionValid));
        }
    } catch (const NCException&) {
    }
    return 0;
}
