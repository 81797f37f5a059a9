// The OEM4 log header in both forms, and its status and idle-time monitors.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "classlib/log/oem4hdr/noem4hdr.h"
#include "classlib/log/oem4hdr/tests/oem4testlog.h"

namespace {

using namespace oem4test;

// Severities in reporting order, for tests where two diagnostics share a text and differ in
// severity alone.
std::vector<int> severities(const nDataMsg& msg)
{
    std::vector<int> out;
    for (const nDataMsg::Node* n = msg.First(); n; n = n->next)
        out.push_back(n->severity);
    return out;
}

// Everything between "#" and "*": ascii adds those, the checksum and the line end. The sequence
// number is 7 and the idle time 80.0; rest holds week, seconds, status word, reserved field and
// software version. The part after ";" is the body.
std::string asciiHeader(const std::string& port, const std::string& timeStatus,
                        const std::string& rest = "1562,515220.000,00000000,0000,4807")
{
    return "BESTPOSA," + port + ",7,80.0," + timeStatus + "," + rest + ";SOL_COMPUTED";
}

TEST(NOem4Hdr, BinaryHeaderFields)
{
    Header h;
    // The default type with its top bit set, which must come out as responseFlag 1.
    h.type = 0x82;
    h.port = 0x47;
    h.sequence = 9;
    // 161 half percents, expected as 80.5.
    h.idleHalfPercent = 161;
    h.week = 1562;
    h.milliseconds = 515221500;
    h.reserved = 0x1234;
    h.software = 4807;
    const Bytes log = binary(h, Bytes(72, 0));

    NOem4Hdr hdr;
    nDataMsg msg;
    // The return value is the index of the first body byte, 28 for a binary log.
    EXPECT_EQ(hdr.Decode(msg, log.data()), 28);
    EXPECT_EQ(hdr.GetStatus(), N_DECODED);
    EXPECT_EQ(hdr.responseFlag, 1);
    EXPECT_EQ(hdr.portCode, 0x47);
    EXPECT_EQ(hdr.messageLength, 72);
    EXPECT_EQ(hdr.sequenceNumber, 9u);
    EXPECT_DOUBLE_EQ(hdr.idleTime, 80.5);
    EXPECT_EQ(hdr.timeStatus, kTsFineSteering);
    EXPECT_EQ(hdr.current.GetGPSWeek(), 1562);
    EXPECT_DOUBLE_EQ(hdr.current.GetGPSSecondsOfWeek(), 515221.5);
    EXPECT_EQ(hdr.reserved, 0x1234u);
    EXPECT_EQ(hdr.softwareVersion, 4807u);
    EXPECT_EQ(msg.Count(), 0);
}

TEST(NOem4Hdr, AsciiHeaderFieldsAndBodyIndex)
{
    const Bytes log = ascii(asciiHeader("COM2_15", "FINESTEERING",
                                        "1562,515221.500,00000000,1234,4807"));
    NOem4Hdr hdr;
    nDataMsg msg;
    const int body = hdr.Decode(msg, log.data());
    // Stops the test on failure, because the next line uses body as an offset into the log.
    ASSERT_GT(body, 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(log.data()) + body, 12), "SOL_COMPUTED");
    EXPECT_EQ(hdr.GetStatus(), N_DECODED);
    // COM2 is 64, and the suffix 15 is added to it.
    EXPECT_EQ(hdr.portCode, 79);
    EXPECT_EQ(hdr.sequenceNumber, 7u);
    EXPECT_DOUBLE_EQ(hdr.idleTime, 80.0);
    EXPECT_EQ(hdr.timeStatus, kTsFineSteering);
    EXPECT_EQ(hdr.current.GetGPSWeek(), 1562);
    EXPECT_DOUBLE_EQ(hdr.current.GetGPSSecondsOfWeek(), 515221.5);
    EXPECT_EQ(hdr.reserved, 0x1234u);
    EXPECT_EQ(hdr.softwareVersion, 4807u);
}

