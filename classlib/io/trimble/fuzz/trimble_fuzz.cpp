// A Trimble .DAT file on any bytes. Every epoch is read both ways, the
// sites built and every orbit walked; what comes out must be what the
// readers promise.

#include <memory>

#include "classlib/io/trimble/gettfile.h"
#include "testsupport/fuzzinput.h"

using namespace kestrova;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string name = fuzzinput::Write("r.dat", data, size);
    // The smallest observation record: header, 17 bytes, one 48-byte block.
    const size_t most = size / 69 + 1;
    try {
        NTrimbleDATReceiver r(name.c_str());
        NReceiverEpoch e;
        size_t forward = 0, backward = 0;
        for (int mode = kReadFirst; r.ReadEpoch(mode, e); mode = kReadNext) {
            FUZZ_CHECK(e.Count() <= NTrimbleDATReceiver::kMaxSatellites);
            FUZZ_CHECK(++forward <= most);
        }
        for (int mode = kReadLast; r.ReadEpoch(mode, e); mode = kReadPrevious)
            FUZZ_CHECK(++backward <= forward);
        r.GetSiteObsList();
        r.GetHeader();
    } catch (const NCException&) {
    }
    try {
        NTrimbleGPSOrbitLoader l(name.c_str());
        size_t orbits = 0;
        for (int mode = kReadFirst; std::unique_ptr<NOrbit>(l.GetOrbit(mode)); mode = kReadNext)
            FUZZ_CHECK(++orbits <= size / 190 + 1);
    } catch (const NCException&) {
    }
    return 0;
}
