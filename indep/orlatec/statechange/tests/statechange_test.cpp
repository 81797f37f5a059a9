/*
 * Checks the order in which a server tells its clients, and that destroyed clients drop out of its
 * list, even in the middle of a notification. Clients append to a shared log string, which the
 * tests compare as a whole. In each test the server is declared before its clients, so it is
 * destroyed after them and can still take their unregistering.
 */
#include "indep/orlatec/statechange/statechange.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Logs its letter followed by the state, so client C told of state 2 adds "C2".
class Recorder : public VStateChangeClientAbstract {
public:
    Recorder(VStateChangeServer* server, char name, std::string* log)
        : VStateChangeClientAbstract(server), name_(name), log_(log) {}
    void OnStateChange(int state) override { *log_ += name_ + std::to_string(state); }

private:
    char name_;
    std::string* log_;
};

TEST(StateChangeTest, LastRegisteredIsToldFirst) {
    VStateChangeServer server;
    std::string log;
    Recorder a(&server, 'A', &log), b(&server, 'B', &log), c(&server, 'C', &log);
    EXPECT_EQ(server.GetClientCount(), 3);
    server.Notify(2);
    EXPECT_EQ(log, "C2B2A2");
    EXPECT_EQ(server.GetLastState(), 2);
}

TEST(StateChangeTest, DestroyedClientLeavesTheList) {
    VStateChangeServer server;
    std::string log;
    Recorder a(&server, 'A', &log);
    { Recorder gone(&server, 'G', &log); }
    server.Notify(1);
    EXPECT_EQ(log, "A1");
    EXPECT_EQ(server.GetClientCount(), 1);
}

// A client that removes another while being told: the other is not called.
class Remover : public VStateChangeClientAbstract {
public:
    Remover(VStateChangeServer* server, std::unique_ptr<Recorder>* victim)
        : VStateChangeClientAbstract(server), victim_(victim) {}
    void OnStateChange(int) override { victim_->reset(); }

private:
    std::unique_ptr<Recorder>* victim_;
};

TEST(StateChangeTest, ClientRemovedDuringNotifyIsSkipped) {
    VStateChangeServer server;
    std::string log;
    auto victim = std::make_unique<Recorder>(&server, 'V', &log);
    // Registered after the victim, so it is told first. It destroys the victim, whose pointer is
    // still in the copy being walked; the check against the live list keeps it from being called.
    Remover remover(&server, &victim);
    server.Notify(3);
    EXPECT_EQ(log, "");
    EXPECT_EQ(server.GetClientCount(), 1);
}

}  // namespace