TEST(NOem4Hdr, TimeStatusDecodesTheSameInBothForms)
{
    struct Row {
        const char* keyword;
        unsigned binary;
        int code;
    };
    // The two user rows cross: binary 60 decodes to 40 and binary 40 to 60, and each keyword must
    // give the same code as its binary number. The other rows keep the binary number as the code.
    const Row rows[] = {
        {"UNKNOWN", 20, 20},          {"USER", 60, 40},          {"USERADJUSTING", 40, 60},
        {"COARSEADJUSTING", 80, 80},  {"COARSE", 100, 100},      {"COARSESTEERING", 120, 120},
        {"FREEWHEELING", 130, 130},   {"FINEADJUSTING", 140, 140}, {"FINE", 160, 160},
        {"FINESTEERING", 180, 180},   {"SATTIME", 200, 200},
    };
    for (const Row& r : rows) {
        Header h;
        h.timeStatus = r.binary;
        NOem4Hdr fromBinary, fromAscii;
        nDataMsg msg;
        fromBinary.Decode(msg, binary(h, {}).data());
        fromAscii.Decode(msg, ascii(asciiHeader("COM1", r.keyword)).data());
        EXPECT_EQ(fromBinary.timeStatus, r.code) << r.keyword;
        EXPECT_EQ(fromAscii.timeStatus, r.code) << r.keyword;
        // Holds because the defaults of both builders name the same instant: week 1562 with
        // 515220000 ms, or 515220.000 s.
        EXPECT_EQ(fromAscii.current, fromBinary.current) << r.keyword;
    }
}

TEST(NOem4Hdr, UnknownTimeStatusOrPortIsReportedAndKeepsTheValue)
{
    Header h;
    // 50 is not one of the known numbers. The decode still runs to the end and returns 28, so the
    // status and the message are what reveal the bad field.
    h.timeStatus = 50;
    NOem4Hdr hdr;
    nDataMsg msg;
    EXPECT_EQ(hdr.Decode(msg, binary(h, {}).data()), 28);
    EXPECT_EQ(hdr.GetStatus(), N_INVALID_FIELD);
    EXPECT_EQ(hdr.timeStatus, kTsUnknown);
    EXPECT_EQ(texts(msg), std::vector<std::string>{
                              "field 1 Header: TimeStatus has an invalid GPS Time Status"});

    // msg is not cleared here, yet afterwards it holds the port message alone: each Decode starts
    // its diagnostics afresh.
    EXPECT_GT(hdr.Decode(msg, ascii(asciiHeader("ALLPORTS", "COARSE")).data()), 0);
    EXPECT_EQ(hdr.GetStatus(), N_INVALID_FIELD);
    // 192 is the default port 0xC0 of the binary log before; a name that is not known leaves the
    // code as it was. The fields after it are still read, as the time status shows.
    EXPECT_EQ(hdr.portCode, 192);
    EXPECT_EQ(hdr.timeStatus, kTsCoarse);
    EXPECT_EQ(texts(msg),
              std::vector<std::string>{"field 1 Header: Port has an invalid port name"});
}

TEST(NOem4Hdr, PortNames)
{
    // A numbered suffix is added to the port's base, so COM1_3 is 32 + 3 = 35. The _ALL names have
    // small codes of their own, and a name without a code gives -1, the empty one included.
    const std::pair<const char*, int> cases[] = {
        {"NO_PORTS", 0},  {"COM1_ALL", 1},  {"THISPORT_ALL", 6}, {"ALL_PORTS", 8},
        {"COM1", 32},     {"COM1_3", 35},   {"COM2_15", 79},     {"COM3", 96},
        {"USB_2", 130},   {"THISPORT", 192}, {"THISPORT_1", 193}, {"ALLPORTS", -1},
        {"", -1},         {"COM4", -1},
    };
    for (const auto& [name, code] : cases)
        EXPECT_EQ(NOem4Hdr::PortFromName(name), code) << name;
}

