/*
 * Checks both directions of a configuration's text form without a receiver or a session.
 * ConfigurationCommands turns a ScheduleInformationBlock into command lines, and ParseGroupRecord
 * fills such a block from a receiver's group record. The command cases compare whole lists, so the
 * order of the lines and their number formats are fixed along with their content. Both directions
 * lean on the dialect's log table, as a log index means nothing without its dialect.
 */
#include "win/apps/dunmoth/quintabe/session/groupwire.h"

#include <gtest/gtest.h>

#include "win/apps/dunmoth/quintabe/dialect.h"
#include "win/apps/dunmoth/quintabe/session/tests/transferfixture.h"

namespace {

using Strings = std::vector<std::string>;
using sessiontest::Log;

// A static set-up with a fixed position and nothing else. The site status is left unset, so blocks
// built from it send only the mode and position lines.
ScheduleInformationBlock FixedAt(const char* name) {
    ScheduleInformationBlock b;
    SetFieldText(b.name, name);
    b.site.autoLogSite = 1;
    b.position.positionStatus = 1;
    b.position.latitude = -33.5;
    b.position.longitude = 18.25;
    b.position.height = 100;
    return b;
}

TEST(GroupCommands, Cases) {
    ScheduleInformationBlock withSite = FixedAt("Base");
    // This status lets the site lines out (cut-off, satellite limit, antenna height and model).
    // The blocks that leave it unset send none of them.
    withSite.site.siteStatus = 1;
    withSite.site.eCutoff = 10;
    withSite.site.minSats = 4;
    withSite.site.antennaHeight = 1.5;
    SetFieldText(withSite.site.antennaModel, "ANT1");  // no antenna number: no "asn"
    // Trigger 0 is written as "onchanged 0.0", while trigger 2 writes the period alone, here
    // "5.000000" with no word before it. Ports 3 and 1 become FILE and COM1.
    withSite.logs = {Log(QuintabeDialect::Plain, "PRTKB", 0, 0, 3), Log(QuintabeDialect::Plain, "RTCM1", 2, 5, 1)};

    ScheduleInformationBlock averaged = FixedAt("Rover");
    averaged.site.autoLogSite = 0;
    // Status 2 sends the averaging time and the two limits, "0.500000,2.000000,3.000000", in place
    // of the coordinates FixedAt filled in.
    averaged.position.positionStatus = 2;
    averaged.position.time = 0.5;
    averaged.position.horizontal = 2;
    averaged.position.vertical = 3;
    // RTCM3 needs the interface mode "rtcm" and RTCM1004 needs "rtcmv3". RTKPOSB goes to FILE and
    // gets no interface line.
    averaged.logs = {Log(QuintabeDialect::IS, "RTCM3", 1, 1, 2), Log(QuintabeDialect::IS, "RTCM1004", 1, 1, 1),
                     Log(QuintabeDialect::IS, "RTKPOSB", 0, 0, 3)};

    // The name to send is kept apart from the block, since it may differ from the block's own:
    // withSite is named Base but goes out as 1Base in each of its lines.
    struct Case {
        const char* name;
        ScheduleInformationBlock block;
        std::string sent;
        bool is;
        Strings commands;
    };
    const std::vector<Case> cases = {
        {"the RTCM_1819 name gets two more zeros", FixedAt("RTCM_1819"), "RTCM_1819", false,
         {"group add RTCM_1819 mode static",
          "group add RTCM_1819 pos fix -33.500000,18.250000,100.000000,0,0"}},
        {"another name does not", FixedAt("Base"), "Base", false,
         {"group add Base mode static", "group add Base pos fix -33.500000,18.250000,100.000000"}},
        {"site, logs and the name as sent", withSite, "1Base", false,
         {"group add 1Base PRTKB onchanged 0.0 FILE", "group add 1Base RTCM1 5.000000 COM1",
          "group add 1Base ecutoff 10", "group add 1Base satlimit 4", "group add 1Base aheight 1.500000",
          "group add 1Base atype ANT1", "group add 1Base mode static",
          "group add 1Base pos fix -33.500000,18.250000,100.000000"}},
        {"IS: interfaces before their logs, averaged position", averaged, "Rover", true,
         {"groupinterfacemode set Rover com2 none rtcm on", "grouplog add Rover COM2 RTCM3 ontime 1.000000",
          "groupinterfacemode set Rover com1 none rtcmv3 on", "grouplog add Rover COM1 RTCM1004 ontime 1.000000",
          "grouplog add Rover FILE RTKPOSB onchanged 0.0", "groupmode set Rover kinematic",
          "groupposave set Rover 0.500000,2.000000,3.000000"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Strings out;
        ASSERT_TRUE(wire::ConfigurationCommands(c.block, c.sent, c.is, &out));
        EXPECT_EQ(out, c.commands);
    }
    // The index comes from the IS table but plain commands are asked for. One log without a plain
    // name fails the whole configuration.
    ScheduleInformationBlock unknown = FixedAt("X");
    unknown.logs = {Log(QuintabeDialect::IS, "RTCM1006", 1, 1, 1)};  // index 15: not a plain log
    Strings out;
    EXPECT_FALSE(wire::ConfigurationCommands(unknown, "X", false, &out));
}

TEST(GroupRecords, PlainRecord) {
    ScheduleInformationBlock b;
    // name, -, number, model, height, cut-off, sats, flags, -, word, 3 reals, -, site, 4 x -, logs
    ASSERT_TRUE(wire::ParseGroupRecord(
        "Rover,0,,,0.0000,0,0,6,0,7,0.5,2,3,0,,0,0,0,0,rtcm1,ONTIME,1.00,2,0,PRTKB,ONCHANGED,0.00,3,0", false, &b));
    // The flags field is 6, which is 4 for an averaged position plus 2 for kinematic. The IS
    // record below has 1, a fixed position.
    EXPECT_EQ(b.position.positionStatus, 2);
    EXPECT_EQ(b.site.autoLogSite, 0);  // bit 2: kinematic
    EXPECT_DOUBLE_EQ(b.position.time, 0.5);
    EXPECT_DOUBLE_EQ(b.position.vertical, 3);
    EXPECT_EQ(b.position.reserved[0], 7);
    EXPECT_EQ(b.site.siteStatus, 0);  // nothing of the site given
    ASSERT_EQ(b.logs.size(), 2u);
    // The record says "rtcm1" in small letters, so log names are matched without regard to case.
    EXPECT_EQ(b.logs[0].logIndex, FindLogIndex(QuintabeDialect::Plain, "RTCM1"));
    EXPECT_EQ(b.logs[0].port, 2);
    EXPECT_EQ(b.logs[1].trigger, 0);
    EXPECT_EQ(b.logs[1].port, 3);

    EXPECT_FALSE(wire::ParseGroupRecord("X,0,,,0,0,0,0,0,0,0,0,0,0,,0,0,0,0,NOSUCH,ONTIME,1,1,0", false, &b));
    // The block still held two logs from the record before; a refused record must not leave them
    // behind.
    EXPECT_TRUE(b.logs.empty());
    EXPECT_FALSE(wire::ParseGroupRecord("X,0,,,0,0,0,0,0,0,0,0,0,0,,0,0,0,0,RTCM1,SOMETIMES,1,1,0", false, &b));
    // Control characters of the receiver's texts never reach a command line.
    ASSERT_TRUE(wire::ParseGroupRecord("X,0,1\n2,A\rB,0,0,0,0,0,0,0,0,0,0,Hill\ntop", false, &b));
    // Control characters are dropped, not turned into spaces: "1\n2" becomes "12". This record
    // also ends after the site name, which is allowed and means no logs.
    EXPECT_EQ(FieldText(b.site.antennaNumber), "12");
    EXPECT_EQ(FieldText(b.site.antennaModel), "AB");
    EXPECT_EQ(FieldText(b.site.siteName), "Hilltop");
}

// The IS record differs in layout: no extra word before the three reals, a log count (2) ahead of
// the logs, eight fields per log instead of five, and a "*" tail after the last field.
TEST(GroupRecords, IsRecord) {
    ScheduleInformationBlock b;
    ASSERT_TRUE(wire::ParseGroupRecord("\"Base\",0,\"\",ANT1,1.5,10,4,1,0,-33.5,18.25,100,0,Hilltop,0,0,0,0,0,0,0,2,"
                                       "RTCM3,ONTIME,1.00,COM2,0,0,0,0,RTKPOSB,ONCHANGED,0.00,FILE,0,0,0,0*1a2b3c4d",
                                       true, &b));
    // The field is a pair of quotes, which must read as empty text and not as two characters.
    EXPECT_EQ(FieldText(b.site.antennaNumber), "");
    EXPECT_EQ(FieldText(b.site.antennaModel), "ANT1");
    EXPECT_EQ(FieldText(b.site.siteName), "Hilltop");
    EXPECT_EQ(b.site.siteStatus, 1);
    EXPECT_EQ(b.site.autoLogSite, 1);
    EXPECT_EQ(b.position.positionStatus, 1);
    EXPECT_DOUBLE_EQ(b.position.latitude, -33.5);
    ASSERT_EQ(b.logs.size(), 2u);
    // IS records give the port as a word, so COM2 has to be turned into 2.
    EXPECT_EQ(b.logs[0].port, 2);
    EXPECT_EQ(b.logs[1].logIndex, FindLogIndex(QuintabeDialect::IS, "RTKPOSB"));
}

}  // namespace
