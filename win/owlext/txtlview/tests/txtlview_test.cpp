/*
 * Tests the text list view, the layout view and the document manager inside a running application
 * with a frame window. The fixture gives the frame a small list as its client, and each test saves
 * it, sends it a command or asks for its texts. Boxes and dialogs are modal, so a test queues a
 * step that answers them before it makes the call that opens them. Saved files go to a temporary
 * folder and are read back whole.
 */
#include "win/owlext/txtlview/txtlview.h"

#include <fstream>
#include <memory>
#include <sstream>

#include <gtest/gtest.h>

#include "indep/orlatec/srvdir.h"
#include "indep/orlatec/singletn.h"
#include "platform/os/atomicfile.h"
#include "platform/ui/application.h"
#include "platform/ui/dialog.h"
#include "platform/ui/frame.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/modalscript.h"
#include "platform/ui/testing/guitest.h"
#include "testsupport/realdata.h"
#include "win/winext/ui/msgboxwin.h"

namespace {

using namespace owl;

// Fills in the hooks the view leaves to subclasses. The second format writes no file but notes its
// path in Other, so a test can tell which format was asked for.
class TTableView : public VTextListView {
public:
    using VTextListView::SaveChosen;
    using VTextListView::VTextListView;
    void GetFilterDescription(char* buffer, int size) override { Copy(buffer, size, Description); }
    void GetFilterPattern(char* buffer, int size) override { Copy(buffer, size, "*.txt"); }
    void GetOtherExtension(char* buffer, int size) override { Copy(buffer, size, ".CSV"); }
    bool SaveOtherFormat(const char* path) override {
        Other = path;
        return true;
    }
    static void Copy(char* buffer, int size, const std::string& s) {
        snprintf(buffer, static_cast<size_t>(size), "%s", s.c_str());
    }
    std::string Description = "Text table (*.txt)";
    std::string Other;
};

class TextListTest : public uitest::GuiTest {
protected:
    // The document gets its manager before any view is made, because VLayoutView takes its
    // application from there and fails without one. The view becomes the frame's client before the
    // frame is created.
    void SetUp() override {
        GuiTest::SetUp();
        app = std::make_unique<TApplication>("trelvun32");
        vInstallWindowMessageBoxes();
        manager = new VDocManager(dmSDI, app.get(), false);
        app->SetDocManager(manager);
        doc.SetDocManager(manager);
        frame = new TFrameWindow(nullptr, "Azimuth table");
        view = new TTableView(doc, frame);
        frame->SetClientWindow(view);
        app->SetMainWindow(frame);
        frame->Create();
        view->AddString("PRN  AZ   EL");
        view->AddString("  3 120.5 45.2");
    }
    void TearDown() override {
        // The application goes first, while the base fixture is still set up.
        app.reset();
        GuiTest::TearDown();
    }
    std::string Read(const std::string& name) { return os::ReadWholeFile(dir / name).value_or("<none>"); }

