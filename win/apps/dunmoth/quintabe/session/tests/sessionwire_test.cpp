/*
 * Checks the text helpers for both command dialects with literal strings, so no port, clock or
 * simulator is needed. It covers building a port command, judging a probe's reply, and taking
 * records and fields out of answers. In the helpers that take a flag, true selects the IS form.
 */
#include "win/apps/dunmoth/quintabe/session/sessionwire.h"

#include <gtest/gtest.h>

#include "win/apps/dunmoth/quintabe/session/receiversession.h"

namespace {

TEST(SessionWire, PortCommandsOfBothDialects) {
    ReceiverSerialSettings s;
    // Ports count from zero, so 1 is written as COM2; parity 2 becomes the letter E.
    s.externalPort = 1;
    s.parity = 2;
    s.dataBits = 7;
    s.stopBits = 2;
    EXPECT_EQ(wire::PortCommand(false, s, 19200), "COM2 19200, E, 7, 2, CTS, OFF");
    // IS puts COM in front and separates with blanks where Plain uses commas.
    EXPECT_EQ(wire::PortCommand(true, s, 38400), "COM COM2 38400 E 7 2 CTS OFF");
}

TEST(SessionWire, ProbeReplies) {
    const std::string command = "COM1 9600, N, 8, 1, CTS, OFF";
    struct Case {
        bool is;
        std::string reply;
        bool answered;
    };
    // For Plain one right letter in its place is enough: 'C' first, 'o' second or 'm' third, so a
    // damaged reply still counts. An exact echo would pass that test and is therefore excluded. IS
    // wants CR LF and "<OK" at the very start, in either case.
    for (const Case& c : std::vector<Case>{
             {false, "Com1 9600,N,8,1,CTS,OFF\r\n", true},
             {false, "C", true},
             {false, "xo", true},
             {false, "xym", true},
             {false, "\r\nCOM1", false},  // C, o, m all one place late
             {false, command + "\r\n", false},  // our own command echoed
             {false, "", false},
             {true, "\r\n<OK\r\n", true},
             {true, "\r\n<ok", true},
             {true, "<OK\r\n", false},
             {true, "\r\n<ERROR:Invalid", false},
         }) {
        SCOPED_TRACE(c.reply);
        EXPECT_EQ(wire::ProbeAnswered(c.is, c.reply, command), c.answered);
    }
}

TEST(SessionWire, FieldsTokensAndQuotedNames) {
    EXPECT_EQ(wire::Field("$SCHA,1,Static,d0800,1000", 2), "Static");
    // Fields count from zero, and one past the end gives an empty string.
    EXPECT_EQ(wire::Field("$SCHA,1", 2), "");
    // The second argument is a set of separators, not one two-character separator.
    EXPECT_EQ(wire::SplitTokens("$GRPA,Static 3", ", "), (std::vector<std::string>{"$GRPA", "Static", "3"}));
    EXPECT_EQ(wire::QuotedAfterSemicolon("#GROUPDEFA,COM1,0;\"RTK_Base\",0"), "RTK_Base");
    // A name without quotes is not accepted as a name.
    EXPECT_EQ(wire::QuotedAfterSemicolon("#GROUPDEFA,COM1,0;RTK_Base"), "");
}

TEST(SessionWire, FailureReplies) {
    EXPECT_TRUE(wire::IsFailureReply("\r\n<ERROR:Invalid Command"));
    EXPECT_TRUE(wire::IsFailureReply("$MSGA,3001,CMDFAIL,0004,exists"));
    // The failure counts even behind a record that reports OK, so the whole reply has to be
    // searched.
    EXPECT_TRUE(wire::IsFailureReply("$MSGA,0000,OK\r\n$MSGA,3001,CMDFAIL,0003,x"));
    EXPECT_FALSE(wire::IsFailureReply("$MSGA,0000,OK"));
    EXPECT_FALSE(wire::IsFailureReply("\r\n<OK"));
}

TEST(SessionWire, ScheduleRecords) {
    wire::ScheduleRecord r;
    ASSERT_TRUE(wire::ParsePlainScheduleRecord("$SCHA,2,2STATIC,dmtwrfs0800,1000,0", &r));
    EXPECT_EQ(r.number, 2);
    EXPECT_EQ(r.group, "2STATIC");
    EXPECT_EQ(r.start, "dmtwrfs0800");
    EXPECT_EQ(r.stop, "1000");
    // IS fields come in quotes, which must be gone from the parsed values.
    ASSERT_TRUE(wire::ParseIsScheduleRecord("#SCHDEFA,COM1,0;3,\"Base\",\"ms1200\",\"1300\"", &r));
    EXPECT_EQ(r.number, 3);
    EXPECT_EQ(r.group, "Base");
    EXPECT_EQ(r.stop, "1300");
    // Number 0 with empty fields is not an entry.
    EXPECT_FALSE(wire::ParseIsScheduleRecord("#SCHDEFA,COM1,0;0,\"\",\"\",\"\"", &r));
    EXPECT_FALSE(wire::ParsePlainScheduleRecord("$SCHA,x,Static,d0800,1000", &r));
    EXPECT_FALSE(wire::ParsePlainScheduleRecord("$SCHA,1,Sta\ntic,d0800,1000", &r));  // not a name to keep
    // A record runs from one lead character to just before the next, so the first is "#A,1;x".
    const std::string reply = "#A,1;x#B,2;y";
    auto records = wire::Records(reply, '#');
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[1], "#B,2;y");
}

}  // namespace
