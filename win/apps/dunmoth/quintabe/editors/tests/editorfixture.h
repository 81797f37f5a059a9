#pragma once
// What the editors' window tests share: a settings file and a registry of
// their own, the store over them, the dialogs' templates, recorded message
// boxes, and the places screenshots go.

#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "indep/orlatec/srvdir.h"
#include "platform/os/registry.h"
#include "platform/ui/dialog.h"
#include "platform/ui/testing/guitest.h"
#include "testsupport/realdata.h"
#include "win/apps/dunmoth/quintabe/grouphlp.h"
#include "win/winext/msgboxr.h"

class EditorTest : public owl::uitest::GuiTest {
protected:
    void SetUp() override;
    void TearDown() override;

    void SetConfigType(int type);
    // The texts of the message boxes shown so far, and forgets them.
    std::vector<std::string> TakeMessages();
    // A picture of the window's top-level window under <build>/screenshots/.
    void Shot(owl::TWindow& w, const std::string& name);
    // Clicks a check box or radio button as the user does.
    static void Click(owl::TWindow& dialog, int id);

    testsupport::TempDir dir_;
    std::filesystem::path root_ = dir_.path();
    os::RegistryStore registry_{root_ / "registry.ini"};
    std::unique_ptr<VDirectoryServer> server_;
    std::unique_ptr<VQuintabeGroupHelper> store_;
    VRecordingMessageBoxPresenter boxes_;
    size_t seen_ = 0;
    VMessageBoxPresenter* previous_ = nullptr;
};
