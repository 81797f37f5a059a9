// Schedule transfer against simulated receivers.
#include <algorithm>
#include <fstream>

#include "win/apps/dunmoth/quintabe/schedfile.h"
#include "win/apps/dunmoth/quintabe/session/tests/transferfixture.h"

namespace sessiontest {
namespace {

namespace fs = std::filesystem;
using simrx::Dialect;
using Strings = std::vector<std::string>;

// The suite runs each test once per dialect. A test prepares the simulated receiver or writes a
// schedule file, connects, transfers, and then compares what the receiver holds with what the sink
// recorded.
class ScheduleTransfer : public TransferTest {
protected:
    // Type 0 stands for the dialect under test: 2 for IS and 1 for Plain. The path is fixed, so a
    // second call in one test replaces the file of the first.
    std::string WriteSchedule(const std::vector<ScheduleInformationBlock>& sessions, int type = 0) {
        std::string path = (root_ / "up.sch").string();
        std::string error;
        // EXPECT rather than ASSERT, since a fatal assertion can't be used in a function that
        // returns a value.
        EXPECT_TRUE(WriteScheduleFile(path, type ? type : (GetParam() == Dialect::IS ? 2 : 1), sessions, &error))
            << error;
        return path;
    }
    // Rewrites the count text after the header as `count`.
    static void ClaimCount(const std::string& path, size_t count) {
        // The file must already hold its 128 header bytes. An unreadable one gives an empty
        // string, and the replace below then throws out_of_range.
        std::string bytes = os::ReadWholeFile(path).value_or("");
        size_t end = 128;
        // The digits run straight into the first session's name, so that name must not begin with
        // a digit or it would be taken for part of the count.
        while (end < bytes.size() && bytes[end] >= '0' && bytes[end] <= '9')
            ++end;
        // The text may change length: "1" becoming "36" moves the rest one byte along, while the
        // body still holds a single session.
        bytes.replace(128, end - 128, std::to_string(count));
        // The temporary stream is closed at the end of this statement, so the file is complete on
        // disk when the caller goes on.
        std::ofstream(path, std::ios::binary) << bytes;
    }
};

TEST_P(ScheduleTransfer, EleventhConfigurationIsRefusedBeforeAnythingIsCleared) {
    std::vector<ScheduleInformationBlock> sessions;
    // The eleven names differ, so no two fold into one configuration. The times run from 0800-0830
    // to 1800-1830 on the same day without overlapping, which leaves the number of configurations
    // as the ground for refusal.
    for (int i = 0; i < 11; ++i)
        sessions.push_back(Session(Configuration(D(), "Cfg" + std::to_string(i)), "m", 800 + i * 100, 830 + i * 100));
    const std::string path = WriteSchedule(sessions);
    // Something has to be on the receiver beforehand, or the closing check that one session
    // remains would prove nothing.
    sim_->AddSession({"powerup", "d0100", "0200"});
    sim_->AddGroup(Group("powerup"));
    Connect();
    // Counted after Connect, so the traffic of connecting is left out.
    const size_t before = sim_->Commands().size();
    EXPECT_FALSE(session_->UploadSchedule(path));
    // The refusal comes from the file alone: not even a query goes to the receiver.
    EXPECT_EQ(sim_->Commands().size(), before);
    EXPECT_EQ(sim_->Schedule().size(), 1u);
}

TEST_P(ScheduleTransfer, RepeatedLongNameStaysWithinNineCharacters) {
    // Equal names but antenna heights of 1.5 and 3.0, so the two can't share one group on the
    // receiver and the second needs a name of its own.
    const std::string path = WriteSchedule({Session(Configuration(D(), "ABCDEFGHI"), "m", 800, 900),
                                            Session(Configuration(D(), "ABCDEFGHI", 3.0), "t", 800, 900)});
    Connect();
    EXPECT_TRUE(session_->UploadSchedule(path)) << Dump();
    // The second name gets a "1" in front and loses its last letter: 1 + 8 characters is again
    // nine. Days and start time travel as one field, "m" and 0800 giving "m0800".
    EXPECT_EQ(sim_->Schedule(), (std::vector<simrx::SimSession>{{"ABCDEFGHI", "m0800", "0900"},
                                                                {"1ABCDEFGH", "t0800", "0900"}}));
    EXPECT_TRUE(sim_->ScheduleEnabled());
}

// Sessions 1 and 3 share a set-up; 2 has the same name with another site.
std::vector<ScheduleInformationBlock> ThreeSessions(QuintabeDialect d) {
    // The three sessions need two configurations, since the first and third both have the default
    // height of 1.5 and the second has 2.0. The "of 2" and "of 3" in the midway failure message
    // rest on this.
    return {Session(Configuration(d, "Static"), "mtwrf", 800, 1000), Session(Configuration(d, "Static", 2.0), "ds", 900, 930),
            Session(Configuration(d, "Static"), "w", 1300, 1345)};
}

TEST_P(ScheduleTransfer, ScheduleUploadTranscriptIsTheGoldenOne) {
    const std::string path = WriteSchedule(ThreeSessions(D()));
    // A group left from before gives the upload something to clear; it must be missing from the
    // tree at the end.
    sim_->AddGroup(Group("Old"));
    Connect();
    const size_t before = sim_->Commands().size();
    ASSERT_TRUE(session_->UploadSchedule(path)) << Dump();
    std::string transcript;
    // Each command gets a line end, the last one too, so the golden text must also end in CR LF.
    for (const std::string& c : HeardSince(before))
        transcript += c + "\r\n";
    const char* golden = GetParam() == Dialect::IS ? "upload-is.txt" : "upload-plain.txt";
    EXPECT_EQ(transcript, Golden(golden));
    // The third entry points back to "Static" instead of causing a third group, and the second
    // follows its configuration to the new name "1Static".
    EXPECT_EQ(sim_->Schedule(), (std::vector<simrx::SimSession>{{"Static", "mtwrf0800", "1000"},
                                                                {"1Static", "ds0900", "0930"},
                                                                {"Static", "w1300", "1345"}}));
    EXPECT_TRUE(sim_->ScheduleEnabled());
    EXPECT_EQ(sink_.TreeTexts(), (Strings{"Schedule.sch", "Configurations", "Static", "1Static"}));
}

TEST_P(ScheduleTransfer, MidwayFailureSaysWhatTheReceiverHolds) {
    const std::string path = WriteSchedule(ThreeSessions(D()));
    Connect();
    // The command names the second configuration, so "Static" has gone through before the failure
    // strikes. That gives the "1 of 2" below.
    sim_->FailNext(GetParam() == Dialect::IS ? "groupantheight set 1Static" : "group add 1Static aheight", 3);
    EXPECT_FALSE(session_->UploadSchedule(path));
    ASSERT_FALSE(sink_.messages.empty());
    EXPECT_EQ(sink_.messages.back(),
              "Unable to set configuration on Receiver.\n\nThe receiver's schedule has been cleared; it now holds "
              "1 of 2 configurations and 0 of 3 schedule entries.");
    // The old schedule is gone and no new entry was sent, so scheduling has to stay off.
    EXPECT_TRUE(sim_->Schedule().empty());
    EXPECT_FALSE(sim_->ScheduleEnabled());
    // "1Static" is listed although the message doesn't count it as held: the group exists on the
    // receiver but is incomplete. With no entries there is no "Schedule.sch" line.
    EXPECT_EQ(sink_.TreeTexts(), (Strings{"Configurations", "Static", "1Static"}));
}

TEST_P(ScheduleTransfer, RefusedScheduleFiles) {
    Connect();
    struct Case {
        int type;
        // Above 1 this is a claim and not a real number: one session is written and the count text
        // is then changed.
        size_t sessions;
        const char* message;
    };
    const bool is = GetParam() == Dialect::IS;
    // Types 1 and 2 are the ones WriteSchedule picks for Plain and IS, so the first Plain case and
    // the second IS case hand a receiver the other dialect's file. Type 0 in the last two makes
    // the type right, leaving the count as the fault.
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
        // Gives no session for 0 and one for both 1 and 36.
        for (size_t i = 0; i < std::min<size_t>(c.sessions, 1); ++i)
            sessions.push_back(Session(Configuration(D(), "Static"), "m", 800, 900));
        const std::string path = WriteSchedule(sessions, c.type);
        if (c.sessions > 1)
            ClaimCount(path, c.sessions);
        // Taken anew for each case, so every refusal is shown to send nothing by itself.
        const size_t before = sim_->Commands().size();
        EXPECT_FALSE(session_->UploadSchedule(path));
        EXPECT_EQ(sink_.messages.back(), c.message);
        EXPECT_EQ(sim_->Commands().size(), before);
    }
    // A file that can't be opened gets the same message as one with an impossible count.
    EXPECT_FALSE(session_->UploadSchedule((root_ / "missing.sch").string()));
    EXPECT_EQ(sink_.messages.back(), "Schedule file is corrupt. Could not continue.");
}

// An independent reading of the file layout: the count text, then per
// session its name and the fields the download fills.
struct ReadBack {
    std::string count;
    Strings names;
    std::vector<int32_t> starts, stops;
    // Seven characters per session in the order "dmtwrfs", with '-' for a day that is off.
    std::vector<std::string> days;
};
// Reads the bytes without the production reader, so an error made alike in writing and reading
// still shows. Sessions follow the count text directly; each has 198 fixed bytes and then a number
// of 142-byte records.
ReadBack ReadLayout(const std::string& bytes) {
    ReadBack r;
    size_t at = 128;
    while (at < bytes.size() && bytes[at] >= '0' && bytes[at] <= '9')
        r.count += bytes[at++];
    // Puts the value together from the low byte up, since offsets such as 169 are not aligned. The
    // bytes 00 F2 2B 00 give 0x002BF200, which is 2880000. The cast to unsigned char keeps bytes
    // above 0x7F from being sign-extended.
    auto i32 = [&](size_t o) {
        uint32_t v = 0;
        for (int k = 3; k >= 0; --k)
            v = (v << 8) | static_cast<unsigned char>(bytes[o + static_cast<size_t>(k)]);
        return static_cast<int32_t>(v);
    };
    // The loop stops early when fewer than 198 bytes are left. With no count text at all, stoi
    // throws and the test fails there.
    for (int s = 0; s < std::stoi(r.count) && at + 198 <= bytes.size(); ++s) {
        // Takes the characters up to the first zero byte, so the name field must be terminated.
        r.names.emplace_back(bytes.c_str() + at);
        r.starts.push_back(i32(at + 169));
        r.stops.push_back(i32(at + 175));
        std::string d;
        for (int k = 0; k < 7; ++k)
            d += bytes[at + 179 + static_cast<size_t>(k)] ? "dmtwrfs"[k] : '-';
        r.days.push_back(d);
        // The number at offset 186 tells how many 142-byte records follow. With two of them the
        // next session starts 198 + 284 = 482 bytes on.
        at += 198 + 142 * static_cast<size_t>(i32(at + 186));
    }
    return r;
}

TEST_P(ScheduleTransfer, ScheduleComesBackAsTheGoldenFile) {
    // The leading digit matters: the schedule file gets the name "STATIC", while the local store
    // keeps "2STATIC".
    simrx::SimGroup base = Group("2STATIC");
    base.logs.push_back({"RTCM1", "ONTIME", 1, 2});
    base.cutoff = 15;
    sim_->AddGroup(base);
    simrx::SimGroup other = Group("Rover");
    other.kinematic = true;
    other.positionStatus = 2;
    other.position[0] = 0.5;
    sim_->AddGroup(other);
    sim_->AddSession({"2STATIC", "dmtwrfs0800", "1000"});
    sim_->AddSession({"Rover", "ms2200", "0200"});
    Connect();
    // ASSERT, because everything after this reads the saved file.
    ASSERT_TRUE(session_->DownloadSchedule(false)) << Dump();
    const std::string saved = (local_ / "Schedule.sch").string();
    EXPECT_EQ(sink_.status.back(), "Saved schedule as:  \"" + saved + "\"");
    const std::string bytes = os::ReadWholeFile(saved).value_or("");
    EXPECT_EQ(bytes, Golden(GetParam() == Dialect::IS ? "download-is.sch" : "download-plain.sch"));
    ReadBack r = ReadLayout(bytes);
    EXPECT_EQ(r.count, "2");
    EXPECT_EQ(r.names, (Strings{"STATIC", "Rover"}));
    // Times are hundredths of a second since midnight: 0800 is 8 * 360000 = 2880000 and 2200 is
    // 7920000.
    EXPECT_EQ(r.starts, (std::vector<int32_t>{2880000, 7920000}));
    // The second stop, 0200, is 720000 and so lies below its start. A session past midnight is
    // stored this way, with no day added.
    EXPECT_EQ(r.stops, (std::vector<int32_t>{3600000, 720000}));
    EXPECT_EQ(r.days, (Strings{"dmtwrfs", "-m----s"}));
    EXPECT_TRUE(store_->HasGroup("2STATIC"));
    EXPECT_EQ(sink_.waitDepth, 0);

    // Sent back unchanged, the receiver holds the same schedule.
    sim_->AddGroup(Group("powerup"));
    ASSERT_TRUE(session_->UploadSchedule(saved)) << Dump();
    // The first entry comes back as "STATIC" because the file no longer has the digit; days and
    // times are as they were.
    EXPECT_EQ(sim_->Schedule(), (std::vector<simrx::SimSession>{{"STATIC", "dmtwrfs0800", "1000"},
                                                                {"Rover", "ms2200", "0200"}}));
}

TEST_P(ScheduleTransfer, ExistingScheduleFileIsKeptWhenTheUserCancels) {
    sim_->AddGroup(Group("Static"));
    sim_->AddSession({"Static", "m0800", "0900"});
    const fs::path saved = local_ / "Schedule.sch";
    // The temporary stream closes here, so the text is on disk before the download looks for the
    // file.
    std::ofstream(saved) << "mine";
    Connect();
    sink_.fileExists = FileExistsAnswer::Cancel;
    // Cancelling is not a failure: the call returns true, and the status line alone tells the
    // difference.
    EXPECT_TRUE(session_->DownloadSchedule(false));
    EXPECT_EQ(sink_.status.back(), "Schedule receive cancelled by the user");
    EXPECT_EQ(os::ReadWholeFile(saved).value_or(""), "mine");
    // Asked exactly once, with the full path.
    EXPECT_EQ(sink_.fileExistsAsked, Strings{saved.string()});
}

TEST_P(ScheduleTransfer, SameNamedLocalConfigurationIsKeptWhenTheUserSaysNo) {
    // The local height of 2.25 and the receiver's 9 tell the later checks whose values were used.
    Keep(Configuration(D(), "Static", 2.25));
    simrx::SimGroup remote = Group("Static");
    remote.antennaHeight = 9;
    sim_->AddGroup(remote);
    sim_->AddSession({"Static", "m0800", "0900"});
    Connect();
    // One scripted No; any later question would get the sink's default Yes.
    sink_.answers = {SinkAnswer::No};
    ASSERT_TRUE(session_->DownloadSchedule(false)) << Dump();
    EXPECT_DOUBLE_EQ(store_->ReadSiteInfo("Static").antennaHeight, 2.25);
    const ScheduleFileContents file = ReadScheduleFile(local_ / "Schedule.sch");
    ASSERT_TRUE(file.valid) << file.error;
    ASSERT_EQ(file.sessions.size(), 1u);
    // The schedule file follows the kept local configuration, not the one the receiver holds under
    // that name.
    EXPECT_DOUBLE_EQ(file.sessions[0].site.antennaHeight, 2.25);
    // Index 1 is 'm' in "dmtwrfs".
    EXPECT_EQ(file.sessions[0].weekdays[1], 1);
}

// Built on SessionTest, so it runs once, for Plain, with no group store set and a temporary folder
// of its own.
TEST_F(SessionTest, ScheduleDownloadKeepsAtMostThirtyFiveSessions) {
    testsupport::TempDir local;
    Start(Dialect::Plain, 9600, 9600);
    session_->SetLocalFolder(local.path().string());
    sim_->AddGroup(Group("S"));
    for (int i = 0; i < 36; ++i)  // one more than a receiver should hold
        sim_->AddSession({"S", "m0800", "0900"});
    Connect();
    ASSERT_TRUE(session_->DownloadSchedule(false)) << Dump();
    EXPECT_TRUE(sink_.HasStatus("The receiver holds more than 35 sessions; only the first 35 were received."));
    // The shortened schedule must still be a valid file, so the written count has to agree with
    // the 35 sessions kept.
    const ScheduleFileContents file = ReadScheduleFile(local.path() / "Schedule.sch");
    EXPECT_TRUE(file.valid) << file.error;
    EXPECT_EQ(file.sessions.size(), 35u);
}

// The lambda supplies the test name suffix, which gtest wants unique and free of punctuation.
INSTANTIATE_TEST_SUITE_P(BothDialects, ScheduleTransfer, ::testing::Values(Dialect::Plain, Dialect::IS),
                         [](const auto& info) { return info.param == Dialect::IS ? "Is" : "Plain"; });

}  // namespace
}  // namespace sessiontest