TEST(NOem4Hdr, SecondsOfAWholeWeekLeaveTheTime)
{
    NOem4Hdr hdr;
    nDataMsg msg;
    Header h;
    // A valid log first, so that there is a time to be kept.
    hdr.Decode(msg, binary(h, {}).data());
    const nTime before = hdr.current;

    // 604800 seconds is exactly 7 days, the first value past the end of a week.
    h.milliseconds = 604800000;
    EXPECT_EQ(hdr.Decode(msg, binary(h, {}).data()), 28);
    EXPECT_EQ(hdr.GetStatus(), N_INVALID_FIELD);
    EXPECT_EQ(texts(msg),
              std::vector<std::string>{"field 1 Header: time has an invalid week seconds"});
    EXPECT_EQ(hdr.current, before);
}

TEST(NOem4Hdr, ShortAsciiHeaderAndDamagedLinesStayInsideDecode)
{
    NOem4Hdr hdr;
    nDataMsg msg;
    // Six fields and no ";". The return value is 0, but the fields that were there have been
    // stored, as port and time status show.
    EXPECT_EQ(hdr.Decode(msg, ascii("BESTPOSA,COM1,7,80.0,FINE,1562").data()), 0);
    EXPECT_EQ(hdr.GetStatus(), N_NOT_ENOUGH_FIELDS);
    EXPECT_EQ(hdr.portCode, 32);
    EXPECT_EQ(hdr.timeStatus, kTsFine);

    // Nine header fields before the ";": the body does not fill the tenth.
    Header h;
    // Gives the header a software version, so that the check after the short log can tell a kept
    // value from one taken out of the body.
    hdr.Decode(msg, binary(h, {}).data());
    EXPECT_EQ(hdr.Decode(msg, ascii("BESTPOSA,COM2,7,80.0,FINE,1234,1.0,00000000,0000;SOL_COMPUTED,"
                                    "WAAS,1,2,3,4,WGS84")
                                  .data()),
              0);
    EXPECT_EQ(hdr.GetStatus(), N_NOT_ENOUGH_FIELDS);
    EXPECT_EQ(hdr.portCode, 64);
    // The week and seconds stood before the ";" and are taken, while the missing tenth field keeps
    // the binary log's 4807.
    EXPECT_EQ(hdr.current.GetGPSWeek(), 1234);
    EXPECT_EQ(hdr.softwareVersion, 4807u);

    // The first line lacks a message name but has all ten fields, so it must still decode. The
    // others are runs of separators, bare line ends and an empty string, which have to return
    // without throwing.
    const char* damaged[] = {"#,COM1,0,80,FINE,1562,1.0,0,0,1;x*00000000\r\n", "#\n", "#*\r\n",
                             "#;;;;;;;;;;;;*\r\n", "#,,,,,,,,,,,,,,,,,,,\r\n", ""};
    for (const char* line : damaged) {
        EXPECT_NO_THROW(hdr.Decode(msg, reinterpret_cast<const unsigned char*>(line))) << line;
    }
    // Decoded once more after the others, so its port is known to come from this line.
    EXPECT_GT(hdr.Decode(msg, reinterpret_cast<const unsigned char*>(damaged[0])), 0);
    EXPECT_EQ(hdr.portCode, 32);
}

