// Damaged log files: cut short anywhere, bytes flipped, counts that lie.
// Every reader ends with an error code or with fewer epochs, never a crash.

#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <vector>

#include <gtest/gtest.h>

#include "classlib/io/vavuzod/nvavorb.h"
#include "classlib/io/vavtype/nvavtype.h"
#include "classlib/tools/rawdump/rawdump.h"
#include "testsupport/realdata.h"

using namespace kestrova;

namespace {

std::vector<char> readAll(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void writeAll(const std::filesystem::path& p, const char* data, size_t n)
{
    std::ofstream(p, std::ios::binary).write(data, static_cast<std::streamsize>(n));
}

// Every reader of the family over the file; its observation lines.
std::string dumpObs(const std::filesystem::path& p)
{
    const rawdump::Family family = {
        "vavuzod", GetVavUzodReceiverType, GetVavUzodOrbitType, GetVavUzodPosType,
        [](const NString& f) { return GetVavUzodReceiver(f, 1, 1); },
        // The orbit loader is built whatever the window of the test says.
        [](const NString& f) -> NOrbitLoader* { return new NVavUzodOrbitLoader(f); },
        GetVavUzodPosReader};
    std::ostringstream out, err;
    rawdump::Dump(out, err, p.string(), rawdump::kAll, {&family, 1});
    std::string obs;
    std::istringstream lines(out.str());
    for (std::string l; std::getline(lines, l);)
        if (l.rfind("obs ", 0) == 0)
            obs += l + "\n";
    return obs;
}

// The number of epochs among observation lines.
int epochsOf(const std::string& obs)
{
    int epochs = 0;
    std::istringstream lines(obs);
    long long last = -1;
    for (std::string l; std::getline(lines, l);) {
        {
            std::istringstream f(l.substr(4));
            long long week;
            double sow;
            f >> week >> sow;
            long long t = week * 604800000LL + static_cast<long long>(sow * 1000);
            epochs += t != last;
            last = t;
        }
    }
    return epochs;
}

int dumpEpochs(const std::filesystem::path& p) { return epochsOf(dumpObs(p)); }

// The epoch times of `obs` ("obs WEEK SECONDS") that are not among the whole file's.
std::string foreignEpochs(const std::string& obs, const std::string& whole)
{
    std::string out;
    std::istringstream lines(obs);
    for (std::string l; std::getline(lines, l);) {
        const std::string time = l.substr(0, l.find(' ', l.find(' ', 4) + 1) + 1);
        if (whole.find(time) == std::string::npos && out.find(time) == std::string::npos)
            out += time + "\n";
    }
    return out;
}

// The observation lines of `obs` whose values the whole file does not have
// for that satellite and time. Every record is checksummed, so a flipped byte
// cannot change a value; only the continuity flags may fall, when an epoch
// before was lost.
std::string foreignLines(const std::string& obs, const std::string& whole)
{
    constexpr unsigned kContinuity = 0x0c0;
    const auto split = [](const std::string& l) {
        const size_t at = l.rfind(" flags ");
        return std::make_pair(l.substr(0, at), std::stoul(l.substr(at + 7), nullptr, 16));
    };
    std::map<std::string, unsigned long> flagsOf;
    std::istringstream wholeLines(whole);
    for (std::string l; std::getline(wholeLines, l);)
        flagsOf.insert(split(l));
    std::string out;
    std::istringstream lines(obs);
    for (std::string l; std::getline(lines, l);) {
        const auto [values, flags] = split(l);
        const auto it = flagsOf.find(values);
        if (it == flagsOf.end() || (flags & ~kContinuity) != (it->second & ~kContinuity) ||
            (flags & ~it->second) != 0)
            out += l + "\n";
    }
    return out;
}

class Damage : public ::testing::TestWithParam<const char*> {};

}  // namespace

TEST_P(Damage, CutShortAnywhereGivesFewerEpochs)
{
    ORBELLE_REAL_DATA(path, GetParam());
    const std::vector<char> bytes = readAll(path);
    testsupport::TempDir dir;
    const auto cut = dir / "cut.gps";
    writeAll(cut, bytes.data(), bytes.size());
    const int whole = dumpEpochs(cut);
    ASSERT_GT(whole, 5);
    const size_t step = bytes.size() / 150 + 1;
    for (size_t n = 0; n < bytes.size(); n += step) {
        writeAll(cut, bytes.data(), n);
        EXPECT_LE(dumpEpochs(cut), whole) << "cut at " << n;
    }
}

TEST_P(Damage, FlippedBytesNeverCrash)
{
    ORBELLE_REAL_DATA(path, GetParam());
    std::vector<char> bytes = readAll(path);
    testsupport::TempDir dir;
    const auto bad = dir / "bad.gps";
    writeAll(bad, bytes.data(), bytes.size());
    const std::string whole = dumpObs(bad);
    ASSERT_GT(epochsOf(whole), 5);
    std::mt19937 random(20240601);
    for (int round = 0; round < 40; ++round) {
        std::vector<char> copy = bytes;
        // Counts and lengths sit in the first bytes of each message: flips
        // there make messages announce more than they hold. Each flip takes
        // a bit of its own: two flips of one bit in one message cancel in an
        // XOR checksum, and no reader could see them.
        for (int k = 0; k < 8; ++k)
            copy[random() % copy.size()] ^= static_cast<char>(1 << k);
        writeAll(bad, copy.data(), copy.size());
        // Fewer epochs, none at a time the whole file has none, and every
        // value one the whole file has.
        const std::string obs = dumpObs(bad);
        EXPECT_LE(epochsOf(obs), epochsOf(whole)) << "round " << round;
        EXPECT_EQ(foreignEpochs(obs, whole), "") << "round " << round;
        EXPECT_EQ(foreignLines(obs, whole), "") << "round " << round;
    }
}

INSTANTIATE_TEST_SUITE_P(RealFiles, Damage,
                         ::testing::Values("rcvraw/oem3_20090410.gps", "rcvraw/oemv_200911218.gps"));
