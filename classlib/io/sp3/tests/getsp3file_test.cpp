#include "classlib/io/sp3/getsp3file.h"

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "testsupport/realdata.h"

namespace kestrova {
namespace {

std::string plusLines(int count)
{
    std::string s;
    char head[16];
    std::snprintf(head, sizeof head, "+  %3d   ", count);
    for (int line = 0; line == 0 || line * 17 < count; ++line) {
        s += line == 0 ? head : "+        ";
        for (int i = 0; i < 17; ++i) {
            const int n = line * 17 + i + 1;
            char id[8];
            std::snprintf(id, sizeof id, n <= count ? "G%02d" : "  0", n);
            s += id;
        }
        s += "\n";
    }
    return s;
}

std::string sp3(char version, int count, const std::string& body)
{
    return std::string("#") + version +
           "P2009  4  1  0  0  0.00000000       2 ORBIT IGS05 BHN ESOC\n"
           "## 1525 259200.00000000   900.00000000 54922 0.0000000000000\n" +
           plusLines(count) + "%c M  cc GPS ccc cccc\n/* comment\n" + body + "EOF\n";
}

class SP3Test : public ::testing::Test {
protected:
    NCString write(const std::string& text)
    {
        const auto p = dir_ / "orbit.sp3";
        std::ofstream(p, std::ios::binary) << text;
        return NCString(p.c_str());
    }
    std::vector<std::unique_ptr<NPreciseOrbit>> readAll(const NCString& name)
    {
        std::vector<std::unique_ptr<NPreciseOrbit>> out;
        NSP3PreciseOrbitLoader loader(name);
        for (int mode = kReadFirst;; mode = kReadNext) {
            NOrbit* o = loader.GetOrbit(mode);
            if (!o)
                break;
            out.emplace_back(dynamic_cast<NPreciseOrbit*>(o));
        }
        return out;
    }
    static std::vector<int> satellitesOf(NSP3PreciseOrbitLoader& loader)
    {
        std::vector<int> sats;
        for (int mode = kReadFirst;; mode = kReadNext) {
            std::unique_ptr<NOrbit> o(loader.GetOrbit(mode));
            if (!o)
                return sats;
            sats.push_back(o->satellite);
        }
    }
    testsupport::TempDir dir_;
};

TEST_F(SP3Test, HeaderSatelliteLinesFollowTheCount)
{
    // 17 satellites fit one "+" line, 18 and 34 need two, 35 three.
    for (int count : {17, 18, 34, 35}) {
        std::string text = sp3('c', count, "");
        NCString name = write(text);
        std::ifstream in(name.Chars());
        NSP3Header h;
        ASSERT_TRUE(ReadSP3Header(in, h)) << count;
        EXPECT_EQ(h.satellites, count);
        std::string next;
        std::getline(in, next);
        EXPECT_EQ(next.substr(0, 2), "%c") << count;
        // One "+" line fewer than needed is not SP3.
        const size_t lastPlus = text.rfind("\n+");
        if (count > 17) {
            std::string cut = text.substr(0, lastPlus + 1) + text.substr(text.find("%c"));
            EXPECT_EQ(IsSP3File(write(cut)), 0) << count;
        }
    }
}

// Seconds of week too large for an integer were converted unchecked.
TEST_F(SP3Test, HeaderSecondsBeyondAWeekAreNotKept)
{
    struct Case {
        const char* seconds;
        int32_t kept;
    } cases[] = {{"259200.00000000", 259200}, {"8.6e+75", 0}, {"-1.0", 0}, {"604801.0", 0}};
    for (const Case& c : cases) {
        std::string text = sp3('c', 1, "");
        text.replace(text.find("259200.00000000"), 15, c.seconds);
        std::ifstream in(write(text).Chars());
        NSP3Header h;
        ASSERT_TRUE(ReadSP3Header(in, h)) << c.seconds;
        EXPECT_EQ(h.seconds, c.kept) << c.seconds;
        EXPECT_EQ(h.week, 1525) << c.seconds;
    }
}

TEST_F(SP3Test, TypeTestAnswersKnownVersionsOnly)
{
    struct Case {
        std::string text;
        int type;
    } cases[] = {
        {sp3('a', 2, ""), 28},
        {sp3('c', 2, ""), 28},
        {sp3('d', 2, ""), 28},  // SP3-d is read like c
        {sp3('x', 2, ""), 0},   // an unknown version is no SP3, not an error
        {"## 1525 259200.00000000   900.00000000 54922 0.0000000000000\n", 0},
        {"", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetSP3Type(write(c.text)), c.type) << c.text.substr(0, 3);
    EXPECT_EQ(GetSP3Type(NCString((dir_ / "absent.sp3").c_str())), 0);
    EXPECT_EQ(GetSP3OrbitLoader(write(sp3('x', 2, ""))), nullptr);
    EXPECT_THROW(NSP3PreciseOrbitLoader(write("#cP garbage\n")), NXOrbitLoader);
}

TEST_F(SP3Test, PositionsInMetresAndClocksInSeconds)
{
    const auto orbits = readAll(write(sp3('c', 2,
                                          "*  2009  4  1  0  0 30.50000000\n"
                                          "PG05  15000.000000 -20000.000000   5000.000000     12.345678\n"
                                          "PG06  15000.000000 -20000.000000   5000.000000 999999.999999\n"
                                          "PG07  15000.000000 -20000.000000   5000.000000     -1.000000\n")));
    // G06's clock is missing: its position stays, its clock is not valid.
    ASSERT_EQ(orbits.size(), 3u);
    const NPreciseOrbit& o = *orbits[0];
    EXPECT_EQ(o.satellite, 5);
    EXPECT_DOUBLE_EQ(o.x, 15000000.0);
    EXPECT_DOUBLE_EQ(o.y, -20000000.0);
    EXPECT_DOUBLE_EQ(o.z, 5000000.0);
    EXPECT_DOUBLE_EQ(o.a0, 1.2345678e-5);
    EXPECT_EQ(o.flags, NPreciseOrbit::kPositionValid | NPreciseOrbit::kClockValid);
    EXPECT_EQ(orbits[1]->satellite, 6);
    EXPECT_DOUBLE_EQ(orbits[1]->x, 15000000.0);
    EXPECT_EQ(orbits[1]->a0, 0.0);
    EXPECT_EQ(orbits[1]->flags, NPreciseOrbit::kPositionValid);
    // Seconds are cut to whole seconds: 2009-04-01 is day 3 of week 1525.
    EXPECT_EQ(o.referenceTime.Week(), 1525);
    EXPECT_DOUBLE_EQ(o.referenceTime.Seconds(), 3 * 86400.0 + 30);
    EXPECT_EQ(o.validity.begin, o.referenceTime);
    EXPECT_EQ(o.validity.end, o.referenceTime);
    EXPECT_EQ(orbits[2]->satellite, 7);
    double pos[4], vel[4];
    orbits[2]->ComputePosVel(NGPSTime(1600, 0), pos, vel);
    EXPECT_DOUBLE_EQ(pos[3], -1e-6);
}

TEST_F(SP3Test, MultiSystemEpochsKeepEveryRecordOfTheirSystem)
{
    // GLONASS records are GLONASS (slots above 24 have no number in the
    // GLONASS range and are stepped over), Galileo ones are stepped over, zero
    // positions are missing, and velocity and correlation lines do not end
    // the epoch; the second epoch follows.
    const auto orbits = readAll(write(sp3('c', 4,
                                          "*  2009  4  1  0  0  0.00000000\n"
                                          "PG01  15000.000000 -20000.000000   5000.000000     12.345678\n"
                                          "EP  12   34   56   78\n"
                                          "VG01  10000.000000  10000.000000  10000.000000      0.000000\n"
                                          "PR06  20000.000000  10000.000000   5000.000000    -34.000000\n"
                                          "PE11  20000.000000  10000.000000   5000.000000      1.000000\n"
                                          "PR07      0.000000      0.000000      0.000000      1.000000\n"
                                          "PR24  20000.000000  10000.000000   5000.000000      1.000000\n"
                                          "PR25  20000.000000  10000.000000   5000.000000      1.000000\n"
                                          "PR48  20000.000000  10000.000000   5000.000000      1.000000\n"
                                          "*  2009  4  1  0 15  0.00000000\n"
                                          "PR06  20001.000000  10000.000000   5000.000000    -34.000000\n")));
    std::vector<int> sats;
    for (const auto& o : orbits)
        sats.push_back(o->satellite);
    EXPECT_EQ(sats, (std::vector<int>{1, 43, 61, 43}));
    EXPECT_DOUBLE_EQ(orbits[3]->referenceTime.Seconds(), 3 * 86400.0 + 900);
    EXPECT_DOUBLE_EQ(orbits[3]->x, 20001000.0);
}

// Slots above 24 have no satellite number: the loader counts what it
// leaves out and says which slots, once per read from the start.
TEST_F(SP3Test, GlonassSlotsWithoutANumberAreNamedNotLostSilently)
{
    const std::string epoch = "PR24  20000.000000  10000.000000   5000.000000      1.000000\n"
                              "PR25  20000.000000  10000.000000   5000.000000      1.000000\n"
                              "PR26  20000.000000  10000.000000   5000.000000 999999.999999\n";
    NSP3PreciseOrbitLoader loader(write(sp3('c', 3, "*  2009  4  1  0  0  0.00000000\n" + epoch +
                                                      "*  2009  4  1  0 15  0.00000000\n" + epoch)));
    EXPECT_EQ(loader.UnnumberedMessage(), "");
    for (int pass = 0; pass < 2; ++pass) {
        EXPECT_EQ(satellitesOf(loader), (std::vector<int>{61, 61}));
        EXPECT_EQ(loader.UnnumberedPositions(), 4);
        EXPECT_EQ(loader.UnnumberedMessage(),
                  "4 positions of GLONASS slots R25, R26 were not read: satellites are numbered for GLONASS "
                  "slots 1 to 24 only.");
    }
}

TEST_F(SP3Test, ModeOneStartsAgainAndDamagedFilesEndQuietly)
{
    const std::string body = "*  2009  4  1  0  0  0.00000000\n"
                             "PG01  15000.000000 -20000.000000   5000.000000     12.345678\n"
                             "PG02  15000.000000 -20000.000000   5000.000000     12.345678\n";
    NSP3PreciseOrbitLoader loader(write(sp3('c', 2, body)));
    std::unique_ptr<NOrbit> a(loader.GetOrbit(kReadFirst));
    std::unique_ptr<NOrbit> b(loader.GetOrbit(kReadFirst));
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->satellite, b->satellite);
    // Every cut of the file gives a prefix of the orbits, never an error.
    const std::string whole = sp3('c', 2, body);
    for (size_t cut = 0; cut < whole.size(); cut += 7) {
        NCString name = write(whole.substr(0, cut));
        if (GetSP3Type(name) == 0)
            continue;
        EXPECT_LE(readAll(name).size(), 2u);
    }
}

// Lines are cut as the readers always cut them: a line longer than 255
// characters goes on as the next line, text ends at a NUL, an empty line
// ends the reading (a lone CR does not), one CR before the LF is dropped. A file and its bytes in
// memory read the same, and a new read starts over without the header.
TEST_F(SP3Test, LinesOfAFileAndOfItsBytesReadTheSame)
{
    const std::string record = "  15000.000000 -20000.000000   5000.000000     12.345678";
    auto p = [&](int prn) { return "PG" + std::string(prn < 10 ? "0" : "") + std::to_string(prn) + record; };
    auto padded = [&](int prn, size_t length) { return p(prn) + std::string(length - p(prn).size(), ' '); };
    const std::string epoch = "*  2009  4  1  0  0  0.00000000\n";
    const std::string head = sp3('c', 2, "").substr(0, sp3('c', 2, "").find("EOF"));
    struct Case {
        std::string body;
        std::vector<int> satellites;
    } cases[] = {
        {p(1) + "\r\n" + p(2) + "\r\nEOF\r\n", {1, 2}},
        {padded(3, 255) + p(4) + "\n", {3, 4}},                   // the rest of a long line is a line
        {padded(5, 255) + "\n" + p(6) + "\n", {5, 6}},            // 255 characters and their LF
        {padded(7, 256) + "\n" + p(8) + "\n", {7, 8}},            // the rest, one blank, is a line
        {p(9) + std::string("\0junk\n", 6) + p(10) + "\n", {9, 10}},
        {p(11) + "\n" + std::string("\0", 1) + p(12) + "\n" + p(13) + "\n", {11}},
        {p(14) + "\n\n" + p(15) + "\n", {14}},
        {p(16) + "\n\r\n" + p(17) + "\n", {16, 17}},             // a lone CR is no empty line
        {p(18) + "\nEOF\n" + p(19) + "\n", {18}},
        {p(20), {20}},                                              // no LF at the end
        {p(21) + "\r", {21}},
    };
    for (const Case& c : cases) {
        const std::string text = head + epoch + c.body;
        NSP3PreciseOrbitLoader file(write(text));
        EXPECT_EQ(satellitesOf(file), c.satellites) << c.body;
        EXPECT_EQ(satellitesOf(file), c.satellites) << "read again: " << c.body;
        std::unique_ptr<NSP3PreciseOrbitLoader> bytes(GetSP3OrbitLoader(std::make_unique<std::istringstream>(text)));
        ASSERT_TRUE(bytes) << c.body;
        EXPECT_EQ(satellitesOf(*bytes), c.satellites) << c.body;
        EXPECT_EQ(satellitesOf(*bytes), c.satellites) << "read again: " << c.body;
        std::istringstream probe(text);
        EXPECT_EQ(IsSP3Stream(probe), 3);
    }
    // A header that ends the bytes: a loader with nothing to read, again and again.
    const std::string bare = head.substr(0, head.find("%c") - 1);
    std::unique_ptr<NSP3PreciseOrbitLoader> empty(GetSP3OrbitLoader(std::make_unique<std::istringstream>(bare)));
    ASSERT_TRUE(empty);
    EXPECT_TRUE(satellitesOf(*empty).empty());
    EXPECT_TRUE(satellitesOf(*empty).empty());
    std::istringstream unknown(sp3('x', 2, ""));
    EXPECT_EQ(IsSP3Stream(unknown), 0);
    EXPECT_EQ(GetSP3OrbitLoader(std::make_unique<std::istringstream>(sp3('x', 2, ""))), nullptr);
    EXPECT_EQ(GetSP3OrbitLoader(std::make_unique<std::istringstream>("")), nullptr);
}

}  // namespace
}  // namespace kestrova
