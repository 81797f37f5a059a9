/*
 * Tests the time-zone file and the TIME section of the ini file that refers to it. The first group
 * reads and writes zone files and checks the offsets taken from display names. The TimeOptions
 * fixture then writes a section, loads it into VTimeOptions against the zones of a test file, and
 * checks the fields or the keys that Save leaves behind. Zone positions in the expected values are
 * positions in the sorted list, so they depend on the names in that test file.
 */
#include "win/options/timeopt.h"

#include <fstream>
#include <set>

#include <gtest/gtest.h>

#include "win/options/tests/inicheck.h"
#include "testsupport/realdata.h"
#include "win/options/timezones.h"
#include "win/owlext/config/cfgmng.h"

namespace {

std::string ZoneFile(const char* name) { return (testsupport::testdataRoot() / "options" / name).string(); }

TEST(TimeZoneFile, NamesSortedAndBoundedToTheirRecord) {
    const VTimeZoneList list = LoadTimeZoneFile(ZoneFile("TIMEZONE.DAT"));
    ASSERT_EQ(list.status, VTimeZoneList::Status::Ok);
    ASSERT_EQ(list.names.size(), 6u) << "a cut-off record is not a zone";
    EXPECT_EQ(list.names[0], "(GMT) Universal Time Coordinated");
    EXPECT_EQ(list.names[2], "(GMT+05:30) Chennai, Kolkata, Mumbai, New Delhi");
    // The name field runs from byte 82 to the end of the 180-byte record, which leaves 98 bytes.
    EXPECT_EQ(list.names[3].size(), 98u) << "a name without its zero byte ends with the record";
    EXPECT_EQ(list.names[3].substr(0, 11), "(GMT+09:00)");
    EXPECT_EQ(LoadTimeZoneFile(ZoneFile("BADTYPE.DAT")).status, VTimeZoneList::Status::Invalid);
    EXPECT_EQ(LoadTimeZoneFile(ZoneFile("NOSUCH.DAT")).status, VTimeZoneList::Status::Missing);
}

// The file the build ships, made from the system's time-zone data: every
// offset in use once, under the page's limit, each name's offset readable.
TEST(TimeZoneFile, ShippedFileListsTheWorldsStandardOffsets) {
    const VTimeZoneList list = LoadTimeZoneFile(ORBELLE_ZONE_FILE);
    ASSERT_EQ(list.status, VTimeZoneList::Status::Ok) << ORBELLE_ZONE_FILE;
    EXPECT_GE(list.names.size(), 30u);
    EXPECT_LE(list.names.size(), 53u) << "index 53 is the user's offset";
    // A set catches two zones with the same offset, because insert reports false for a value
    // already present.
    std::set<int32_t> offsets;
    for (const std::string& name : list.names) {
        EXPECT_TRUE(offsets.insert(ZoneNameOffset(name)).second) << "one zone per offset: " << name;
        EXPECT_LT(name.size(), 98u) << name;
    }
    // Returns the name's prefix up to and including the closing bracket, so the checks below
    // compare offsets without depending on which other cities share the entry.
    auto named = [&](const std::string& city) {
        for (const std::string& name : list.names)
            if (name.find(city) != std::string::npos)
                return name.substr(0, name.find(')') + 1);
        return std::string("(not listed)");
    };
    EXPECT_EQ(named("Kolkata"), "(GMT+05:30)");
    EXPECT_EQ(named("Tokyo"), "(GMT+09:00)");
    EXPECT_EQ(named("St Johns"), "(GMT-03:30)");
    EXPECT_EQ(named("Abidjan"), "(GMT)");
    EXPECT_EQ(offsets.count(0), 1u);
}

TEST(TimeZoneFile, WrittenNamesReadBack) {
    testsupport::TempDir dir;
    const std::string path = (dir / "TIMEZONE.DAT").string();
    // 9000 seconds are 150 minutes, so the prefix reads "(GMT-02:30) " and the 200 letters make
    // the name longer than its field.
    const std::string longName = ZoneDisplayName(-9000, std::string(200, 'x'));
    ASSERT_TRUE(WriteTimeZoneFile(path, {ZoneDisplayName(19800, "Kolkata"), ZoneDisplayName(0, "Accra"), longName}));
    const VTimeZoneList list = LoadTimeZoneFile(path);
    ASSERT_EQ(list.status, VTimeZoneList::Status::Ok);
    // The names come back sorted by character code, where ")" comes before "+" and "+" before "-".
    // The long name keeps 97 characters, as the writer reserves the last byte for the zero.
    EXPECT_EQ(list.names, (std::vector<std::string>{"(GMT) Accra", "(GMT+05:30) Kolkata", longName.substr(0, 97)}));
    EXPECT_EQ(ZoneNameOffset(list.names[2]), -900000);
    // The folder does not exist, so the write has to report failure.
    EXPECT_FALSE(WriteTimeZoneFile((dir / "no" / "such" / "TIMEZONE.DAT").string(), {"(GMT) Accra"}));
}

TEST(TimeZoneFile, OffsetsFromDisplayNames) {
    struct Case {
        const char* name;
        int32_t hundredths;
    } cases[] = {
        {"(GMT) Universal Time Coordinated", 0},
        {"(GMT+05:30) Chennai", 1980000},
        {"(GMT-03:30) Newfoundland", -1260000},
        {"(GMT+01:00) Amsterdam, Berlin", 360000},
        {"(GMT+9) Tokyo", 3240000},
        {"(GMT-05:00) Eastern Time (US & Canada)", -1800000},
        {"(GMT) Casablanca, Monrovia-2", 0},
        {"no offset at all", 0},
    };
    // Only a sign inside the brackets counts: the "-2" after "Monrovia" leaves the offset at 0.
    // Minutes are optional, so "+9" gives 9 * 360000 = 3240000.
    for (const Case& c : cases)
        EXPECT_EQ(ZoneNameOffset(c.name), c.hundredths) << c.name;
}

// Gives each test its own ini file in a temporary folder, along with the zones of the test file.
// Load and Save each build a new config manager on that file, so a test can change the text
// between calls.
class TimeOptions : public ::testing::Test {
protected:
    void SetUp() override { zones = LoadTimeZoneFile(ZoneFile("TIMEZONE.DAT")).names; }
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // next Load; an earlier file is replaced.
    void Write(const std::string& text) { std::ofstream(ini) << text; }
    VTimeOptions Load() {
        VConfigManagerProfile config("TIME", ini.c_str());
        return VTimeOptions::Load(config, zones);
    }
    void Save(const VTimeOptions& o) {
        VConfigManagerProfile config("TIME", ini.c_str());
        // A failed assertion here leaves only this helper; the calling test carries on and is
        // marked as failed.
        ASSERT_TRUE(o.Save(config, zones));
    }
    // Reads one key straight from the file, so the saved text is checked without going through
    // VTimeOptions::Load.
    std::string Get(const std::string& key) { return sCrudiniGet(ini, "TIME", key); }

