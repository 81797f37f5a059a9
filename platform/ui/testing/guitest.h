#pragma once
// GoogleTest support for window tests: the platform starts once per test
// program, modal loops without a scripted step end at once (and are counted),
// and the queue can be drained between steps.

#include <string>

#include <gtest/gtest.h>

namespace owl {
class TWindow;
}

namespace owl::uitest {

class GuiTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;
};

// Processes the waiting messages, idle handling included, a few times.
void Pump(int rounds = 3);
// Writes a picture of the top-level window holding w as PNG; false when it cannot.
bool Screenshot(TWindow& w, const std::string& pngPath);

}  // namespace owl::uitest
