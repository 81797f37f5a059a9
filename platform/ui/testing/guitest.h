#pragma once
// GoogleTest support for window tests: the platform starts once per test
// program, on an X server of the program's own, modal loops without a scripted step end at once (and are counted),
// and a test waits for the state it checks: a condition, a window sized or
// painted, the queue drained. Never for a time or a number of loop turns.
// Under the address sanitizer leaks are looked for once the tests have ended,
// while every library is still loaded.

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ui/geometry.h"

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

// Processes events until ready() holds, and returns true. A generous bound
// only guards against a hang: when it passes first, the test fails with a
// message naming what it waited for, and false is returned.
bool WaitUntil(const std::function<bool()>& ready, const std::string& what);

// Waits until w is shown on the screen at a non-empty size that the platform
// has applied (its last size event reported it) and, unless the platform never
// paints it (a native control), has been painted at that size.
bool WaitUntilPainted(TWindow& w);

// Waits until w's last size event reported size (its outer size, as given
// to MoveWindow), and w is then laid out and painted as above.
bool WaitUntilSized(TWindow& w, const TSize& size);

// Waits until the events queued so far are handled and the top-level windows
// closed so far are deleted.
void Drain();

// Writes a picture of the top-level window holding w as PNG, once everything
// shown in it has been painted anew at its final size; false when it cannot.
bool Screenshot(TWindow& w, const std::string& pngPath);

// Writes a picture of the whole screen as PNG, as the window manager stacks
// and places the windows; false when it cannot.
bool ScreenshotOfScreen(const std::string& pngPath);

// The labels of the buttons, check boxes, radio buttons and static texts
// inside w (w included) that are narrower than their text needs, so that
// the platform cuts them.
std::vector<std::string> CutLabels(TWindow& w);

// Where window tests keep their pictures: <build>/screenshots/name, the folder
// made when missing (under the working folder when no build folder is set).
std::string ScreenshotPath(const std::string& name);

}  // namespace owl::uitest