    // Must be declared before ini, whose initializer uses it.
    testsupport::TempDir dir;
    std::string ini = (dir / "TRELVUN.INI").string();
    std::vector<std::string> zones;
};

TEST_F(TimeOptions, WhatASectionShows) {
    struct Case {
        const char* ini;
        int format;
        VZoneKind kind;
        const char* zone;
        const char* offset;
        bool daylight;
    } cases[] = {
        {"", 1, VZoneKind::Standard, "(GMT+05:30) Chennai, Kolkata, Mumbai, New Delhi", "+0.0", false},
        {"[TIME]\nTIMEFORMAT=LOCALTIME\nTIMEZONE=53,-3.50\n", 2, VZoneKind::User, "", "-3.50", false},
        {"[TIME]\nTIMEFORMAT=localtime\nTIMEZONE=1,1.00\nDAYLIGHT=1\n", 1, VZoneKind::Standard,
         "(GMT+01:00) Amsterdam, Berlin, Bern, Rome, Stockholm, Vienna", "1.00", true},
        {"[TIME]\nTIMEFORMAT=GPSTIME\nTIMEZONE=60,4\n", 0, VZoneKind::Standard,
         "(GMT+05:30) Chennai, Kolkata, Mumbai, New Delhi", "+0.0", false},
        {"[TIME]\nTIMEZONE=4\n", 1, VZoneKind::Standard, "(GMT-03:30) Newfoundland", "+0.0", false},
        // The name holds, wherever the zone has moved to in the list.
        {"[TIME]\nTIMEZONE=0,-3.50\nZONENAME=(GMT-03:30) Newfoundland\n", 1, VZoneKind::Standard,
         "(GMT-03:30) Newfoundland", "-3.50", false},
        {"[TIME]\nTIMEZONE=2,5.50\nZONEKIND=USER\n", 1, VZoneKind::User,
         "(GMT+05:30) Chennai, Kolkata, Mumbai, New Delhi", "5.50", false},
    };
    // An index outside 0 to 53, such as 60, discards the whole TIMEZONE value, so its offset 4 is
    // lost too and the defaults apply. Index 53 names no zone, which leaves zoneName empty. Format
    // keys are matched by exact case, so "localtime" reads as UTC. With ZONEKIND=USER the zone at
    // the index is still loaded and kept beside the user's offset.
    for (const Case& c : cases) {
        Write(c.ini);
        const VTimeOptions o = Load();
        EXPECT_EQ(o.format, c.format) << c.ini;
        EXPECT_EQ(o.kind, c.kind) << c.ini;
        EXPECT_EQ(o.zoneName, c.zone) << c.ini;
        EXPECT_EQ(o.userOffset, c.offset) << c.ini;
        EXPECT_EQ(o.daylight, c.daylight) << c.ini;
    }
}

TEST_F(TimeOptions, AStandardZoneSavesItsOwnHoursWithoutTheDaylightHour) {
    VTimeOptions o;
    o.format = 2;
    o.zoneName = "(GMT+05:30) Chennai, Kolkata, Mumbai, New Delhi";
    o.daylight = true;
    // Asked for with daylight, the offset is 1980000 + 360000; the saved hours below must stay at
    // 5.50, with the extra hour recorded only in DAYLIGHT.
    EXPECT_EQ(o.OffsetHundredths(true), 1980000 + kHundredthsPerHour);
    Save(o);
    // The zone is third in the sorted list, hence index 2, and 1980000 / 360000 gives 5.50.
    EXPECT_EQ(Get("TIMEZONE"), "2,5.50");
    EXPECT_EQ(Get("DAYLIGHT"), "1");
    EXPECT_EQ(Get("ZONEKIND"), "STANDARD");
    EXPECT_EQ(Get("ZONENAME"), o.zoneName);
    EXPECT_EQ(Get("TIMEFORMAT"), "LOCALTIME");
}

TEST_F(TimeOptions, AUserOffsetSurvivesGpsTimeAndNeverTakesTheDaylightHour) {
    Write("[TIME]\nTIMEFORMAT=LOCALTIME\nTIMEZONE=53,-3.50\nDAYLIGHT=1\n");
    VTimeOptions o = Load();
    ASSERT_EQ(o.kind, VZoneKind::User);
    // DAYLIGHT=1 is loaded, but -3.5 hours stay -210 minutes, or -1260000 hundredths, even when
    // the daylight hour is asked for.
    EXPECT_EQ(o.OffsetHundredths(true), -1260000);
    o.format = 0;  // GPS time: the zone choice stays as it was
    Save(o);
    EXPECT_EQ(Get("TIMEZONE"), "53,-3.50");
    EXPECT_EQ(Get("ZONEKIND"), "USER");
    EXPECT_EQ(Get("TIMEFORMAT"), "GPSTIME");
    const VTimeOptions again = Load();
    EXPECT_EQ(again.kind, VZoneKind::User);
    EXPECT_EQ(again.userOffset, "-3.50");
    VConfigManagerProfile config("TIME", ini.c_str());
    // The answer rests on the zone kind alone, so it stays true although the stored format is now
    // GPS time.
    EXPECT_TRUE(bTimeZoneIsUser(config));
}

TEST_F(TimeOptions, UserOffsetsRoundToWholeMinutesAndAreBounded) {
    VTimeOptions o;
    o.kind = VZoneKind::User;
    struct Case {
        const char* text;
        int32_t hundredths;
    } cases[] = {{"+5.5", 1980000}, {"-3.5", -1260000}, {"0.01", 60 * 100}, {"x", 0}, {"  2", 720000}};
    // The text "0.01" is 0.6 of a minute and rounds up to one minute, 6000 hundredths. Text
    // without a number counts as 0, and leading blanks are skipped.
    for (const Case& c : cases) {
        o.userOffset = c.text;
        EXPECT_EQ(o.OffsetHundredths(false), c.hundredths) << c.text;
    }
    EXPECT_EQ(sUserOffsetError("-12.0"), "");
    EXPECT_EQ(sUserOffsetError("+5.5"), "");
    // Unlike the offset calculation, the check refuses text that is only partly a number, such as
    // "5h"; the limits themselves are allowed, as "-12.0" shows above.
    for (const char* bad : {"12.5", "", "abc", "5h"})
        EXPECT_EQ(sUserOffsetError(bad), "Input value is not between -12.0 and 12.0") << bad;
}

TEST_F(TimeOptions, ChoosingAZoneWhenNoneIsPrefersUniversalTime) {
    VTimeOptions o;
    o.ChooseZoneIfNone(zones);
    EXPECT_EQ(o.zoneName, "(GMT) Universal Time Coordinated");
    std::vector<std::string> other{"(GMT+01:00) Rome"};
    VTimeOptions p;
    p.ChooseZoneIfNone(other);
    EXPECT_EQ(p.zoneName, "(GMT+01:00) Rome");
}

TEST_F(TimeOptions, WithoutZonesOnlyAUserOffsetIsLeft) {
    // Index 1 would normally select a standard zone, but with no list to pick from the kind must
    // turn to User while the stored hours are kept.
    zones.clear();
    Write("[TIME]\nTIMEFORMAT=LOCALTIME\nTIMEZONE=1,2.00\n");
    const VTimeOptions o = Load();
    EXPECT_EQ(o.kind, VZoneKind::User);
    EXPECT_EQ(o.userOffset, "2.00");
}

}  // namespace