// A header cut after each of its fields takes the fields it has and keeps
// the earlier log's values for the rest; the seconds come only with the week.
TEST(NOem4Hdr, AsciiHeaderCutAfterEachFieldKeepsTheValuesBeyondTheCut)
{
    // Each value differs from the one the first log sets, so every check shows which log the value
    // came from.
    const std::vector<std::string> fields = {"BESTPOSA", "COM2_3",   "9",    "12.5", "COARSE",
                                             "1600",     "100.000", "00000004", "0001", "5000"};
    // Runs up to and including the full size; that last round is the one whole header, and cut 0
    // leaves nothing between "#" and ";".
    for (size_t cut = 0; cut <= fields.size(); ++cut) {
        NOem4Hdr hdr;
        nDataMsg msg;
        ASSERT_GT(hdr.Decode(msg, ascii(asciiHeader("COM1", "FINE")).data()), 0);
        std::string text;
        for (size_t i = 0; i < cut; ++i)
            text += (i > 0 ? "," : "") + fields[i];
        const int body = hdr.Decode(msg, ascii(text + ";SOL_COMPUTED").data());
        const bool whole = cut == fields.size();
        EXPECT_EQ(body > 0, whole) << cut;
        EXPECT_EQ(hdr.GetStatus(), whole ? N_DECODED : N_NOT_ENOUGH_FIELDS) << cut;
        // The field at index i is present once cut exceeds i; the port is at index 1, hence cut >
        // 1.
        EXPECT_EQ(hdr.portCode, cut > 1 ? 67 : 32) << cut;
        EXPECT_EQ(hdr.sequenceNumber, cut > 2 ? 9u : 7u) << cut;
        EXPECT_DOUBLE_EQ(hdr.idleTime, cut > 3 ? 12.5 : 80.0) << cut;
        EXPECT_EQ(hdr.timeStatus, cut > 4 ? kTsCoarse : kTsFine) << cut;
        // The week is at index 5, but the time changes only when the seconds at index 6 are there
        // too: cut 6 still gives 1562.
        EXPECT_EQ(hdr.current.GetGPSWeek(), cut > 6 ? 1600 : 1562) << cut;
        EXPECT_EQ(hdr.GetStatusWord(), cut > 7 ? 4u : 0u) << cut;
        EXPECT_EQ(hdr.reserved, cut > 8 ? 1u : 0u) << cut;
        EXPECT_EQ(hdr.softwareVersion, whole ? 5000u : 4807u) << cut;
    }
}

TEST(NOem4Hdr, ClockModelReporterChangesAtTheFirstFineSteeringLog)
{
    NOem4Hdr hdr;
    nDataMsg msg;
    Header h;
    // Bit 22 is the one behind the clock model texts.
    h.receiverStatus = 1u << 22;
    h.timeStatus = 180;
    hdr.Decode(msg, binary(h, {}).data());
    EXPECT_EQ(texts(msg), std::vector<std::string>{
                              "field 1 Header: receiver status indicates clock model invalid"});
    EXPECT_EQ(severities(msg), std::vector<int>{1});

    // Clearing the bit brings up the "valid" text, after which a further change counts as a loss.
    h.receiverStatus = 0;
    hdr.Decode(msg, binary(h, {}).data());
    EXPECT_EQ(texts(msg), std::vector<std::string>{
                              "field 1 Header: receiver status indicates clock model valid"});
    h.receiverStatus = 1u << 22;
    hdr.Decode(msg, binary(h, {}).data());
    EXPECT_EQ(texts(msg), std::vector<std::string>{
                              "field 1 Header: receiver status indicates clock model invalid"});
    // The text equals that of the first log; only the severity, 3 instead of 1, tells a model that
    // was lost from one not yet valid.
    EXPECT_EQ(severities(msg), std::vector<int>{3});
}

