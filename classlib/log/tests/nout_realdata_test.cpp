// The scanner against real receiver logs: every complete message is framed,
// counted per message id, and damage loses only the damaged message.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <vector>

#include <gtest/gtest.h>

#include "classlib/base/bytefield.h"
#include "classlib/log/nout.h"
#include "classlib/log/tests/crc32oracle.h"
#include "classlib/log/ntlog.h"
#include "platform/os/clock.h"
#include "testsupport/realdata.h"

namespace {

using RawBytes = std::vector<unsigned char>;

RawBytes readAll(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return RawBytes(std::istreambuf_iterator<char>(in), {});
}

void writeAll(const std::filesystem::path& p, const RawBytes& b)
{
    std::ofstream out(p, std::ios::binary);
    out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

uint32_t le(const unsigned char* p, int n)
{
    uint32_t v = 0;
    for (int i = n - 1; i >= 0; --i)
        v = v << 8 | p[i];
    return v;
}

struct Census {
    std::map<uint32_t, int> perId;  // binary frames per message id
    int checksumFailures = 0;
    std::vector<size_t> starts;     // offset of every good binary frame
};

// Independent count of the binary frames of a file: sync, published header
// layout, length against the bytes present, XOR or CRC over the whole frame.
Census census(const RawBytes& d)
{
    Census c;
    size_t i = 0;
    while (i + 3 <= d.size()) {
        if (d[i] == 0xAA && d[i + 1] == 0x44 && (d[i + 2] == 0x11 || d[i + 2] == 0x12)) {
            bool oem4 = d[i + 2] == 0x12;
            size_t hdr = oem4 ? 28 : 12;
            if (i + hdr <= d.size()) {
                size_t n = oem4 ? (d[i + 3] == 28 ? le(&d[i + 8], 2) + 32 : 0) : le(&d[i + 8], 4);
                bool plausible = oem4 ? (n > 0 && n <= 8192) : (n > 12 && n <= 8192);
                if (plausible && i + n <= d.size()) {
                    bool good;
                    if (oem4) {
                        good = crc32Bitwise(&d[i], n) == 0;
                    } else {
                        unsigned char x = 0;
                        for (size_t k = 0; k < n; ++k)
                            x ^= d[i + k];
                        good = x == 0;
                    }
                    if (good) {
                        c.perId[oem4 ? le(&d[i + 4], 2) : le(&d[i + 4], 4)]++;
                        c.starts.push_back(i);
                        i += n;
                        continue;
                    }
                    c.checksumFailures++;
                }
            }
        }
        ++i;
    }
    return c;
}

struct ScanResult {
    std::map<uint32_t, int> perId;
    std::map<int, int> perCode;
    int64_t checksumFailures = 0;
};

ScanResult scan(const std::filesystem::path& file)
{
    ScanResult r;
    NCBinaryFile f(file.c_str(), NCFile::ModeOf(std::ios::in));
    NOut out;
    while (out.ReadNext(f) == 1) {
        const unsigned char* m = out.GetMessage();
        r.perCode[out.GetLogCode()]++;
        if (m[0] == 0xAA)
            r.perId[m[2] == 0x12 ? le(m + 4, 2) : le(m + 4, 4)]++;
    }
    EXPECT_EQ(out.GetLogCode(), 0);
    r.checksumFailures = out.GetChecksumFailures();
    return r;
}

struct RealFile {
    const char* path;
    int expectedFrames;
};

class ScannerOnRealLog : public ::testing::TestWithParam<RealFile> {};

TEST_P(ScannerOnRealLog, FramesEveryCompleteMessage)
{
    ORBELLE_REAL_DATA(path, GetParam().path);
    Census want = census(readAll(path));
    int total = 0;
    for (auto& [id, n] : want.perId)
        total += n;
    ASSERT_EQ(total, GetParam().expectedFrames);

    ScanResult got = scan(path);
    EXPECT_EQ(got.perId, want.perId);
    EXPECT_EQ(got.checksumFailures, want.checksumFailures);
}

// Damage every seventh message (one body byte changed), plant a false sync
// with an impossible length before every fifth and a plausible one at the very
// end: exactly the damaged messages are lost and each counts one failure.
TEST_P(ScannerOnRealLog, DamageLosesOnlyTheDamagedMessage)
{
    ORBELLE_REAL_DATA(path, GetParam().path);
    RawBytes original = readAll(path);
    Census before = census(original);
    const bool oem4 = original[before.starts.front() + 2] == 0x12;

    RawBytes damaged;
    size_t copied = 0;
    std::map<uint32_t, int> lost;
    for (size_t k = 0; k < before.starts.size(); ++k) {
        size_t s = before.starts[k];
        damaged.insert(damaged.end(), original.begin() + static_cast<long>(copied),
                       original.begin() + static_cast<long>(s));
        copied = s;
        if (k % 5 == 0) {  // false sync: header claims more than a message may hold
            const unsigned char fake4[] = {0xAA, 0x44, 0x12, 28, 1, 0, 0, 0, 0xFF, 0xFF};
            const unsigned char fake3[] = {0xAA, 0x44, 0x11, 0, 1, 0, 0, 0, 0xFF, 0x7F, 0, 0};
            if (oem4)
                damaged.insert(damaged.end(), std::begin(fake4), std::end(fake4));
            else
                damaged.insert(damaged.end(), std::begin(fake3), std::end(fake3));
        }
        if (k % 7 == 3) {
            size_t at = damaged.size();
            size_t n = oem4 ? le(&original[s + 8], 2) + 32 : le(&original[s + 4 + 4], 4);
            damaged.insert(damaged.end(), original.begin() + static_cast<long>(s),
                           original.begin() + static_cast<long>(s + n));
            size_t pos = at + (oem4 ? 28 : 12) + 1;
            damaged[pos] ^= damaged[pos] == 0x55 ? 0x0F : 0x55;
            copied = s + n;
            lost[oem4 ? le(&original[s + 4], 2) : le(&original[s + 4], 4)]++;
        }
    }
    // The original's truncated last message is left out; in its place a
    // plausible sync whose body never arrives, then a reply: the reply is found
    // although the candidate before it waits until the end of the file.
    size_t lastEnd = before.starts.back();
    lastEnd += oem4 ? le(&original[lastEnd + 8], 2) + 32 : le(&original[lastEnd + 8], 4);
    damaged.insert(damaged.end(), original.begin() + static_cast<long>(copied),
                   original.begin() + static_cast<long>(lastEnd));
    const unsigned char tail4[] = {0xAA, 0x44, 0x12, 28, 43, 0, 0, 0, 0x00, 0x10};
    const unsigned char tail3[] = {0xAA, 0x44, 0x11, 0, 32, 0, 0, 0, 0x00, 0x10, 0, 0};
    if (oem4)
        damaged.insert(damaged.end(), std::begin(tail4), std::end(tail4));
    else
        damaged.insert(damaged.end(), std::begin(tail3), std::end(tail3));
    const char reply[] = "<OK\r\n";
    damaged.insert(damaged.end(), reply, reply + 5);

    testsupport::TempDir dir;
    writeAll(dir / "damaged.bin", damaged);

    Census independent = census(damaged);
    ScanResult got = scan(dir / "damaged.bin");
    EXPECT_EQ(got.perId, independent.perId);
    EXPECT_EQ(got.checksumFailures, independent.checksumFailures);

    std::map<uint32_t, int> expected = before.perId;
    int lostTotal = 0;
    for (auto& [id, n] : lost) {
        if ((expected[id] -= n) == 0)
            expected.erase(id);
        lostTotal += n;
    }
    EXPECT_EQ(got.perId, expected);
    EXPECT_EQ(got.checksumFailures, lostTotal);
    EXPECT_EQ(got.perCode[N_LOG_OK_ACK], scan(path).perCode[N_LOG_OK_ACK] + 1);
}


// The replies and prompts between the binary logs are recognised too.
TEST(ScannerOnRealLog, RepliesAndPrompts)
{
    ORBELLE_REAL_DATA(oem4, "rcvraw/oemv_200911218.gps");
    EXPECT_EQ(scan(oem4).perCode[N_LOG_OK_ACK], 5);
    ORBELLE_REAL_DATA(oem3, "rcvraw/oem3_20090410.gps");
    EXPECT_EQ(scan(oem3).perCode[N_LOG_COM1_PROMPT], 4);
}

// The OEM3-style range log carries its week in 10 bits (502 for 2009-04-10):
// with no full week in the file, the week resolves against today.
TEST(ScannerOnRealLog, TenBitWeekOfOem3Log)
{
    ORBELLE_REAL_DATA(path, "rcvraw/oem3_20090410.gps");
    NCBinaryFile f(path.c_str(), NCFile::ModeOf(std::ios::in));
    NOut out;
    while (out.ReadNext(f) == 1 && out.GetLogCode() != 158) {  // RGEB
    }
    ASSERT_EQ(out.GetLogCode(), 158);
    const unsigned char* m = out.GetMessage();
    int week = nLeI32(m + 12);
    uint64_t bits = static_cast<uint64_t>(nLeU32(m + 20)) << 32 | nLeU32(m + 16);
    double seconds;
    std::memcpy(&seconds, &bits, sizeof seconds);
    EXPECT_EQ(week, 502);

    os::ManualClock today(std::chrono::system_clock::from_time_t(1797206400));  // 2026-12-14
    os::Clock* previous = os::SetClock(&today);
    struct : nTLog {} log;
    log.SetTime(week, seconds);
    os::SetClock(previous);
    EXPECT_EQ(log.current.GetYear(), 2009);
    EXPECT_EQ(log.current.GetMonth(), 4);
    EXPECT_EQ(log.current.GetDayOfMonth(), 10);
    EXPECT_EQ(static_cast<int>(log.current.GetSecondsOfDay()) / 3600, 15);
}

// Walking backward from the end meets the same logs in reverse.
TEST_P(ScannerOnRealLog, BackwardMirrorsForward)
{
    ORBELLE_REAL_DATA(path, GetParam().path);
    NCBinaryFile f(path.c_str(), NCFile::ModeOf(std::ios::in));
    NOut out;
    std::vector<int64_t> forward;
    while (out.ReadNext(f) == 1) {
        unsigned char first = out.GetMessage()[0];
        if (first == 0xAA || first == '$' || first == '#')
            forward.push_back(out.GetMessageOffset());
    }
    std::vector<int64_t> backward;
    while (out.ReadPrevious(f) == 1)
        backward.push_back(out.GetMessageOffset());
    std::reverse(backward.begin(), backward.end());
    EXPECT_EQ(backward, forward);
}

INSTANTIATE_TEST_SUITE_P(Logs, ScannerOnRealLog,
                         ::testing::Values(RealFile{"rcvraw/oemv_200911218.gps", 317},
                                           RealFile{"rcvraw/oem3_20090410.gps", 73}));

}  // namespace
