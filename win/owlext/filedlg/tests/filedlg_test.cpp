/*
 * Checks what the file and folder choosers hand back after OK and after a cancel. Each test queues
 * a step that plays the user, because the modal call does not return until the dialog has been
 * answered, and then compares the results with what the step chose.
 */
#include "win/owlext/filedlg/filedlg.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "platform/ui/modalscript.h"
#include "platform/ui/testing/guitest.h"
#include "testsupport/realdata.h"

namespace {

using namespace owl;

class FileDialogTest : public uitest::GuiTest {};

TEST_F(FileDialogTest, OpenReturnsTheFileAndTheFilterChosen) {
    testsupport::TempDir dir;
    // The file is really created, since the flags below demand an existing one.
    std::ofstream(dir / "week2300.alm") << "x";
    TOpenSaveDialog::TData data;
    data.Flags = OFN_FILEMUSTEXIST;
    // Descriptions and patterns alternate, and the index counts the pairs from 1. The step's 2
    // therefore means the YUMA entry, whose *.ALM fits the file.
    data.Filter = "Receiver files|*.rcv|YUMA files|*.TXT;*.ALM|All files|*.*";
    data.InitialDir = dir.path().string();
    std::string title;
    PushModalStep([&](TWindow& w) {
        // The title is read inside the step, while the dialog is open.
        title = w.GetWindowText();
        dynamic_cast<TOpenSaveDialog&>(w).Choose((dir / "week2300.alm").string(), 2);
    });
    VFileOpenDialog dlg(nullptr, data, 0, "Open Almanac File");
    EXPECT_EQ(dlg.Execute(), IDOK);
    EXPECT_EQ(data.FileName, (dir / "week2300.alm").string());
    EXPECT_EQ(data.FilterIndex, 2);
    EXPECT_EQ(title, "Open Almanac File");
}

TEST_F(FileDialogTest, CancelLeavesTheDataAlone) {
    TOpenSaveDialog::TData data;
    // Starting values that a cancel must not overwrite.
    data.FileName = "before.txt";
    data.FilterIndex = 1;
    PushModalStep([](TWindow& w) { dynamic_cast<TOpenSaveDialog&>(w).Cancel(); });
    VFileSaveDialog dlg(nullptr, data);
    EXPECT_EQ(dlg.Execute(), IDCANCEL);
    EXPECT_EQ(data.FileName, "before.txt");
}

TEST_F(FileDialogTest, TheDirectoryChooserReturnsTheFolderAndLeavesTheCurrentFolder) {
    testsupport::TempDir dir;
    // Compared at the end to show that choosing a folder does not change the process's current
    // one.
    auto before = std::filesystem::current_path();
    TOpenSaveDialog::TData data;
    PushModalStep([&](TWindow& w) { dynamic_cast<TFolderDialog&>(w).Choose(dir.path().string()); });
    TDialogSelectDirectory dlg(nullptr, data, "Download folder");
    EXPECT_EQ(dlg.Execute(), IDOK);
    EXPECT_EQ(data.FileName, dir.path().string()) << "the folder, without a placeholder file name";
    EXPECT_TRUE(dlg.IsRegistered());
    EXPECT_EQ(std::filesystem::current_path(), before);
}

TEST_F(FileDialogTest, BrowseForFolderStartsOnTheInitialFolderWithTheDefaultTitle) {
    testsupport::TempDir dir;
    std::string title;
    PushModalStep([&](TWindow& w) {
        title = w.GetWindowText();
        dynamic_cast<TFolderDialog&>(w).Choose(dir.path().string());
    });
    // The starting text differs from the expected folder, so the check below proves that it was
    // replaced.
    NString chosen("unchanged"), name;
    EXPECT_TRUE(boBrowseForFolder(nullptr, NString(dir.path().string().c_str()), chosen, &name, nullptr));
    EXPECT_EQ(title, "Please choose folder:");
    EXPECT_STREQ(chosen.Chars(), dir.path().string().c_str());
    EXPECT_STREQ(name.Chars(), dir.path().filename().string().c_str());

    PushModalStep([](TWindow& w) { dynamic_cast<TFolderDialog&>(w).Cancel(); });
    NString kept("kept");
    // Null for the display name and for the title is accepted, and the cancel leaves the result
    // string untouched.
    EXPECT_FALSE(boBrowseForFolder(nullptr, NString("/"), kept, nullptr, nullptr));
    EXPECT_STREQ(kept.Chars(), "kept");
}

}  // namespace
