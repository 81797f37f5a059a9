// An Ashtech session on any bytes: the input is the B-file and, behind a
// split taken from its first two bytes, the E-file. Every epoch is read
// forward, then backward, and every orbit walked; what comes out must be
// what the readers promise.

#include <algorithm>
#include <memory>
#include <vector>

#include "classlib/io/ashtech/ashtorb.h"
#include "classlib/io/ashtech/ashtrcvr.h"
#include "classlib/io/testing/recordwalk.h"

using namespace kestrova;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const size_t split = std::min(size - 2, static_cast<size_t>(data[0] | data[1] << 8));
    const std::string bfile = fuzzinput::Write("blt03a97.149", data + 2, split);
    const std::string efile = fuzzinput::Write("elt03a97.149", data + 2 + split, size - 2 - split);
    // Every epoch takes bytes of its own; the B-file's frame search may find a
    // few more backward.
    recordwalk::Receiver(
        [&] { return std::unique_ptr<NAshtechReceiver>(GetAshtechReceiver(bfile.c_str())); },
        {.epochs = split + 1,
         .satellites = NAshtechBFile::kMaxSatellites,
         .backwardWithinForward = false});
    recordwalk::OrbitLoader(
        [&] { return std::unique_ptr<NAshtechOrbitLoader>(GetAshtechOrbitLoader(efile.c_str())); },
        (size - 2 - split) / NAshtechEFile::kRecordSize);
    return 0;
}
