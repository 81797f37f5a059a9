/*
 * Tests the disabling of a thread's other windows around a modal loop, their enabling afterwards,
 * and the search for a module's main window. Each test opens real frames, which the fixture owns,
 * runs a disabling round or a search, and looks at the enabled state or the handle found. A
 * disabling round must be ended by vEnableWindowList, which also frees the list.
 */
#include "win/winext/ui/winmodal.h"

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ui/frame.h"
#include "platform/ui/testing/guitest.h"
#include "win/winext/ui/findwin.h"

namespace {

using namespace owl;

class WinModalTest : public uitest::GuiTest {
protected:
    TFrameWindow* Open(const std::string& title, TModule* module = nullptr) {
        frames.push_back(std::make_unique<TFrameWindow>(nullptr, title, nullptr, false, module));
        frames.back()->Create();
        frames.back()->ShowWindow(SW_SHOW);
        return frames.back().get();
    }
    std::vector<std::unique_ptr<TFrameWindow>> frames;
};

TEST_F(WinModalTest, AllButTheKeptWindowAreDisabledUntilTheListIsEnabledAgain) {
    TFrameWindow* a = Open("a");
    TFrameWindow* keep = Open("keep");
    TFrameWindow* c = Open("c");
    VWinListStruct list;
    ASSERT_TRUE(boDisableThreadWindows(keep->GetHandle(), &list));
    EXPECT_EQ(list.count, 2);
    ASSERT_NE(list.list, nullptr);
    // The two remembered handles are followed by the null that ends the list.
    EXPECT_EQ(list.list[2], nullptr);
    EXPECT_FALSE(a->IsWindowEnabled());
    EXPECT_FALSE(c->IsWindowEnabled());
    EXPECT_TRUE(keep->IsWindowEnabled());

    vEnableWindowList(&list);
    EXPECT_EQ(list.list, nullptr);
    EXPECT_TRUE(a->IsWindowEnabled());
    EXPECT_TRUE(c->IsWindowEnabled());
}

TEST_F(WinModalTest, AlreadyDisabledWindowsStayDisabled) {
    TFrameWindow* off = Open("off");
    TFrameWindow* keep = Open("keep");
    off->EnableWindow(false);
    VWinListStruct list;
    ASSERT_TRUE(boDisableThreadWindows(keep->GetHandle(), &list));
    // The window was off before the round, so it is not remembered and the enabling below passes
    // it by.
    EXPECT_EQ(list.count, 0);
    vEnableWindowList(&list);
    EXPECT_FALSE(off->IsWindowEnabled());
}

TEST_F(WinModalTest, AWindowDestroyedDuringTheRoundIsSkipped) {
    TFrameWindow* gone = Open("gone");
    TFrameWindow* keep = Open("keep");
    VWinListStruct list;
    ASSERT_TRUE(boDisableThreadWindows(keep->GetHandle(), &list));
    gone->Destroy();
    // Once the deletion has run, the list still holds the old handle, which is the case under
    // test.
    uitest::Drain();  // the platform window is deleted
    vEnableWindowList(&list);  // must not touch the destroyed window
    EXPECT_EQ(list.list, nullptr);
}

TEST_F(WinModalTest, FindsTheFirstOwnerlessWindowOfAModule) {
    static const os::StringEntry entries[] = {{1, "x"}};
    static const os::ResourceModule earlier{"earlier", entries};
    TModule module("earlier", &earlier);
    Open("other");
    TFrameWindow* main = Open("main", &module);
    HWND found = nullptr;
    EXPECT_TRUE(boFindInstanceWindow(&earlier, &found));
    EXPECT_EQ(found, main->GetHandle());
    static const os::ResourceModule none{"none", {}};
    // found still holds the main window here, so the null expected below shows that a failed
    // search overwrites it.
    EXPECT_FALSE(boFindInstanceWindow(&none, &found));
    EXPECT_EQ(found, nullptr);
    // The main frame refers to the local module, which ends with this function, while the
    // fixture's frames would live on; they must go first.
    frames.clear();
}

}  // namespace
