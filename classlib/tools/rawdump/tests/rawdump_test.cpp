// The canonical dump: line forms, and the driver over a table of families.

#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "classlib/io/dispatch/ncgetfile.h"
#include "classlib/tools/rawdump/rawdump.h"
#include "testsupport/realdata.h"

using namespace kestrova;

namespace {

// Every measurement field is filled whatever the flags say, so a test can see that unflagged
// values are held back. The numbers are exact in binary, so their four printed decimals involve no
// rounding.
NSatMeas meas(int sat, int flags)
{
    NSatMeas m;
    m.satellite = sat;
    m.C1 = 20000000.125;
    m.L2Code = 20000001.5;
    m.L1 = -105000000.25;
    m.L2 = -81000000.125;
    m.D1 = -1234.5f;
    m.D2 = -961.25f;
    m.flags = flags;
    return m;
}

// Two epochs of one GPS satellite, one site.
class FakeReceiver : public NReceiver {
public:
    FakeReceiver()
    {
        auto* s = new NSiteObs;
        s->name = "P1";
        s->number = "0001";
        s->antennaHeight = 1.5f;
        s->start = kestrova::NGPSTime(1525, 10.0);
        s->end = kestrova::NGPSTime(1525, 20.0);
        siteList.Append(s);
    }
    bool ReadEpoch(int mode, NReceiverEpoch& e) override
    {
        // kReadFirst sets the index to 0 and later calls add one: the epochs come out at 10 and 11
        // seconds, and the third call returns false. Starting again with kReadFirst gives the same
        // two epochs.
        next_ = mode == kReadFirst ? 0 : next_ + 1;
        if (next_ >= 2)
            return false;
        // Dump hands in the same epoch object again, so the measurements of the previous call are
        // cleared first.
        e.Clear();
        e.time = kestrova::NGPSTime(1525, 10.0 + next_);
        e.AddSatMeas(meas(7, NSatMeas::kC1 | NSatMeas::kL1));
        return true;
    }

private:
    int next_ = 0;
};

// One orbit and one ionosphere model, enough for Dump to print a line in both the models and the
// orbits section.
class FakeLoader : public NOrbitLoader {
public:
    FakeLoader() { hasIono = 1; iono.alpha[0] = 1e-8; }
    NOrbit* GetOrbit(int mode) override
    {
        // Only the first read gives an orbit. The null that answers kReadNext ends the loop in
        // Dump.
        if (mode != kReadFirst)
            return nullptr;
        auto* o = new NGPSOrbit;
        o->satellite = 3;
        o->referenceTime = kestrova::NGPSTime(1525, 7200.0);
        NGPSEphemeris e;
        e.IODE = 17;
        e.A = 26560000.0 * 26560000.0 / 26560000.0;
        e.n = 1.4e-4;
        o->AssignEphemeris(e);
        return o;
    }
};

// The codes 99 and 98 differ, so the types line shows which test supplied which number. The
// factories ignore the file name, so the content of the file does not matter. Without a position
// test, pick finds no family and the position code stays 0.
const rawdump::Family kFake = {
    "fake",
    [](const NString&) { return 99; },
    [](const NString&) { return 98; },
    nullptr,
    [](const NString&) -> NReceiver* { return new FakeReceiver; },
    [](const NString&) -> NOrbitLoader* { return new FakeLoader; },
    nullptr,
};

// Only the receiver test is present, and it throws. The null orbit and position tests are passed
// over without an error line.
const rawdump::Family kThrowing = {
    "throwing",
    [](const NString&) -> int { throw NXReceiver(4); },
    nullptr, nullptr, nullptr, nullptr, nullptr,
};

// Expects status 0 and returns the dump alone. Text on the error stream is shown only if the
// status differs.
std::string dump(const std::filesystem::path& file, unsigned sections,
                 std::span<const rawdump::Family> families)
{
    std::ostringstream out, err;
    EXPECT_EQ(rawdump::Dump(out, err, file, sections, families), 0) << err.str();
    return out.str();
}

}  // namespace

