// A Trimble .DAT file on any bytes. Every epoch is read both ways, the
// sites built and every orbit walked; what comes out must be what the
// readers promise.

#include <memory>

#include "classlib/io/trimble/gettfile.h"
#include "classlib/io/testing/recordwalk.h"

using namespace kestrova;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string name = fuzzinput::Write("r.dat", data, size);
    // The smallest observation record: header, 17 bytes, one 48-byte block.
    recordwalk::Receiver([&] { return std::make_unique<NTrimbleDATReceiver>(name.c_str()); },
                         {.epochs = size / 69 + 1,
                          .satellites = NTrimbleDATReceiver::kMaxSatellites,
                          .sitesWithinEpochs = false});
    recordwalk::OrbitLoader([&] { return std::make_unique<NTrimbleGPSOrbitLoader>(name.c_str()); },
                            size / 190 + 1);
    return 0;
}
