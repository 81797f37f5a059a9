/*
 * Tests the utility settings against real files in a temporary folder. The fixture builds a
 * directory server whose folders all lie under that folder, and a helper that reads through it.
 * Most tests write a whole DUNMOTH.INI, call the helper and compare the result with a table, so
 * the helper must read the file afresh at each call. The others let the helper write, then check
 * what it reads back or the bytes in the file.
 */
#include "win/apps/dunmoth/params/apputsh.h"

#include <fstream>

#include <gtest/gtest.h>

#include "indep/convert/dtserv.h"
#include "indep/except/vxbase.h"
#include "testsupport/realdata.h"

namespace {

namespace fs = std::filesystem;

// Members are built in the order they are declared, and each needs the one before: the root path
// comes from the temporary folder, the server from the root, and the helper points at the server.
// Moving a declaration would use a member before it exists.
class UtilitySettingsTest : public ::testing::Test {
protected:
    VDirectoryServer MakeServer(const std::string& program) {
        os::FolderLayout l;
        l.programFile = root_ / "bin" / program;
        l.shareFolder = root_ / "share";
        l.userDataFolder = root_ / "data";
        l.userConfigFolder = root_ / "config";
        l.tempFolder = root_;
        return VDirectoryServer(l);
    }
    // Replaces the whole file. The temporary stream is closed at the end of the statement, so the
    // text is on file before the helper reads it. The stream does not create folders, so the
    // config folder must exist by then.
    void WriteIni(const std::string& text) { std::ofstream(root_ / "config" / "DUNMOTH.INI") << text; }

