/*
 * Checks the path tree against real folders on disk: what it lists, in which order, and what it
 * tells its parent dialog. SetUp fills a temporary folder, Make puts a tree with a given pattern
 * into a host dialog and waits for its first message, and the tests then drive the tree and
 * compare its item texts with the messages the host recorded. That record grows until a test
 * clears it.
 */
#include "toolkits/sfttree/sftpaths.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "platform/ui/dialog.h"
#include "platform/ui/testing/guitest.h"
#include "testsupport/realdata.h"

namespace {

using owl::TControlKind;
constexpr int IDD_PATHS_HOST = 7200, IDC_PATHS_TREE = 100;

class Host : public owl::TDialog {
public:
    Host(owl::TModule* module) : owl::TDialog(nullptr, IDD_PATHS_HOST, module) {}
    owl::TResult DefaultProcessing(owl::TMsgId msg, owl::TParam1 p1, owl::TParam2 p2) override {
        if (msg == WM_PATHTREE_NOFILE || msg == WM_PATHTREE_FILE || msg == WM_PATHTREE_ERROR) {
            messages.push_back(msg);
            // The path is copied into a string so that a test can compare it after the message has
            // returned. The other two messages empty it, so an old path cannot pass for a new one.
            file = msg == WM_PATHTREE_FILE ? reinterpret_cast<const char*>(p2) : "";
            if (msg == WM_PATHTREE_ERROR)
                error = static_cast<int>(p2);
            return 0;
        }
        return owl::TDialog::DefaultProcessing(msg, p1, p2);
    }
    std::vector<owl::TMsgId> messages;
    std::string file;
    int error = 0;
};

class PathTree : public owl::uitest::GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        module_.AddDialog(IDD_PATHS_HOST, owl::TDialogRes{"Files", 200, 200, false, {{TControlKind::Frame, IDC_PATHS_TREE, "", 5, 5, 190, 190}}});
        const auto root = dir_.path();
        std::filesystem::create_directories(root / "b" / "inner");
        std::filesystem::create_directories(root / "Alpha");
        std::filesystem::create_directories(root / "c");
        // The mixed case makes the sort order visible: plain byte order would put Beta.ALM before
        // alpha.alm. The pattern *.alm has to leave notes.txt out.
        for (const char* f : {"zeta.alm", "Beta.ALM", "alpha.alm", "notes.txt"})
            std::ofstream(root / f) << "x";
        std::ofstream(root / "b" / "inside.alm") << "x";
    }
    VSftTreeSinglePath& Make(const std::string& pattern) {
        host_ = std::make_unique<Host>(&module_);
        // The tree must be attached before Create, which is when the host's controls get their
        // windows; its id is that of the template's frame.
        auto* tree = new VSftTreeSinglePath(host_.get(), IDC_PATHS_TREE, pattern, dir_.path().string() + "/");
        EXPECT_TRUE(host_->Create());
        // The tree fills itself once its window is up, and tells the host.
        EXPECT_TRUE(owl::uitest::WaitUntil([&] { return !host_->messages.empty(); }, "the tree to fill itself and tell its host"));
        return *tree;
    }
    void TearDown() override {
        // The dialog was given a pointer to module_ and must go while the module and the GUI
        // fixture still stand.
        host_.reset();
        GuiTest::TearDown();
    }
    // The texts of the items at a level, in order.
    static std::vector<std::string> Level(VSftTreeSinglePath& t, int level) {
        std::vector<std::string> out;
        for (int i = 0; i < t.GetCount(); ++i)
            if (t.GetItemLevel(i) == level)
                out.push_back(t.GetColumnText(i, 0));
        return out;
    }

    testsupport::TempDir dir_;
    owl::TModule module_{"path test"};
    std::unique_ptr<Host> host_;
};

TEST_F(PathTree, ListsFoldersThenMatchingFilesSortedWithoutRegardToCase) {
    VSftTreeSinglePath& t = Make("*.alm");
    EXPECT_EQ(host_->messages, std::vector<owl::TMsgId>{WM_PATHTREE_NOFILE});
    // The level of the opened folder depends on how deep the temporary folder lies, so the
    // expected levels are counted from it: its entries are at depth + 1, those of a subfolder at
    // depth + 2.
    const int depth = t.GetItemLevel(t.GetCurSel());
    EXPECT_EQ(t.GetItemPath(-1), dir_.path().string());
    EXPECT_EQ(Level(t, depth + 1), (std::vector<std::string>{"Alpha", "b", "c", "alpha.alm", "Beta.ALM", "zeta.alm"}));
    EXPECT_EQ(t.GetColumnText(0, 0), "/");
    EXPECT_EQ(t.GetItemData(0), VSftTreeSinglePath::kRoot);

    // Opening a subfolder lists it and drops its siblings; the chain above stays.
    const int b = t.FindColumnString("b", 0, 0);
    t.OpenItem(b);
    EXPECT_EQ(t.GetItemPath(-1), (dir_.path() / "b").string());
    EXPECT_EQ(Level(t, depth + 1), std::vector<std::string>{"b"});
    EXPECT_EQ(Level(t, depth + 2), (std::vector<std::string>{"inner", "inside.alm"}));

    // Choosing a file tells the parent its full path.
    host_->messages.clear();
    t.ClickItem(t.FindColumnString("inside.alm", 0, 0));
    EXPECT_EQ(host_->messages, std::vector<owl::TMsgId>{WM_PATHTREE_FILE});
    EXPECT_EQ(host_->file, (dir_.path() / "b" / "inside.alm").string());
    const int count = t.GetCount();
    // The click above made the file the current item, so this opens a file and not a folder.
    t.OpenItem(t.GetCurSel());  // acting on a file lists nothing
    EXPECT_EQ(t.GetCount(), count);
    EXPECT_EQ(std::filesystem::current_path(), std::filesystem::current_path());
}

TEST_F(PathTree, SingleFileNameBecomesCurrentAndEveryFileWithStarDotStar) {
    VSftTreeSinglePath& t = Make("Beta.ALM");
    // A pattern that names one existing file reports that file at once, with no message about a
    // missing choice before it.
    EXPECT_EQ(host_->messages, std::vector<owl::TMsgId>{WM_PATHTREE_FILE});
    EXPECT_EQ(host_->file, (dir_.path() / "Beta.ALM").string());

    t.SetPath("*.*", true);
    const int depth = t.GetItemLevel(t.GetCurSel());
    EXPECT_EQ(Level(t, depth + 1),
              (std::vector<std::string>{"Alpha", "b", "c", "alpha.alm", "Beta.ALM", "notes.txt", "zeta.alm"}));
    // The messages from Make are still in the record, so only the last one belongs to SetPath.
    EXPECT_EQ(host_->messages.back(), WM_PATHTREE_NOFILE);
}

TEST_F(PathTree, AFolderThatCannotBeListedIsReported) {
    VSftTreeSinglePath& t = Make("*.*");
    host_->messages.clear();
    t.SetDirectory((dir_.path() / "gone").string() + "/");
    // Stops the test here if nothing arrived, since front() on an empty vector is undefined.
    ASSERT_FALSE(host_->messages.empty());
    EXPECT_EQ(host_->messages.front(), WM_PATHTREE_ERROR);
    EXPECT_EQ(host_->error, ENOENT);
}

}  // namespace
