// Deleting on the receiver and resetting it, against simulated receivers.
#include "win/apps/dunmoth/quintabe/session/tests/sessionfixture.h"

namespace sessiontest {
namespace {

using simrx::Dialect;
using Strings = std::vector<std::string>;

// Starts each test with four groups and two sessions. Static and powerup are in the schedule while
// RTK_Base and Spare are not, so both the deletable and the protected cases are at hand.
class Deleting : public SessionTest, public ::testing::WithParamInterface<Dialect> {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        Start(GetParam(), 9600, 9600);
        for (const char* name : {"powerup", "Static", "RTK_Base", "Spare"})
            sim_->AddGroup(Group(name));
        sim_->AddSession({"Static", "mtwrf0800", "1000"});
        sim_->AddSession({"powerup", "ds0900", "0930"});
        Connect();
    }
    // Reads the names from the simulator rather than from the session's tree, so a test can check
    // what the receiver holds apart from what the user is shown.
    Strings SimGroups() const {
        Strings names;
        for (const simrx::SimGroup& g : sim_->Groups())
            names.push_back(g.name);
        return names;
    }
};

TEST_P(Deleting, AConfigurationGoesAndTheTreeIsRelisted) {
    session_->CmDeleteOnReceiver("RTK_Base");
    EXPECT_EQ(SimGroups(), (Strings{"powerup", "Static", "Spare"}));
    // Schedule.sch stays listed because the two sessions are untouched.
    EXPECT_EQ(sink_.TreeTexts(), (Strings{"Schedule.sch", "Configurations", "powerup", "Static", "Spare"}));
    EXPECT_EQ(sink_.messages, Strings{"Are you sure you want to delete 'RTK_Base'?"});
    EXPECT_FALSE(session_->Busy());
}

TEST_P(Deleting, AConfigurationTheScheduleUsesIsRefusedWithAMessage) {
    session_->CmDeleteOnReceiver("Static");
    EXPECT_EQ(SimGroups(), (Strings{"powerup", "Static", "RTK_Base", "Spare"}));
    ASSERT_EQ(sink_.messages.size(), 2u);
    // Message 0 is the confirmation question, so the refusal is message 1.
    EXPECT_EQ(sink_.messages[1], "This configuration is being used in the current schedule.\nIt can not be deleted.");
    EXPECT_EQ(sink_.captions[1], "Configuration Delete Error");
    // Six rows: Schedule.sch, Configurations and the four groups, none of which has gone.
    EXPECT_EQ(sink_.TreeTexts().size(), 6u);  // relisted all the same
}

// Both scheduled groups lose their sessions, but only Static is deleted with them. RTK_Base and
// Spare stay because no session used them.
TEST_P(Deleting, TheScheduleTakesItsGroupsButNeverPowerup) {
    session_->CmDeleteOnReceiver("Schedule.sch");
    EXPECT_TRUE(sim_->Schedule().empty());
    EXPECT_EQ(SimGroups(), (Strings{"powerup", "RTK_Base", "Spare"}));
    // With no sessions left the tree has no Schedule.sch row.
    EXPECT_EQ(sink_.TreeTexts(), (Strings{"Configurations", "powerup", "RTK_Base", "Spare"}));
}

TEST_P(Deleting, AnswerOtherThanYesSendsNothing) {
    for (SinkAnswer answer : {SinkAnswer::No, SinkAnswer::Cancel}) {
        const size_t before = sim_->Commands().size();
        // One answer for each of the two calls below. With a single one, the second question would
        // find the queue empty and be taken as a yes.
        sink_.answers = {answer, answer};
        session_->CmDeleteOnReceiver("Spare");
        session_->CmDeleteAllOnReceiver();
        // Comparing the count of heard commands shows that not even a query went out, which the
        // unchanged groups alone could not prove.
        EXPECT_EQ(sim_->Commands().size(), before);
        EXPECT_EQ(SimGroups().size(), 4u);
        EXPECT_FALSE(session_->Busy());
    }
}

TEST_P(Deleting, DeleteAllClearsScheduleAndGroups) {
    session_->CmDeleteAllOnReceiver();
    EXPECT_TRUE(sim_->Schedule().empty());
    EXPECT_EQ(SimGroups(), Strings{"powerup"});
    EXPECT_EQ(sink_.TreeTexts(), (Strings{"Configurations", "powerup"}));
}

TEST_P(Deleting, ResetSendsFresetAndDisconnects) {
    // The queued No covers the first reset only, which must leave the connection open. The second
    // is confirmed by default.
    sink_.answers = {SinkAnswer::No};
    session_->CmResetReceiver();
    EXPECT_TRUE(session_->Connected());
    session_->CmResetReceiver();
    EXPECT_FALSE(session_->Connected());
    EXPECT_EQ(SimGroups(), Strings{"powerup"});
    EXPECT_EQ(sink_.status.back(), "Disconnected.");
    const Strings heard = sim_->Commands();
    // One match for two calls: the declined reset sent nothing.
    EXPECT_EQ(std::count(heard.begin(), heard.end(), "freset"), 1);
}

INSTANTIATE_TEST_SUITE_P(BothDialects, Deleting, ::testing::Values(Dialect::Plain, Dialect::IS),
                         [](const auto& info) { return info.param == Dialect::IS ? "Is" : "Plain"; });

}  // namespace
}  // namespace sessiontest
