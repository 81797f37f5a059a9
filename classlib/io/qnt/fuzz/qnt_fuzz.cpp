// A QNT session file on any bytes: the input is the record stream, closed
// here by a kinematic or static list record (the first input byte picks
// which) so that the file passes its trailer test. Every epoch is read both
// ways, the sites built and every orbit walked.

#include <memory>
#include <vector>

#include "classlib/io/qnt/getqntfile.h"
#include "classlib/io/testing/recordwalk.h"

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
    recordwalk::Receiver([&] { return std::make_unique<NQNTReceiver>(name.c_str()); },
                         {size / 116 + 1, 8});
    recordwalk::OrbitLoader([&] { return std::make_unique<NQNTOrbitLoader>(name.c_str()); },
                            size / 72 + 1);
    return 0;
}
