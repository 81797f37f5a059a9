// Sending a schedule against simulated receivers.
#include <algorithm>
#include <fstream>

#include "win/apps/dunmoth/quintabe/schedfile.h"
#include "win/apps/dunmoth/quintabe/session/tests/transferfixture.h"

namespace sessiontest {
namespace {

namespace fs = std::filesystem;
using simrx::Dialect;
using Strings = std::vector<std::string>;


// Eleven different names need eleven configurations, one over the limit. The refusal must come
// before the receiver's own schedule is touched.
TEST_P(ScheduleTransfer, EleventhConfigurationIsRefusedBeforeAnythingIsCleared) {
    std::vector<ScheduleInformationBlock> sessions;
    // The sessions run from 0800-0830 to 1800-1830 and do not overlap, so the number of
    // configurations is what gets the file refused.
    for (int i = 0; i < 11; ++i)
        sessions.push_back(Session(Configuration(D(), "Cfg" + std::to_string(i)), "m", 800 + i * 100, 830 + i * 100));
    const std::string path = WriteSchedule(sessions);
    // This session stands for the user's existing schedule and must still be there after the
    // refusal.
    sim_->AddSession({"powerup", "d0100", "0200"});
    sim_->AddGroup(Group("powerup"));
    Connect();
    const size_t before = sim_->Commands().size();
    EXPECT_FALSE(session_->UploadSchedule(path));
    EXPECT_EQ(sim_->Commands().size(), before);
    EXPECT_EQ(sim_->Schedule().size(), 1u);
}

// The two set-ups share a name but differ in antenna height, so the second needs a name of its
// own. A "1" in front makes ten characters, and the last is cut to stay within nine: "1ABCDEFGH".
TEST_P(ScheduleTransfer, RepeatedLongNameStaysWithinNineCharacters) {
    const std::string path = WriteSchedule({Session(Configuration(D(), "ABCDEFGHI"), "m", 800, 900),
                                            Session(Configuration(D(), "ABCDEFGHI", 3.0), "t", 800, 900)});
    Connect();
    EXPECT_TRUE(session_->UploadSchedule(path)) << Dump();
    EXPECT_EQ(sim_->Schedule(), (std::vector<simrx::SimSession>{{"ABCDEFGHI", "m0800", "0900"},
                                                                {"1ABCDEFGH", "t0800", "0900"}}));
    EXPECT_TRUE(sim_->ScheduleEnabled());
}

// Sessions 1 and 3 share a set-up; 2 has the same name with another site.
std::vector<ScheduleInformationBlock> ThreeSessions(QuintabeDialect d) {
    // The second session's height of 2.0 makes it a set-up of its own, so three sessions need only
    // two configurations, Static and 1Static.
    return {Session(Configuration(d, "Static"), "mtwrf", 800, 1000), Session(Configuration(d, "Static", 2.0), "ds", 900, 930),
            Session(Configuration(d, "Static"), "w", 1300, 1345)};
}

TEST_P(ScheduleTransfer, ScheduleUploadTranscriptIsTheGoldenOne) {
    const std::string path = WriteSchedule(ThreeSessions(D()));
    sim_->AddGroup(Group("Old"));
    Connect();
    // Taken after Connect, so the commands of the connection itself stay out of the transcript.
    const size_t before = sim_->Commands().size();
    ASSERT_TRUE(session_->UploadSchedule(path)) << Dump();
    std::string transcript;
    // The heard lines come without their ends, which are put back here to match the golden text
    // byte for byte.
    for (const std::string& c : HeardSince(before))
        transcript += c + "\r\n";
    const char* golden = GetParam() == Dialect::IS ? "upload-is.txt" : "upload-plain.txt";
    EXPECT_EQ(transcript, Golden(golden));
    // The third session refers to Static again instead of getting a third group.
    EXPECT_EQ(sim_->Schedule(), (std::vector<simrx::SimSession>{{"Static", "mtwrf0800", "1000"},
                                                                {"1Static", "ds0900", "0930"},
                                                                {"Static", "w1300", "1345"}}));
    EXPECT_TRUE(sim_->ScheduleEnabled());
    // Old is gone: the upload clears the receiver's groups before it sends its own.
    EXPECT_EQ(sink_.TreeTexts(), (Strings{"Schedule.sch", "Configurations", "Static", "1Static"}));
}

TEST_P(ScheduleTransfer, MidwayFailureSaysWhatTheReceiverHolds) {
    const std::string path = WriteSchedule(ThreeSessions(D()));
    Connect();
    // The refused command sets the second configuration's height. By then Static is complete and
    // 1Static exists only in part.
    sim_->FailNext(GetParam() == Dialect::IS ? "groupantheight set 1Static" : "group add 1Static aheight", 3);
    EXPECT_FALSE(session_->UploadSchedule(path));
    ASSERT_FALSE(sink_.messages.empty());
    EXPECT_EQ(sink_.messages.back(),
              "Unable to set configuration on Receiver.\n\nThe receiver's schedule has been cleared; it now holds "
              "1 of 2 configurations and 0 of 3 schedule entries.");
    EXPECT_TRUE(sim_->Schedule().empty());
    // A schedule that was not fully sent must not be left running.
    EXPECT_FALSE(sim_->ScheduleEnabled());
    // 1Static is listed because the receiver has the group, although the message counts only the
    // one that was sent completely.
    EXPECT_EQ(sink_.TreeTexts(), (Strings{"Configurations", "Static", "1Static"}));
}

TEST_P(ScheduleTransfer, RefusedScheduleFiles) {
    Connect();
    struct Case {
        int type;
        size_t sessions;
        const char* message;
    };
    const bool is = GetParam() == Dialect::IS;
    // The type codes depend on the dialect under test, and so does the format named in the
    // message. The last two cases have type 0 and are refused for their session count instead.
    const std::vector<Case> cases = {
        {is ? 4 : 2, 1,
         is ? "The selected schedule file is in ZEZ3-AV format\nTransfer aborted"
            : "The selected schedule file is in Corvale Q format\nTransfer aborted"},
        {is ? 1 : 7, 1,
         is ? "The selected schedule file is in Corvale format\nTransfer aborted"
            : "The selected schedule file is in Tavarin 62 format\nTransfer aborted"},
        {0, 0, "Schedule file is empty."},
        {0, 36, "Schedule file is corrupt. Could not continue."},  // a file that claims 36
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        std::vector<ScheduleInformationBlock> sessions;
        // At most one real session is written. For the last case ClaimCount then raises the stored
        // count to 36, so the file is far shorter than it claims.
        for (size_t i = 0; i < std::min<size_t>(c.sessions, 1); ++i)
            sessions.push_back(Session(Configuration(D(), "Static"), "m", 800, 900));
        const std::string path = WriteSchedule(sessions, c.type);
        if (c.sessions > 1)
            ClaimCount(path, c.sessions);
        const size_t before = sim_->Commands().size();
        EXPECT_FALSE(session_->UploadSchedule(path));
        EXPECT_EQ(sink_.messages.back(), c.message);
        // Each refusal comes from reading the file alone, before a command reaches the receiver.
        EXPECT_EQ(sim_->Commands().size(), before);
    }
    // A file that does not exist gives the same message as a damaged one.
    EXPECT_FALSE(session_->UploadSchedule((root_ / "missing.sch").string()));
    EXPECT_EQ(sink_.messages.back(), "Schedule file is corrupt. Could not continue.");
}

INSTANTIATE_TEST_SUITE_P(BothDialects, ScheduleTransfer, ::testing::Values(Dialect::Plain, Dialect::IS),
                         [](const auto& info) { return info.param == Dialect::IS ? "Is" : "Plain"; });

}  // namespace
}  // namespace sessiontest
