// Receiving a schedule against simulated receivers.
#include <algorithm>
#include <fstream>

#include "win/apps/dunmoth/quintabe/schedfile.h"
#include "win/apps/dunmoth/quintabe/session/tests/transferfixture.h"

namespace sessiontest {
namespace {

namespace fs = std::filesystem;
using simrx::Dialect;
using Strings = std::vector<std::string>;

// An independent reading of the file layout: the count text, then per
// session its name and the fields the download fills.
struct ReadBack {
    std::string count;
    Strings names;
    std::vector<int32_t> starts, stops;
    std::vector<std::string> days;
};
// Skips a 128-byte header, reads the count as decimal digits and takes the sessions straight after
// it. Each has 198 fixed bytes and then 142 bytes per log, so one with a single log spans 340
// bytes.
ReadBack ReadLayout(const std::string& bytes) {
    ReadBack r;
    size_t at = 128;
    while (at < bytes.size() && bytes[at] >= '0' && bytes[at] <= '9')
        r.count += bytes[at++];
    // Reads four bytes with the lowest first, starting from the highest: 00 F2 2B 00 gives
    // 0x002BF200, or 2880000. The cast to unsigned char keeps bytes above 127 from being
    // sign-extended.
    auto i32 = [&](size_t o) {
        uint32_t v = 0;
        for (int k = 3; k >= 0; --k)
            v = (v << 8) | static_cast<unsigned char>(bytes[o + static_cast<size_t>(k)]);
        return static_cast<int32_t>(v);
    };
    // The size check stops the loop when the file ends before a full fixed part, even if the count
    // promises more sessions.
    for (int s = 0; s < std::stoi(r.count) && at + 198 <= bytes.size(); ++s) {
        r.names.emplace_back(bytes.c_str() + at);
        r.starts.push_back(i32(at + 169));
        r.stops.push_back(i32(at + 175));
        std::string d;
        // One byte per weekday in the order "dmtwrfs". Unset days become dashes, so a session on
        // "ms" reads "-m----s".
        for (int k = 0; k < 7; ++k)
            d += bytes[at + 179 + static_cast<size_t>(k)] ? "dmtwrfs"[k] : '-';
        r.days.push_back(d);
        // The number of logs, at offset 186, decides where the next session starts.
        at += 198 + 142 * static_cast<size_t>(i32(at + 186));
    }
    return r;
}

TEST_P(ScheduleTransfer, ScheduleComesBackAsTheGoldenFile) {
    simrx::SimGroup base = Group("2STATIC");
    base.logs.push_back({"RTCM1", "ONTIME", 1, 2});
    base.cutoff = 15;
    sim_->AddGroup(base);
    simrx::SimGroup other = Group("Rover");
    other.kinematic = true;
    other.positionStatus = 2;
    // For an averaged position the first value is the averaging time, not a latitude.
    other.position[0] = 0.5;
    sim_->AddGroup(other);
    sim_->AddSession({"2STATIC", "dmtwrfs0800", "1000"});
    sim_->AddSession({"Rover", "ms2200", "0200"});
    Connect();
    ASSERT_TRUE(session_->DownloadSchedule(false)) << Dump();
    const std::string saved = (local_ / "Schedule.sch").string();
    EXPECT_EQ(sink_.status.back(), "Saved schedule as:  \"" + saved + "\"");
    const std::string bytes = os::ReadWholeFile(saved).value_or("");
    EXPECT_EQ(bytes, Golden(GetParam() == Dialect::IS ? "download-is.sch" : "download-plain.sch"));
    ReadBack r = ReadLayout(bytes);
    EXPECT_EQ(r.count, "2");
    // 2STATIC loses its digit in the file. The name follows the count with no separator, so "2"
    // and "2STATIC" would be read as a count of 22.
    EXPECT_EQ(r.names, (Strings{"STATIC", "Rover"}));
    // Times are hundredths of a second since midnight: 08:00 is 8 * 3600 * 100 = 2880000, and
    // 22:00 is 7920000.
    EXPECT_EQ(r.starts, (std::vector<int32_t>{2880000, 7920000}));
    // The second stop, 02:00 or 720000, lies before its start, as the session runs past midnight.
    EXPECT_EQ(r.stops, (std::vector<int32_t>{3600000, 720000}));
    EXPECT_EQ(r.days, (Strings{"dmtwrfs", "-m----s"}));
    EXPECT_TRUE(store_->HasGroup("2STATIC"));
    EXPECT_EQ(sink_.waitDepth, 0);

    // Sent back unchanged, the receiver holds the same schedule.
    sim_->AddGroup(Group("powerup"));
    ASSERT_TRUE(session_->UploadSchedule(saved)) << Dump();
    // The schedule is the same but for the first name, which was sent as the file holds it,
    // without the digit.
    EXPECT_EQ(sim_->Schedule(), (std::vector<simrx::SimSession>{{"STATIC", "dmtwrfs0800", "1000"},
                                                                {"Rover", "ms2200", "0200"}}));
}

TEST_P(ScheduleTransfer, ExistingScheduleFileIsKeptWhenTheUserCancels) {
    sim_->AddGroup(Group("Static"));
    sim_->AddSession({"Static", "m0800", "0900"});
    const fs::path saved = local_ / "Schedule.sch";
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // download looks for the file.
    std::ofstream(saved) << "mine";
    Connect();
    sink_.fileExists = FileExistsAnswer::Cancel;
    // Cancelling counts as a proper end, so the result is true and only the status line tells the
    // difference.
    EXPECT_TRUE(session_->DownloadSchedule(false));
    EXPECT_EQ(sink_.status.back(), "Schedule receive cancelled by the user");
    EXPECT_EQ(os::ReadWholeFile(saved).value_or(""), "mine");
    EXPECT_EQ(sink_.fileExistsAsked, Strings{saved.string()});
}

TEST_P(ScheduleTransfer, SameNamedLocalConfigurationIsKeptWhenTheUserSaysNo) {
    Keep(Configuration(D(), "Static", 2.25));
    simrx::SimGroup remote = Group("Static");
    // The height 9 against the local 2.25 shows which of the two set-ups ends up in the store and
    // in the file.
    remote.antennaHeight = 9;
    sim_->AddGroup(remote);
    sim_->AddSession({"Static", "m0800", "0900"});
    Connect();
    sink_.answers = {SinkAnswer::No};
    ASSERT_TRUE(session_->DownloadSchedule(false)) << Dump();
    EXPECT_DOUBLE_EQ(store_->ReadSiteInfo("Static").antennaHeight, 2.25);
    const ScheduleFileContents file = ReadScheduleFile(local_ / "Schedule.sch");
    ASSERT_TRUE(file.valid) << file.error;
    ASSERT_EQ(file.sessions.size(), 1u);
    // The file must carry the set-up the user kept, not the receiver's.
    EXPECT_DOUBLE_EQ(file.sessions[0].site.antennaHeight, 2.25);
    // Index 1 is "m" in the "dmtwrfs" order.
    EXPECT_EQ(file.sessions[0].weekdays[1], 1);
}

// Built on SessionTest and not on the parameterized fixture, so it runs once, in the plain
// dialect, and sets its own local folder.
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
    const ScheduleFileContents file = ReadScheduleFile(local.path() / "Schedule.sch");
    // The file must be complete for the sessions that were kept; a count of 36 over 35 sessions
    // would not do.
    EXPECT_TRUE(file.valid) << file.error;
    EXPECT_EQ(file.sessions.size(), 35u);
}

INSTANTIATE_TEST_SUITE_P(BothDialects, ScheduleTransfer, ::testing::Values(Dialect::Plain, Dialect::IS),
                         [](const auto& info) { return info.param == Dialect::IS ? "Is" : "Plain"; });

}  // namespace
}  // namespace sessiontest
