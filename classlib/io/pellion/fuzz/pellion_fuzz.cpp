// A Pellion file on any bytes: the input follows the first 71 bytes of a
// common header of type 34 (so it starts with the site record), and is also
// read alone as a CMC file; both in memory. Every epoch is read forward, then backward, and
// every orbit and model walked; what comes out must be what the readers
// promise.

#include <cstring>
#include <memory>
#include <vector>

#include "classlib/io/pellion/getpellionfile.h"
#include "classlib/io/testing/recordwalk.h"

using namespace kestrova;

namespace {

// The ionosphere and UTC models come from the same loader after its orbits.
void readOrbits(NOrbitLoader* l, size_t size)
{
    if (!l)
        return;
    recordwalk::Orbits(*l, size / 79 + 1);
    NGPSIonoModel iono;
    NGPSUTCModel utc;
    l->GetIonoModel(&iono);
    l->GetGPSUTCModel(&utc);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto file = std::make_shared<std::vector<uint8_t>>(PellionSiteRecord::kOffset, 0);
    std::memcpy(file->data() + 61, "VELMORA", 7);
    (*file)[68] = NPellionReceiver::kFileType;
    file->insert(file->end(), data, data + size);
    const NCMCSource pellion(std::move(file), "fuzz.dat");
    const NCMCSource cmc(std::make_shared<std::vector<uint8_t>>(data, data + size), "fuzz.log");
    for (const NCMCSource* source : {&pellion, &cmc}) {
        const bool isPellion = source == &pellion;
        // Each epoch takes a frame of at least 17 bytes; the frame search may
        // find a few more backward.
        recordwalk::Receiver(
            [&] {
                return std::unique_ptr<NReceiver>(isPellion ? GetPellionReceiver(*source)
                                                            : GetCMCReceiver(*source, 0));
            },
            {.epochs = size / 17 + 1,
             .satellites = NCMCReceiver::kMaxSatellites,
             .backwardWithinForward = false,
             .sitesWithinEpochs = false});
        try {
            std::unique_ptr<NOrbitLoader> l(isPellion ? GetPellionOrbitLoader(*source)
                                                      : GetCMCOrbitLoader(*source));
            readOrbits(l.get(), size);
        } catch (const NCException&) {
        }
    }
    return 0;
}
