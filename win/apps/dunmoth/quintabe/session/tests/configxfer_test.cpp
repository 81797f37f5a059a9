// Configuration transfer against simulated receivers.
#include "win/apps/dunmoth/quintabe/session/tests/transferfixture.h"

namespace sessiontest {
namespace {

namespace fs = std::filesystem;
using simrx::Dialect;
using Strings = std::vector<std::string>;

// Takes a stored configuration through a full upload and then reads the simulated group field by
// field, so a command that was never sent shows up as a default value left in the group.
TEST_P(TransferTest, ConfigurationGoesOutWithLogsSiteAndPosition) {
    Keep(Configuration(D(), "Static"));
    Connect();
    session_->UploadConfiguration("Static");
    EXPECT_EQ(sink_.status.back(), "Finished transmiting configuration Static") << Dump();
    simrx::SimGroup g = SimGroupNamed("Static");
    // An ASSERT rather than an EXPECT, because the lines below index the vector and a shorter one
    // would be read past its end.
    ASSERT_EQ(g.logs.size(), 2u);
    EXPECT_EQ(g.logs[0].name, "RTCM1");
    EXPECT_EQ(g.logs[0].trigger, "ONTIME");
    // Ports use the numbering of SimLog: 2 is COM2, and the second log's 3 is FILE.
    EXPECT_EQ(g.logs[0].port, 2);
    EXPECT_EQ(g.logs[1].trigger, "ONCHANGED");
    EXPECT_EQ(g.logs[1].port, 3);
    EXPECT_EQ(g.cutoff, 10);
    EXPECT_EQ(g.minSats, 4);
    EXPECT_DOUBLE_EQ(g.antennaHeight, 1.5);
    EXPECT_EQ(g.antennaNumber, "12345");
    EXPECT_EQ(g.antennaModel, "ANT1");
    EXPECT_FALSE(g.kinematic);
    EXPECT_EQ(g.positionStatus, 1);
    EXPECT_DOUBLE_EQ(g.position[0], -33.5);
    if (GetParam() == Dialect::IS) {  // RTCM on COM2 gets its interface first
        // Exactly one entry is expected: the second log goes to FILE and must not bring an
        // interface command of its own.
        EXPECT_EQ(g.interfaces, Strings{"com2 none rtcm on"});
    }
}

// Three uploads of one name: declined by the user, then allowed, then refused because a session on
// the receiver uses the group.
TEST_P(TransferTest, ConfigurationOnTheReceiverIsReplacedOnlyWhenAllowed) {
    Keep(Configuration(D(), "Static"));
    // This group starts without logs, so an empty list below proves it was left alone and two logs
    // prove it was replaced.
    sim_->AddGroup(Group("Static"));
    Connect();
    // Only one answer is queued. The second upload finds the queue empty and goes ahead, so an
    // unqueued question counts as a yes.
    sink_.answers = {SinkAnswer::No};
    session_->UploadConfiguration("Static");
    EXPECT_TRUE(SimGroupNamed("Static").logs.empty());
    EXPECT_EQ(sink_.messages.back(),
              "The configuration Static already exists.\n Do you want to overwrite the existing configuration?");
    session_->UploadConfiguration("Static");
    EXPECT_EQ(SimGroupNamed("Static").logs.size(), 2u) << Dump();
    // Used by the receiver's schedule: refused, nothing sent.
    sim_->AddSession({"Static", "d0800", "0900"});
    // The sink keeps the messages of the earlier uploads, so the third is judged by how many it
    // adds.
    const size_t messages = sink_.messages.size();
    session_->UploadConfiguration("Static");
    ASSERT_EQ(sink_.messages.size(), messages + 2);
    EXPECT_EQ(sink_.messages.back(),
              "Cannot update this configuration because\nit is included in the current schedule.");
}

// Sends a configuration, drops the local copy and fetches it back, which checks the command writer
// and the record reader against each other.
TEST_P(TransferTest, ConfigurationComesBackIntoTheStore) {
    ScheduleInformationBlock sent = Configuration(D(), "Base");
    sent.site.autoLogSite = 0;  // kinematic
    Keep(sent);
    Connect();
    session_->UploadConfiguration("Base");
    // With the local copy gone, the values read below can only have come from the receiver.
    ASSERT_TRUE(store_->DeleteGroup("Base"));
    session_->DownloadConfiguration("Base");
    EXPECT_EQ(sink_.status.back(), "Finished receiving configuration Base") << Dump();
    EXPECT_EQ(sink_.received, Strings{"Base"});
    EXPECT_TRUE(store_->HasGroup("Base"));
    LogInfoList logs = store_->ReadLogs("Base");
    ASSERT_EQ(logs.size(), 2u);
    // Compared with the sent index rather than a fixed number, since an index belongs to one
    // dialect's log table.
    EXPECT_EQ(logs[0].logIndex, sent.logs[0].logIndex);
    EXPECT_EQ(logs[0].trigger, 1);
    EXPECT_DOUBLE_EQ(logs[0].period, 1);
    EXPECT_EQ(logs[1].port, 3);
    StaticSiteInfoBlock site = store_->ReadSiteInfo("Base");
    EXPECT_EQ(FieldText(site.antennaModel), "ANT1");
    EXPECT_EQ(site.eCutoff, 10);
    EXPECT_EQ(site.autoLogSite, 0);
    PositionInfoBlock pos = store_->ReadPositionInfo("Base");
    EXPECT_EQ(pos.positionStatus, 1);
    EXPECT_DOUBLE_EQ(pos.latitude, -33.5);
}

TEST_P(TransferTest, FailedFetchLeavesTheLocalConfiguration) {
    ScheduleInformationBlock local = Configuration(D(), "Static", 2.25);
    Keep(local);
    simrx::SimGroup bad = Group("Static");
    // A name that no log table holds makes the fetched record unreadable, although the group
    // itself exists on the receiver.
    bad.logs.push_back({"NOSUCHLOG", "ONTIME", 1, 1});
    sim_->AddGroup(bad);
    Connect();
    session_->DownloadConfiguration("Static");  // Yes to the overwrite question
    EXPECT_EQ(sink_.status.back(), "Could not download the configuration 'Static' from the Receiver.") << Dump();
    EXPECT_TRUE(store_->HasGroup("Static"));
    // The height 2.25 marks the local copy. It must survive even though the user agreed to
    // overwrite it.
    EXPECT_DOUBLE_EQ(store_->ReadSiteInfo("Static").antennaHeight, 2.25);
    EXPECT_EQ(store_->ReadLogs("Static").size(), 2u);
}

// Runs each test above once per dialect and ends the test names in Is or Plain.
INSTANTIATE_TEST_SUITE_P(BothDialects, TransferTest, ::testing::Values(Dialect::Plain, Dialect::IS),
                         [](const auto& info) { return info.param == Dialect::IS ? "Is" : "Plain"; });

}  // namespace
}  // namespace sessiontest
