// A QNT session file on any bytes: the input is the record stream, closed
// here by a kinematic or static list record (the first input byte picks
// which) so that the file passes its trailer test. Every epoch is read both
// ways, the sites built and every orbit walked.

#include <memory>
#include <vector>

#include "classlib/io/qnt/getqntfile.h"
#include "testsupport/fuzzinput.h"

using namespace kestrova;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    std::vector<uint8_t> file(data + 1, data + size);
    std::vector<uint8_t> list(2 + 60, 0);
    list[0] = data[0] & 1 ? kQNTKinematicList : kQNTStaticList;
    list[list.size() - 19] = 0xFF;
    list[list.size() - 14] = 1;
    file.insert(file.end(), list.begin(), list.end());
    const std::string name = fuzzinput::Write("session.qnt", file.data(), file.size());
    const size_t most = size / 116 + 1;
    try {
        NQNTReceiver r(name.c_str());
        NReceiverEpoch e;
        size_t forward = 0, backward = 0;
        for (int mode = kReadFirst; r.ReadEpoch(mode, e); mode = kReadNext) {
            FUZZ_CHECK(e.Count() <= 8);
            FUZZ_CHECK(++forward <= most);
        }
        for (int mode = kReadLast; r.ReadEpoch(mode, e); mode = kReadPrevious)
            FUZZ_CHECK(++backward <= forward);
        FUZZ_CHECK(static_cast<size_t>(r.GetSiteObsList().Count()) <= forward);
        r.GetHeader();
    } catch (const NCException&) {
    }
    try {
        NQNTOrbitLoader l(name.c_str());
        size_t orbits = 0;
        for (int mode = kReadFirst; std::unique_ptr<NOrbit>(l.GetOrbit(mode)); mode = kReadNext)
            FUZZ_CHECK(++orbits <= size / 72 + 1);
    } catch (const NCException&) {
    }
    return 0;
}
