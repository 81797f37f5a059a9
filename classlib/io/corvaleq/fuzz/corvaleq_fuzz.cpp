// The CorvaleQ readers on any bytes behind a valid common header: the
// receiver reads every epoch and its sites, the orbit loader every orbit and
// model, the position reader its positions. Whatever the bytes, they end.

#include <cstring>
#include <memory>
#include <vector>

#include "classlib/io/corvaleq/ncorvaleqorb.h"
#include "classlib/io/corvaleq/ncorvaleqrcvr.h"
#include "testsupport/fuzzinput.h"

using namespace kestrova;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> file(128, 0);
    std::memcpy(file.data() + 61, "VELMORA", 7);
    file[68] = 36;
    file.insert(file.end(), data, data + size);
    const std::string name = fuzzinput::Write("data.cq", file.data(), file.size());
    try {
        NCorvaleQRcvr r(name.c_str(), 1, 1);
        NReceiverEpoch e;
        int epochs = 0;
        for (int mode = kReadFirst; r.ReadEpoch(mode, e); mode = kReadNext)
            FUZZ_CHECK(++epochs <= static_cast<int>(size));
        FUZZ_CHECK(r.GetSiteObsList().Count() <= static_cast<int>(size / 28 + 1));
    } catch (const NCException&) {
    }
    try {
        NCorvaleQOrbitLoader l(name.c_str());
        size_t orbits = 0;
        for (int mode = kReadFirst; std::unique_ptr<NOrbit>(l.GetOrbit(mode)); mode = kReadNext)
            FUZZ_CHECK(++orbits <= size);
        NGPSIonoModel iono;
        NGPSUTCModel utc;
        NGLOUTCModel glo;
        l.GetIonoModel(&iono);
        l.GetGPSUTCModel(&utc);
        l.GetGLOUTCModel(&glo);
    } catch (const NCException&) {
    }
    try {
        NCorvaleQPosReader p(name.c_str());
        NEpochPosition fix;
        for (int mode = kReadFirst; p.Read(mode, fix); mode = kReadNext) {
        }
    } catch (const NCException&) {
    }
    return 0;
}