    testsupport::TempDir dir_;
    fs::path root_ = dir_.path();
    VDirectoryServer server_ = MakeServer("dunmoth");
    VUtilityApplicationHelper helper_{&server_};
};

// Builds its own server and helper for each case because the program name is fixed when the server
// is made. The cases cover mixed case, a longer name, the bare prefix and a name one letter too
// short.
TEST_F(UtilitySettingsTest, SettingsFileFollowsTheProgramName) {
    struct Case {
        const char* program;
        const char* ini;
    } cases[] = {{"dunmoth", "DUNMOTH.INI"}, {"DrAvEl2", "DRAVEL.INI"}, {"dravel", "DRAVEL.INI"},
                 {"drave", "DUNMOTH.INI"},   {"trelvun32", "DUNMOTH.INI"}};
    for (const auto& c : cases) {
        VDirectoryServer server = MakeServer(c.program);
        VUtilityApplicationHelper helper(&server);
        std::string path;
        EXPECT_EQ(helper.GetIniFileName(path), (root_ / "config" / c.ini).string()) << c.program;
    }
}

// One number is stored under all six keys, so each row shows how differently the getters judge it.
// For "2" the external port falls back to 0 (its range ends at 1), parity, flow control and stop
// bits keep 2, and data bits fall back to 8.
TEST_F(UtilitySettingsTest, CommunicationValuesAreChecked) {
    struct Case {
        const char* stored;  // nullptr: key missing
        int pcPort, speed, external, parity, flow, stopBits, dataBits;
    } cases[] = {
        {nullptr, 0, 38400, 0, 0, 0, 1, 8},
        {"3", 3, 38400, 0, 0, 0, 1, 8},
        {"12", 0, 38400, 0, 0, 0, 1, 8},
        {"0", 0, 38400, 0, 0, 0, 1, 8},
        {"2", 2, 38400, 0, 2, 2, 2, 8},
        {"7", 7, 38400, 0, 0, 0, 1, 7},
        {"6", 6, 38400, 0, 0, 0, 1, 8},
        {"1", 1, 38400, 1, 1, 1, 1, 8},
    };
    const char* keys[] = {"PcPort", "ExternalPort", "Parity", "FlowControl", "StopBits", "DataBits"};
    for (const auto& c : cases) {
        std::string text = "[COMMUNICATION]\n";
        // A null stored value leaves the section empty, which tests the defaults for missing keys.
        if (c.stored)
            for (const char* k : keys) text += std::string(k) + "=" + c.stored + "\n";
        WriteIni(text);
        EXPECT_EQ(helper_.GetPcPort(), c.pcPort) << (c.stored ? c.stored : "missing");
        EXPECT_EQ(helper_.GetExternalPort(), c.external);
        EXPECT_EQ(helper_.GetParity(), c.parity);
        EXPECT_EQ(helper_.GetFlowControl(), c.flow);
        EXPECT_EQ(helper_.GetStopBits(), c.stopBits);
        EXPECT_EQ(helper_.GetDataBits(), c.dataBits);
    }
}

// The rows separate the ways to reach 38400: 57600 and 115200 are in range but not listed, 4800 is
// below the range, "fast" does not scan, and "nan" and "1e300" scan but fail the range test.
// Fractions are cut and not rounded, so "9600.99" is 9600.
TEST_F(UtilitySettingsTest, SpeedReadsOnlyTheThreeRates) {
    struct Case {
        const char* stored;
        int speed;
    } cases[] = {{"9600", 9600},   {"19200.0", 19200}, {" 38400", 38400}, {"57600", 38400},
                 {"115200", 38400}, {"4800", 38400},   {"fast", 38400},   {"nan", 38400},
                 {"1e300", 38400}, {"19200.5", 19200}, {"9600.99", 9600}};
    for (const auto& c : cases) {
        WriteIni(std::string("[COMMUNICATION]\nSpeed=") + c.stored + "\n");
        EXPECT_EQ(helper_.GetSpeed(), c.speed) << c.stored;
    }
    // An empty file has no Speed key, so this takes the path where GetString fails.
    WriteIni("");
    EXPECT_EQ(helper_.GetSpeed(), 38400);
}

// Each test gets a new fixture and folder, so the file holds nothing but these three writes and
// can be compared as a whole.
TEST_F(UtilitySettingsTest, WritesStoreTheValueAsGiven) {
    EXPECT_TRUE(helper_.WritePcPort(12));
    EXPECT_TRUE(helper_.WriteSpeed(19200));
    EXPECT_TRUE(helper_.WriteDataBits(7));
    EXPECT_EQ(helper_.GetPcPort(), 0);  // stored 12, read back checked
    EXPECT_EQ(helper_.GetSpeed(), 19200);
    EXPECT_EQ(helper_.GetDataBits(), 7);
    std::ifstream in(root_ / "config" / "DUNMOTH.INI");
    std::string text((std::istreambuf_iterator<char>(in)), {});
    // The keys stand in the order they were written, and 12 is in the file although GetPcPort
    // answers 0.
    EXPECT_EQ(text, "[COMMUNICATION]\nPcPort=12\nSpeed=19200\nDataBits=7\n");
}

TEST_F(UtilitySettingsTest, FoldersMustExist) {
    std::string data = server_.GetDataDirectory();
    EXPECT_EQ(helper_.GetAlmanacPath(), data);
    fs::create_directories(root_ / "alm");
    EXPECT_TRUE(helper_.WriteAlmanacPath((root_ / "alm").string()));
    // The folder "gone" is never created: the write succeeds, yet the read below gives the data
    // directory.
    EXPECT_TRUE(helper_.WriteFileLocation((root_ / "gone").string()));
    EXPECT_EQ(helper_.GetAlmanacPath(), (root_ / "alm").string());
    EXPECT_EQ(helper_.GetFileLocation(), data);
}

// Offsets are in hundredths of a second, so 2 hours are 720000. An unreadable zone leaves just the
// daylight hour, 360000, and a zone of 1e300 hours gives 0.
TEST_F(UtilitySettingsTest, TimeSettings) {
    struct Case {
        const char* text;
        int format;
        int32_t offset;
    } cases[] = {
        {"", VDateTimeServer::kFormatGPS, 0},
        {"[TIME]\nTIMEZONE=3,2\n", VDateTimeServer::kFormatGPS, 0},  // no format: nothing else counts
        {"[TIME]\nTIMEFORMAT=LOCALTIME\nTIMEZONE=3,-5.5\nDAYLIGHT=1\n", VDateTimeServer::kFormatLocal, -1620000},
        {"[TIME]\nTIMEFORMAT=UTCTIME\nTIMEZONE=1,2\n", VDateTimeServer::kFormatUTC, 720000},
        {"[TIME]\nTIMEFORMAT=utctime\nTIMEZONE=1,2\n", VDateTimeServer::kFormatGPS, 720000},
        {"[TIME]\nTIMEFORMAT=LOCALTIME\nTIMEZONE=x,2\nDAYLIGHT=1\n", VDateTimeServer::kFormatLocal, 360000},
        {"[TIME]\nTIMEFORMAT=LOCALTIME\nTIMEZONE=1,1e300\n", VDateTimeServer::kFormatLocal, 0},
    };
    for (const auto& c : cases) {
        WriteIni(c.text);
        VTimeSettings t = helper_.ReadTimeSettings();
        EXPECT_EQ(t.format, c.format) << c.text;
        EXPECT_EQ(t.offset, c.offset) << c.text;
    }
}

TEST_F(UtilitySettingsTest, AppliesToTheDateTimeServer) {
    WriteIni("[TIME]\nTIMEFORMAT=LOCALTIME\nTIMEZONE=3,-5.5\nDAYLIGHT=1\n");
    VDateTimeServer server;
    EXPECT_EQ(helper_.ApplyTimeSettings(&server, false), -1620000);
    EXPECT_EQ(server.GetTimeFormat(), VDateTimeServer::kFormatLocal);
    EXPECT_EQ(server.GetLocalOffset(), -1620000);
    // The settings still say LOCALTIME, so the UTC found below can come only from the forceUtc
    // argument.
    helper_.ApplyTimeSettings(&server, true);
    EXPECT_EQ(server.GetTimeFormat(), VDateTimeServer::kFormatUTC);
    EXPECT_THROW(helper_.ApplyTimeSettings(nullptr, false), VXInvalidPtr);
}

}  // namespace
