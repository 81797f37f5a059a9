// The data-logger readers on any bytes behind a valid common header of
// revision 1.2: the file's header logs and sites, the receiver's epochs, the
// orbit loader's orbits and the position reader. Whatever the bytes, they end.
// The readers open the bytes in memory, as they would open a file of them.

#include <cstring>
#include <memory>
#include <vector>

#include "classlib/io/quintabe/nquintabefile.h"
#include "classlib/io/quintabe/nquintaberdr.h"
#include "testsupport/fuzzinput.h"

using namespace kestrova;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto file = std::make_shared<std::vector<uint8_t>>(128, 0);
    std::memcpy(file->data() + 61, "QUARRY7", 7);
    (*file)[68] = 31;
    (*file)[69] = 1;
    (*file)[70] = 2;
    file->insert(file->end(), data, data + size);
    const NCFileSource source(std::move(file), "data.qb");
    try {
        NQuintabeFile f(source, NCFile::ModeOf(std::ios::in));
        NCPTList<NSiteObs> sites;
        f.ReadSiteDefinitions(sites);
        FUZZ_CHECK(sites.Count() <= static_cast<int>(size / 116 + 1));
        f.HasObservationLogs();
        f.HasGPSEphemerisLogs();
    } catch (const NCException&) {
    }
    try {
        NQuintabeRcvr r(source, 1, 1);
        NReceiverEpoch e;
        int epochs = 0;
        for (int mode = kReadFirst; r.ReadEpoch(mode, e); mode = kReadNext)
            FUZZ_CHECK(++epochs <= static_cast<int>(size));
    } catch (const NCException&) {
    }
    try {
        NQuintabeOrbitLoader l(source);
        size_t orbits = 0;
        for (int mode = kReadFirst; std::unique_ptr<NOrbit>(l.GetOrbit(mode)); mode = kReadNext)
            FUZZ_CHECK(++orbits <= size);
    } catch (const NCException&) {
    }
    try {
        NPDCPosReader p(source);
        NEpochPosition fix;
        p.Read(kReadFirst, fix);
    } catch (const NCException&) {
    }
    return 0;
}
