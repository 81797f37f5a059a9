// An Ashtech session on any bytes: the input is the B-file and, behind a
// split taken from its first two bytes, the E-file. Every epoch is read
// forward, then backward, and every orbit walked; what comes out must be
// what the readers promise.

#include <algorithm>
#include <memory>
#include <vector>

#include "classlib/io/ashtech/ashtorb.h"
#include "classlib/io/ashtech/ashtrcvr.h"
#include "testsupport/fuzzinput.h"

using namespace kestrova;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const size_t split = std::min(size - 2, static_cast<size_t>(data[0] | data[1] << 8));
    const std::string bfile = fuzzinput::Write("blt03a97.149", data + 2, split);
    const std::string efile = fuzzinput::Write("elt03a97.149", data + 2 + split, size - 2 - split);
    try {
        std::unique_ptr<NAshtechReceiver> r(GetAshtechReceiver(bfile.c_str()));
        if (r) {
            NReceiverEpoch e;
            int forward = 0, backward = 0;
            for (int mode = kReadFirst; r->ReadEpoch(mode, e); mode = kReadNext) {
                FUZZ_CHECK(e.Count() <= NAshtechBFile::kMaxSatellites);
                ++forward;
            }
            for (int mode = kReadLast; r->ReadEpoch(mode, e) && backward <= 2 * forward + 2; mode = kReadPrevious)
                ++backward;
            r->GetHeader();
            FUZZ_CHECK(r->GetSiteObsList().Count() <= forward);
        }
    } catch (const NCException&) {
    }
    try {
        std::unique_ptr<NAshtechOrbitLoader> l(GetAshtechOrbitLoader(efile.c_str()));
        if (l) {
            size_t orbits = 0;
            for (int mode = kReadFirst; std::unique_ptr<NOrbit>(l->GetOrbit(mode)); mode = kReadNext)
                ++orbits;
            FUZZ_CHECK(orbits <= (size - 2 - split) / NAshtechEFile::kRecordSize);
        }
    } catch (const NCException&) {
    }
    return 0;
}