TEST(RawDump, EpochLinePrintsOnlyFlaggedValues)
{
    // Each measurement sets four flags, which add up to 055 and 22a in hexadecimal. kL1Continuous
    // and kL2CivilCode have no column of their own and show only in that number. Between them the
    // two lines cover each of the six values both printed and as "-". Satellite 42 also exercises
    // the GLONASS name, R05.
    NReceiverEpoch e;
    e.time = kestrova::NGPSTime(2100, 345600.5);
    e.AddSatMeas(meas(7, NSatMeas::kC1 | NSatMeas::kL1 | NSatMeas::kD1 | NSatMeas::kL1Continuous));
    e.AddSatMeas(meas(42, NSatMeas::kL2Code | NSatMeas::kL2 | NSatMeas::kD2 |
                              NSatMeas::kL2CivilCode));
    std::ostringstream out;
    rawdump::PrintEpoch(out, e);
    EXPECT_EQ(out.str(),
              "obs 2100 345600.500 G07 C1 20000000.1250 P2 - L1 -105000000.2500 L2 - "
              "D1 -1234.5000 D2 - flags 055\n"
              "obs 2100 345600.500 R05 C1 - P2 20000001.5000 L1 - L2 -81000000.1250 "
              "D1 - D2 -961.2500 flags 22a\n");
}

TEST(RawDump, SatelliteNames)
{
    // 38 and 61 are the two ends of the GLONASS range and must give slots 1 and 24. 120 lies
    // outside both systems and keeps its plain number.
    EXPECT_EQ(rawdump::SatName(1), "G01");
    EXPECT_EQ(rawdump::SatName(38), "R01");
    EXPECT_EQ(rawdump::SatName(61), "R24");
    EXPECT_EQ(rawdump::SatName(120), "X120");
}

