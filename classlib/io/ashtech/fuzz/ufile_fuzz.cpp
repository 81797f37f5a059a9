// An Ashtech U-file on any bytes: the input is the record stream, laid into
// 512-byte blocks here (so that the fuzzer need not learn the block
// headers). Every epoch is read forward and backward, the sites built and
// every orbit walked; what comes out must be what the readers promise.

#include <memory>
#include <vector>

#include "classlib/io/ashtech/getufile.h"
#include "classlib/io/testing/recordwalk.h"

using namespace kestrova;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> file;
    for (size_t i = 0; i < size; i += NUFOFile::kBlockData) {
        file.insert(file.end(), NUFOFile::kBlockHeader, 0);
        file.insert(file.end(), data + i, data + std::min(size, i + NUFOFile::kBlockData));
    }
    const std::string name = fuzzinput::Write("u0001a97.149", file.data(), file.size());
    // The smallest observation record: tag and a one-satellite block.
    recordwalk::Receiver([&] { return std::unique_ptr<NReceiver>(GetUFOReceiver(name.c_str())); },
                         {size / 90 + 1, AshtechPackedBlock::kMaxSatellites});
    recordwalk::OrbitLoader(
        [&] { return std::unique_ptr<NOrbitLoader>(GetUFOOrbitLoader(name.c_str())); },
        size / 144 + 1);
    return 0;
}
