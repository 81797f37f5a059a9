// An HLQ session file on any bytes. The first input byte chooses the
// layout whose fixed start (HLQ: the two words and zeroed records up to the
// ephemeris area; HalvorD: a header whose checksum holds) goes before the
// rest, so that the fuzzer reaches the records. Every epoch is read both
// ways, the sites built and every orbit walked.

#include <cstring>
#include <memory>
#include <vector>

#include "classlib/io/hlq/gethlqfile.h"
#include "classlib/io/testing/recordwalk.h"

using namespace kestrova;

namespace {

std::vector<uint8_t> start(bool hlq)
{
    if (hlq) {
        std::vector<uint8_t> b(NHLQFile::kEphemerisArea, 0);
        b[4] = 2300 & 0xFF;
        b[5] = 2300 >> 8;
        return b;
    }
    std::vector<uint8_t> b(NHalvorDFile::kRecords, 0);
    b[0] = 1;
    b[15] = 0x8B;  // week 907
    b[14] = 0x03;
    unsigned sum = 0;
    for (int i = 0; i < 39; ++i)
        sum += static_cast<unsigned>(b[2 * i] << 8 | b[2 * i + 1]);
    b[78] = static_cast<uint8_t>(sum >> 8);
    b[79] = static_cast<uint8_t>(sum);
    return b;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    std::vector<uint8_t> file = start(data[0] & 1);
    file.insert(file.end(), data + 1, data + size);
    const std::string name = fuzzinput::Write("session.hlq", file.data(), file.size());
    // The smallest record: a tag and a one-satellite block.
    recordwalk::Receiver([&] { return std::make_unique<NHLQReceiver>(name.c_str()); },
                         {size / 56 + 1, AshtechPackedBlock::kMaxSatellites});
    recordwalk::OrbitLoader([&] { return std::make_unique<NHLQOrbitLoader>(name.c_str()); },
                            size / 129 + 1);
    return 0;
}