TEST(RawDump, DumpWalksEveryReaderOfTheFirstFamilyThatAnswers)
{
    testsupport::TempDir dir;
    // One byte is enough: the file only has to exist for the open check in Dump.
    std::ofstream(dir / "f.bin") << "x";
    // The throwing family stands first, so the test also shows that pick writes its error line and
    // goes on to the next family.
    const rawdump::Family families[] = {kThrowing, kFake};
    std::string text = dump(dir / "f.bin", rawdump::kAll, families);
    EXPECT_NE(text.find("error throwing "), std::string::npos) << text;
    EXPECT_NE(text.find("types receiver 99 orbit 98 position 0\n"), std::string::npos) << text;
    EXPECT_NE(text.find("obs 1525 10.000 G07 C1 20000000.1250"), std::string::npos) << text;
    // The second epoch shows that Dump goes on with kReadNext after the first read.
    EXPECT_NE(text.find("obs 1525 11.000 G07"), std::string::npos) << text;
    EXPECT_NE(text.find("site \"P1\" \"0001\" height 1.5000 from 1525 10.000 to 1525 20.000"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("iono alpha 1.000000000000e-08"), std::string::npos) << text;
    // IODC is not set by FakeLoader, so the 0 here is the default of NGPSEphemeris.
    EXPECT_NE(text.find("gps G03 IODE 17 IODC 0 toe 1525 7200.000"), std::string::npos) << text;
}

TEST(RawDump, SectionsChooseWhatIsPrinted)
{
    testsupport::TempDir dir;
    std::ofstream(dir / "f.bin") << "x";
    const rawdump::Family families[] = {kFake};
    std::string text = dump(dir / "f.bin", rawdump::kTypes, families);
    // The whole text is compared, so any line from a section that was not asked for would fail the
    // test.
    EXPECT_EQ(text, "types receiver 99 orbit 98 position 0\n");
}

// The conversion numbers GLONASS slots 1 to 24 only: the positions of a
// higher slot in an SP3 file are named on the error stream.
TEST(RawDump, OrbitsTheReaderLeavesOutAreSaid)
{
    testsupport::TempDir dir;
    // One epoch with two satellites, R24 and R25, at the same coordinates. Slot 24 becomes
    // satellite 24 + 37 = 61, the last GLONASS number, so R25 is the first slot without one.
    // Binary mode keeps the line feeds as written on every platform.
    std::ofstream(dir / "orbit.sp3", std::ios::binary)
        << "#cP2009  4  1  0  0  0.00000000       1 ORBIT IGS05 BHN ESOC\n"
           "## 1525 259200.00000000   900.00000000 54922 0.0000000000000\n"
           "+    2   R24R25  0  0  0  0  0  0  0  0  0  0  0  0  0  0  0\n"
           "%c M  cc GPS ccc cccc\n"
           "*  2009  4  1  0  0  0.00000000\n"
           "PR24  20000.000000  10000.000000   5000.000000      1.000000\n"
           "PR25  20000.000000  10000.000000   5000.000000      1.000000\n"
           "EOF\n";
    std::ostringstream out, err;
    ASSERT_EQ(rawdump::Dump(out, err, (dir / "orbit.sp3").string(), rawdump::kOrbits, rawdump::Families()), 0);
    // An SP3 orbit is printed in the short "orbit" form, as it is neither of the broadcast types.
    EXPECT_NE(out.str().find("orbit R24 "), std::string::npos) << out.str();
    // The message is compared in full, with the file name that Dump puts before the reader's text.
    // The status is still 0, because leaving out a slot is not a failure.
    EXPECT_EQ(err.str(), (dir / "orbit.sp3").string() +
                             ": 1 positions of GLONASS slots R25 were not read: satellites are numbered "
                             "for GLONASS slots 1 to 24 only.\n");
}

TEST(RawDump, MissingFileIsReported)
{
    std::ostringstream out, err;
    EXPECT_EQ(rawdump::Dump(out, err, "/nonexistent/raw.gps", rawdump::kAll, rawdump::Families()),
              2);
    EXPECT_NE(err.str().find("cannot open \"/nonexistent/raw.gps\""), std::string::npos);
    // The open check comes before the type tests, so not even a types line is written.
    EXPECT_TRUE(out.str().empty());
}

TEST(RawDump, EveryFamilyOfTheTableHasANameAndATest)
{
    for (const rawdump::Family& f : rawdump::Families()) {
        ASSERT_NE(f.name, nullptr);
        EXPECT_TRUE(f.receiverType || f.orbitType || f.posType) << f.name;
        // The negations turn the pointers into bool, so the check reads: a factory is present
        // exactly when its type test is. A test without a factory would name a type that Dump
        // could not then read.
        EXPECT_EQ(!f.receiver, !f.receiverType) << f.name;
        EXPECT_EQ(!f.orbitLoader, !f.orbitType) << f.name;
        EXPECT_EQ(!f.posReader, !f.posType) << f.name;
    }
}

// The tool and the conversion's dispatch ask one table, so they name the same
// types for every real log.
TEST(RawDump, NamesTheTypesTheConversionUsesForEveryRealLog)
{
    for (const char* file : {"rcvraw/oemv_200911218.gps", "rcvraw/oem3_20090410.gps", "rcvraw/ss2_20080517.log",
                             "rcvraw/cres_20080526.bin"}) {
        ORBELLE_REAL_DATA(path, file);
        const NString name(path.c_str());
        std::ostringstream out, err;
        ASSERT_EQ(rawdump::Dump(out, err, path.string(), rawdump::kTypes, rawdump::Families()), 0) << err.str();
        // rfind with position 0 can only match at the very start, so it serves as a prefix test.
        // The prefix ends after the orbit code, so the position code is not compared.
        EXPECT_EQ(out.str().rfind("types receiver " + std::to_string(GetReceiverType(name)) + " orbit " +
                                      std::to_string(GetOrbitType(name)) + " ",
                                  0),
                  0u)
            << file << ": " << out.str();
    }
}

// The OEM4-style log logs its first ephemeris past the family's window (at
// byte 47085): it still counts as a file of ephemerides (11), and the tool
// reads its orbits as the conversion does.
TEST(RawDump, TheOem4LogIsAFileOfObservationsAndOfEphemerides)
{
    ORBELLE_REAL_DATA(path, "rcvraw/oemv_200911218.gps");
    const NString name(path.c_str());
    EXPECT_EQ(GetReceiverType(name), 10);
    EXPECT_EQ(GetOrbitType(name), 11);
    std::ostringstream out, err;
    ASSERT_EQ(rawdump::Dump(out, err, path.string(), rawdump::kTypes | rawdump::kOrbits, rawdump::Families()), 0)
        << err.str();
    EXPECT_EQ(out.str().rfind("types receiver 10 orbit 11 ", 0), 0u) << out.str().substr(0, 200);
    // The leading line feed makes sure that "gps G" starts a line of its own after the types line.
    EXPECT_NE(out.str().find("\ngps G"), std::string::npos) << out.str().substr(0, 400);
}