    testsupport::TempDir dir;
    std::unique_ptr<TApplication> app;
    VDocManager* manager = nullptr;
    TDocument doc;
    TFrameWindow* frame = nullptr;
    TTableView* view = nullptr;
};

TEST_F(TextListTest, SavesTheLinesInOrder) {
    std::string path = (dir / "table.txt").string();
    ASSERT_TRUE(view->SaveToFile(path.c_str(), std::ios::out | std::ios::trunc));
    // The last line ends in CR LF too, and leading blanks are kept.
    EXPECT_EQ(Read("table.txt"), "PRN  AZ   EL\r\n  3 120.5 45.2\r\n");
}

TEST_F(TextListTest, AnEmptyListLeavesAnExistingFileAlone) {
    std::ofstream(dir / "keep.txt") << "old contents";
    view->ClearList();
    // Even with trunc the old file survives, since the count is checked before the path is used.
    EXPECT_FALSE(view->SaveToFile((dir / "keep.txt").string().c_str(), std::ios::out | std::ios::trunc));
    EXPECT_EQ(Read("keep.txt"), "old contents");
}

TEST_F(TextListTest, AnUnwritableFileIsReportedAndNotSaved) {
    std::string shown;
    // Queued first, because SaveToFile does not return until its box is closed.
    PushModalStep([&](TWindow& box) {
        shown = box.GetWindowText();
        dynamic_cast<TDialog&>(box).PressButton(IDOK);
    });
    EXPECT_FALSE(view->SaveToFile("/nonexistent-folder/t.txt", std::ios::out | std::ios::trunc));
    EXPECT_EQ(shown, "Save problem.");
}

TEST_F(TextListTest, TheFormatFollowsTheFilterAndTheExtension) {
    struct Case {
        const char* typed;
        int filter;
        const char* textFile;   // written as text, or null
        const char* otherFile;  // given to the second format, or null
    } cases[] = {
        {"a", 1, "a.TXT", nullptr},
        {"b.CSV", 1, nullptr, "b.CSV"},
        {"c.dat", 1, "c.dat", nullptr},
        {"d.TXT", 2, "d.TXT", nullptr},
        {"e.txt", 2, "e.txt", nullptr},  // the extension's case does not matter
        {"f", 2, nullptr, "f.CSV"},
        {"g.dat", 2, nullptr, "g.CSV"},
    };
    // Filter 1 is the text type, 2 the second format. Under filter 1 an unknown extension stays
    // (c.dat), while under filter 2 it is replaced (g.dat becomes g.CSV).
    for (const Case& c : cases) {
        // Cleared for each case, so the comparison below also proves that a text save never called
        // the second format.
        view->Other.clear();
        view->SaveChosen((dir / c.typed).string(), c.filter);
        if (c.textFile) {
            EXPECT_NE(Read(c.textFile), "<none>") << c.typed;
        }
        EXPECT_EQ(view->Other, c.otherFile ? (dir / c.otherFile).string() : std::string()) << c.typed;
    }
}

TEST_F(TextListTest, SaveAsRunsTheSaveDialogAndRemembersTheFolder) {
    VSingletonServerT<VDirectoryServer> directories;  // the program keeps the server alive
    std::string title;
    PushModalStep([&](TWindow& w) {
        title = w.GetWindowText();
        dynamic_cast<TOpenSaveDialog&>(w).Choose((dir / "report").string(), 1);
    });
    // Sent to the frame rather than the view, so the command's way to the view's response table is
    // tested as well.
    frame->HandleMessage(WM_COMMAND, CM_FILESAVEAS);
    EXPECT_EQ(title, "Save As");
    // The name was chosen without an extension, so the text extension was added.
    EXPECT_NE(Read("report.TXT"), "<none>");
    // A match at position 0 is a prefix test.
    EXPECT_EQ(std::string(directories->GetTextFileDirectory()).rfind(dir.path().string(), 0), 0u)
        << directories->GetTextFileDirectory();
}

TEST_F(TextListTest, AFilterDescriptionTooLongForTheBufferLeavesThePatternOut) {
    // The description has 18 characters; 15 and the terminator fit, and the pattern no longer
    // does.
    char buffer[16];
    view->GetSaveFilter(buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "Text table (*.t");
    char wide[64];
    view->GetSaveFilter(wide, sizeof wide);
    EXPECT_STREQ(wide, "Text table (*.txt)|*.txt");
}

TEST_F(TextListTest, LayoutViewKnowsItsGrandchildren) {
    auto* layout = new VLayoutView(doc, frame);
    auto* child = new TWindow(layout);
    child->Attr.Style |= WS_CHILD;
    auto* grandchild = new TWindow(child);
    grandchild->Attr.Style |= WS_CHILD;
    layout->Create();
    EXPECT_EQ(std::string(layout->GetViewName()), "Layout View");
    // A null handle would give false, so this also shows that creating the layout created the
    // windows nested in it.
    EXPECT_TRUE(layout->HandleMessage(WM_VIEWNOTIFY, vnIsWindow, reinterpret_cast<TParam2>(grandchild->GetHandle())));
    EXPECT_TRUE(layout->HandleMessage(WM_VIEWNOTIFY, vnIsWindow, reinterpret_cast<TParam2>(layout->GetHandle())));
    EXPECT_FALSE(layout->HandleMessage(WM_VIEWNOTIFY, vnIsWindow, reinterpret_cast<TParam2>(frame->GetHandle())));
}

TEST_F(TextListTest, TheDocumentManagerKeepsTwoMessagesQuiet) {
    int before = UnscriptedModalCount();
    EXPECT_EQ(manager->PostDocError(doc, 32509), 0u);
    EXPECT_EQ(manager->PostDocError(doc, 32504), 1u);
    // Both calls must return before they reach the base class, which would show a box.
    EXPECT_EQ(UnscriptedModalCount(), before) << "no box was shown";
    VDocManager loud(dmSDI, app.get(), true);
    app->AddString(32504, "Unable to open document.");
    std::string shown;
    PushModalStep([&](TWindow& box) {
        shown = box.GetDlgItemText(IDC_MESSAGEBOX_TEXT);
        dynamic_cast<TDialog&>(box).PressButton(IDOK);
    });
    loud.PostDocError(doc, 32504);
    EXPECT_EQ(shown, "Unable to open document.");
}

}  // namespace