TEST(NOem4Hdr, IdleTimeMonitor)
{
    // Idle time as the header byte holds it, and the messages that one log must produce.
    struct Step {
        unsigned halfPercent;
        std::vector<std::string> said;
    };
    const std::string low5 = "Header: CPU Idle Time is 5% or less";
    const std::string low10 = "Header: CPU Idle Time is 10% or less";
    const std::string up5 = "Header: CPU Idle Time is greater than 5%";
    const std::string up10 = "Header: CPU Idle Time is greater than 10%";
    // 8 half percents is 4 %, under both limits, yet a log reports one limit at a time: the first
    // log says 5 %, the second 10 % and the third nothing. At 24, or 12 %, the limits are left in
    // the same order.
    const Step steps[] = {{8, {low5}}, {8, {low10}}, {8, {}}, {24, {up5}}, {24, {up10}}, {24, {}}};
    // Declared outside the loop, because the monitor's state lives in the header between logs.
    NOem4Hdr hdr;
    Header h;
    for (const Step& s : steps) {
        nDataMsg msg;
        h.idleHalfPercent = s.halfPercent;
        hdr.Decode(msg, binary(h, {}).data());
        EXPECT_EQ(texts(msg), s.said);
        EXPECT_EQ(hdr.GetStatus(), N_DECODED);
    }
    // Each log adds a sample, whether or not it caused a message.
    EXPECT_EQ(hdr.idleStatistics.Count(), 6);
    EXPECT_DOUBLE_EQ(hdr.idleStatistics.Minimum(), 4.0);
    EXPECT_DOUBLE_EQ(hdr.idleStatistics.Maximum(), 12.0);
}

TEST(NStat, AddTellsFirstNewMaximumAndNewMinimum)
{
    nStat s;
    EXPECT_EQ(s.Add(5), nStat::kFirst);
    EXPECT_EQ(s.Add(7), nStat::kNewMaximum);
    EXPECT_EQ(s.Add(3), nStat::kNewMinimum);
    EXPECT_EQ(s.Add(4), nStat::kOrdinary);
    // 5 + 7 + 3 + 4 = 19, and the squares 25 + 49 + 9 + 16 = 99.
    EXPECT_DOUBLE_EQ(s.Sum(), 19);
    EXPECT_DOUBLE_EQ(s.SumOfSquares(), 99);
    s.Reset();
    // After Reset the next sample counts as the first again, so 10 replaces the old minimum of 3.
    EXPECT_EQ(s.Add(10), nStat::kFirst);
    EXPECT_DOUBLE_EQ(s.Minimum(), 10);
    // Without bins there is nothing above or below.
    EXPECT_EQ(s.BinCount(), 0);
    EXPECT_EQ(s.Above(), -1);
    EXPECT_EQ(s.Below(), -1);
}

TEST(NStat, HistogramCountsEdgesByTheirSideAndCopiesDeeply)
{
    // Bins of 5 from 0 to 20; samples on every edge and outside.
    const double samples[] = {-1, 0, 2.5, 5, 10, 19.9, 20, 25};
    // With the lower edge included, 0 and 2.5 share the first bin while 20 and 25 are above. With
    // the upper edge included, 0 joins -1 below, 5 moves into the first bin, 10 into the second,
    // and 20 joins 19.9 in the last, which leaves the third empty. Either way the counts add up to
    // all eight samples.
    const struct {
        bool inclusiveUpper;
        int bins[4], above, below;
    } cases[] = {
        {false, {2, 1, 1, 1}, 2, 1},  // [0,5) [5,10) [10,15) [15,20)
        {true, {2, 1, 0, 2}, 1, 2},   // (0,5] (5,10] (10,15] (15,20]
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.inclusiveUpper);
        nStat s(0, 5, 4, c.inclusiveUpper);
        for (double x : samples)
            s.Add(x);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(s.Bin(i), c.bins[i]) << i;
        EXPECT_EQ(s.Above(), c.above);
        EXPECT_EQ(s.Below(), c.below);

        // Starts without bins, so the assignment has to bring over the layout as well as the
        // counts.
        nStat copy;
        copy = s;
        // Clears the source, which would show in the copy if the two shared an array.
        s.Reset();
        EXPECT_EQ(s.Bin(0), 0);
        EXPECT_EQ(s.Above(), 0);
        EXPECT_EQ(copy.Bin(0), c.bins[0]);
        // Samples outside the bins count here too.
        EXPECT_EQ(copy.Count(), 8);
        EXPECT_DOUBLE_EQ(copy.Maximum(), 25);
    }
}

}  // namespace
