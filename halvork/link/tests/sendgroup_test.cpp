/*
 * Checks the command lines ISReceiver makes from a group and how it sends them. GroupCommands
 * builds the lines without needing a connection, and SendGroup passes them to the receiver, so the
 * tests compare both with stored transcripts and with lists written out here. The rest covers
 * failure: texts refused before a byte goes out, and lines that the receiver refuses or leaves
 * unanswered.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "halvork/link/tests/groups.h"
#include "halvork/link/tests/linkfixture.h"
#include "testsupport/realdata.h"

namespace halvork {
namespace {

using testing::SimLink;

// A transcript of the project's fixtures; empty, with the reason as a test
// failure, when it cannot be read.
std::string Golden(const char* name) {
    const std::filesystem::path root = testsupport::testdataRoot();
    if (root.empty()) {
        ADD_FAILURE() << "ORBELLE_TESTDATA is not set: run the tests through ctest, or set it to the "
                         "project's testdata folder";
        return {};
    }
    // Binary mode keeps the \r\n line ends as they are, since the comparison is byte for byte.
    std::ifstream in(root / "halvork" / name, std::ios::binary);
    if (!in) {
        ADD_FAILURE() << "cannot read the transcript " << (root / "halvork" / name);
        return {};
    }
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string all;
    for (const std::string& l : lines)
        all += l;
    return all;
}

TEST(HalvorkSendGroup, TheBytesSentMatchTheHandWrittenTranscripts) {
    const std::pair<const char*, ISGroup> cases[] = {{"base-group.txt", testing::BaseGroup()},
                                                     {"rover-group.txt", testing::RoverGroup()}};
    for (const auto& [file, group] : cases) {
        SCOPED_TRACE(file);
        const std::string golden = Golden(file);
        ASSERT_FALSE(golden.empty());
        SimLink link(38400);
        ISReceiver rx(link.waits);
        ASSERT_TRUE(rx.ConnectSerial(link.Port()));
        // Heard also holds what the search and the version query sent, so only the bytes after
        // this mark belong to the group.
        const size_t before = link.sim->Heard().size();
        // The lines begin by deleting POWERUP, which a fresh receiver does not hold and refuses to
        // delete. The send has to succeed all the same.
        ASSERT_TRUE(rx.SendGroup(group));
        EXPECT_EQ(link.sim->Heard().substr(before), golden);
        EXPECT_EQ(Joined(*rx.GroupCommands(group)), golden);
    }
}

TEST(HalvorkSendGroup, EachPartSendsOnlyWhatItsSwitchesAskFor) {
    // GroupCommands needs no open port, so this helper never connects.
    auto lines = [](const ISGroup& g) {
        SimLink link(9600);
        ISReceiver rx(link.waits);
        return *rx.GroupCommands(g);
    };
    ISGroup bare;
    bare.SetName(u"Bare");
    bare.CorrectionPorts[0].CorrType = 2;  // the base is off: no corrections ports
    bare.RoverPorts[1].CorrType = 2;       // not a rover: no rover ports
    // The three lines that remain when nothing is switched on: delete the old group, add a new
    // one, set the elevation cutoff.
    EXPECT_EQ(lines(bare), (std::vector<std::string>{"group del POWERUP\r\n", "group add POWERUP\r\n",
                                                      "groupecutoff set POWERUP 0\r\n"}));

    ISGroup rover = testing::RoverGroup();
    rover.File.Enabled = false;
    rover.RoverPorts[0].Logs = {Log{27, kOnTime, kLogCom1, 1}};  // inbound: its logs are not sent
    rover.RoverPorts[1].RoverPortUsage = kRoverNotUsed;
    // Port 1, now marked as not used, must add no line. A fresh copy of it, placed in port 2 and
    // set to log output, must add its log and nothing else.
    rover.RoverPorts[2] = testing::RoverGroup().RoverPorts[1];
    rover.RoverPorts[2].RoverPortUsage = kRoverLogOutput;
    rover.RoverPorts[2].RecFormat = u"CMR";  // output: no interface mode
    EXPECT_EQ(Joined(lines(rover)), "group del POWERUP\r\ngroup add POWERUP\r\ngroupecutoff set POWERUP 15\r\n"
                                    "groupcom set POWERUP COM1 19200 N 8 1 N\r\n"
                                    "groupinterfacemode set POWERUP COM1 RTCA VAVUZOD off\r\n"
                                    "grouplog add POWERUP COM2 gpgga ONTIME 1.0\r\n");

    // AvgMin is in minutes but is sent in hours: 30 gives 0.500000 and 3 gives 0.050000. A fixed
    // position replaces the averaging line, and both spellings, "cmr+" and "CMRPLUS", are sent as
    // CMR.
    struct Base {
        const char16_t* format;
        bool fixed;
        double minutes;
        const char* lines;
    } bases[] = {
        {u"cmr+", false, 30, "groupposave set POWERUP 0.500000\r\ngroupdgpstxid set POWERUP CMR 7\r\n"},
        {u"RTCA", false, 3, "groupposave set POWERUP 0.050000\r\ngroupdgpstxid set POWERUP RTCA 7\r\n"},
        {u"CMRPLUS", true, 0,
         "groupfixpos set POWERUP 0.000000000 0.000000000 0.000000000\r\ngroupdgpstxid set POWERUP CMR 7\r\n"},
    };
    for (const Base& b : bases) {
        ISGroup g;
        g.SetName(u"B");
        g.RtkBase.Enabled = true;
        g.RtkBase.FixedPos = b.fixed;
        g.RtkBase.AvgMin = b.minutes;
        g.RtkBase.Format = b.format;
        g.RtkBase.Id = u"7";
        const std::vector<std::string> all = lines(g);
        // Delete, add and cutoff come first, so the two lines of the base are at index 3 and 4.
        ASSERT_EQ(all.size(), 5u);
        EXPECT_EQ(all[3] + all[4], b.lines);
    }
}

TEST(HalvorkSendGroup, TextsThatWouldBreakTheCommandsAreRefusedBeforeAnythingIsSent) {
    struct Case {
        const char* what;
        void (*spoil)(ISGroup&);
    } cases[] = {
        {"a double quote in the antenna number", [](ISGroup& g) { g.File.AntSN = u"SN\" 1"; }},
        {"a line end in the point name", [](ISGroup& g) { g.File.PtName = u"P\r\nfreset"; }},
        {"a station id outside the 8-bit set", [](ISGroup& g) { g.RtkBase.Id = u"\u4e00"; }},
        {"a control character in a rover format",
         [](ISGroup& g) {
             // The base fixture has to become a rover first, because rover ports yield no lines
             // for another group type and the bad format would go unnoticed.
             g.GroupType = kGroupRtkRover;
             g.RoverPorts[0] = testing::RoverGroup().RoverPorts[0];
             g.RoverPorts[0].RecFormat = u"RTCA\t";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ISGroup g = testing::BaseGroup();
        c.spoil(g);
        SimLink link(9600);
        ISReceiver rx(link.waits);
        EXPECT_FALSE(rx.GroupCommands(g));
        // Connected before the send, so that the refusal can only come from the text and not from
        // a missing link.
        ASSERT_TRUE(rx.ConnectSerial(link.Port()));
        const size_t before = link.sim->Heard().size();
        EXPECT_FALSE(rx.SendGroup(g));
        EXPECT_EQ(link.sim->Heard().size(), before);
    }
}

TEST(HalvorkSendGroup, ARefusedOrUnansweredLineFailsTheSend) {
    {
        SimLink link(9600);
        ISReceiver rx(link.waits);
        EXPECT_FALSE(rx.SendGroup(testing::BaseGroup()));  // not connected
        ASSERT_TRUE(rx.ConnectSerial(link.Port()));
        ISGroup unnamed = testing::BaseGroup();
        // A group without a name is refused even on a working link.
        unnamed.SetName(nullptr);
        EXPECT_FALSE(rx.SendGroup(unnamed));
        link.sim->FailNext("grouplog add POWERUP COM1", 3);
        EXPECT_FALSE(rx.SendGroup(testing::BaseGroup()));
        // The refused line is the last one the receiver got: the send stops there and does not go
        // on with the rest of the group.
        EXPECT_EQ(link.sim->Commands().back(), "grouplog add POWERUP COM1 rtcaref ONTIME 10.0");
    }
    SimLink link(9600);
    ISReceiver rx(link.waits);
    ASSERT_TRUE(rx.ConnectSerial(link.Port()));
    // The receiver goes quiet part of the way through the group, so here a missing answer, not a
    // refusal, must fail the send.
    link.sim->FallSilentAfter(3);
    EXPECT_FALSE(rx.SendGroup(testing::RoverGroup()));
}

}  // namespace
}  // namespace halvork
