// An SP3 file of any bytes, read in memory: what the type test takes the
// loader opens, and every position is one line of the file, for a satellite
// the file format can name, with the position marked valid.

#include <cstring>
#include <memory>
#include <sstream>
#include <string>

#include "classlib/gnss/nmodel.h"
#include "classlib/io/sp3/getsp3file.h"
#include "testsupport/fuzzinput.h"

using namespace kestrova;

namespace {

// memchr, not a loop over the bytes: the loop would be traced byte by byte.
size_t LineCount(const uint8_t* data, size_t size) {
    size_t lines = 1;
    const uint8_t* end = data + size;
    for (const uint8_t* p = data; (p = static_cast<const uint8_t*>(std::memchr(p, '\n', static_cast<size_t>(end - p)))); ++p)
        ++lines;
    return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const size_t lines = LineCount(data, size);
    try {
        std::istringstream probe(bytes);
        const bool isSP3 = IsSP3Stream(probe) != 0;
        std::unique_ptr<NSP3PreciseOrbitLoader> l(GetSP3OrbitLoader(std::make_unique<std::istringstream>(bytes)));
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
