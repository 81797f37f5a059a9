// The native orbit loaders on any bytes behind a valid header: the first
// input byte picks the file type and the header revision, the rest is the
// file's body. Every orbit is walked; each must be one the loader promises.

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "classlib/io/nativeorb/nkvorb.h"
#include "classlib/io/nativeorb/nkvprecise.h"
#include "testsupport/fuzzinput.h"

using namespace kestrova;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    static const unsigned char kTypes[] = {7, 33, 25};
    const unsigned char type = kTypes[data[0] % 3];
    std::vector<uint8_t> file(128, 0);
    std::memcpy(file.data() + 61, "VELMORA", 7);
    file[68] = type;
    file[69] = static_cast<uint8_t>(1 + (data[0] >> 6));  // revisions 1.x to 4.x
    file[70] = static_cast<uint8_t>((data[0] >> 2) & 1);
    file.insert(file.end(), data + 1, data + size);
    const std::string name = fuzzinput::Write("orbits.kv", file.data(), file.size());
    try {
        std::unique_ptr<NOrbitLoader> l;
        if (type == 7)
            l = std::make_unique<NKelvaneGPSOrbitLoader>(name.c_str());
        else if (type == 33)
            l = std::make_unique<NKelvaneGLOOrbitLoader>(name.c_str());
        else
            l = std::make_unique<NKelvanePreciseOrbitLoader>(name.c_str());
        size_t count = 0;
        for (int mode = kReadFirst;; mode = kReadNext) {
            std::unique_ptr<NOrbit> o(l->GetOrbit(mode));
            if (!o)
                break;
            ++count;
            FUZZ_CHECK(count <= size);
            FUZZ_CHECK(o->satellite >= 1 && o->satellite <= 85);
            FUZZ_CHECK(type != 7 || NSatMeas::IsGps(o->satellite));
            FUZZ_CHECK(type != 33 || NSatMeas::IsGlonass(o->satellite));
            FUZZ_CHECK(std::isfinite(o->a0) && std::isfinite(o->a1));
            double p[4], v[4];
            o->ComputePosVel(o->referenceTime, p, v);
        }
        NGPSUTCModel utc;
        NGPSIonoModel iono;
        NGLOUTCModel glo;
        l->GetGPSUTCModel(&utc);
        l->GetIonoModel(&iono);
        l->GetGLOUTCModel(&glo);
    } catch (const NCException&) {
    }
    return 0;
}
