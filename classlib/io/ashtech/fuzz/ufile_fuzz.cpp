// An Ashtech U-file on any bytes: the input is the record stream, laid into
// 512-byte blocks here (so that the fuzzer need not learn the block
// headers). Every epoch is read forward and backward, the sites built and
// every orbit walked; what comes out must be what the readers promise.

#include <memory>
#include <vector>

#include "classlib/io/ashtech/getufile.h"
#include "testsupport/fuzzinput.h"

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
    const size_t most = size / 90 + 1;
    try {
        std::unique_ptr<NReceiver> r(GetUFOReceiver(name.c_str()));
        NReceiverEpoch e;
        size_t forward = 0, backward = 0;
        for (int mode = kReadFirst; r->ReadEpoch(mode, e); mode = kReadNext) {
            FUZZ_CHECK(e.Count() <= AshtechPackedBlock::kMaxSatellites);
            FUZZ_CHECK(++forward <= most);
        }
        for (int mode = kReadLast; r->ReadEpoch(mode, e); mode = kReadPrevious)
            FUZZ_CHECK(++backward <= forward);
        FUZZ_CHECK(static_cast<size_t>(r->GetSiteObsList().Count()) <= forward);
        r->GetHeader();
    } catch (const NCException&) {
    }
    try {
        std::unique_ptr<NOrbitLoader> l(GetUFOOrbitLoader(name.c_str()));
        size_t orbits = 0;
        for (int mode = kReadFirst; std::unique_ptr<NOrbit>(l->GetOrbit(mode)); mode = kReadNext)
            FUZZ_CHECK(++orbits <= size / 144 + 1);
    } catch (const NCException&) {
    }
    return 0;
}
