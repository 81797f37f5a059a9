/*
 * Exercises the tree control and the table built on it inside a real dialog window. Make creates
 * the host dialog with the control over its frame and returns once the control has painted, so
 * that tests can rely on window, font and column sizes. The tests then work through the typed
 * operations, through overridden event methods, or through a mouse event sent to the window, and
 * check the resulting items, selection, notifications and column widths.
 */
#include "toolkits/sfttree/sfttree.h"

#include <gtest/gtest.h>
#include <wx/event.h>

#include "indep/except/vxbase.h"
#include "platform/ui/dialog.h"
#include "platform/ui/testing/guitest.h"
#include "toolkits/sfttree/sfttable.h"

namespace {

using owl::TControlKind;

constexpr int IDD_HOST = 7100, IDC_TREE = 100;

class TreeModule : public owl::TModule {
public:
    TreeModule() : owl::TModule("tree test") {
        AddDialog(IDD_HOST, owl::TDialogRes{"Tree", 240, 160, false, {{TControlKind::Frame, IDC_TREE, "", 5, 5, 230, 150}}});
    }
    static const os::StringEntry kTitles[];
};

class TreeTest : public owl::uitest::GuiTest {
protected:
    // Builds any control whose constructor takes the parent and the id first; further arguments
    // are passed on. The host stays in the fixture, so the returned pointer is good until TearDown
    // or the next Make.
    template <class T, class... A>
    T* Make(A&&... args) {
        host_ = std::make_unique<owl::TDialog>(nullptr, IDD_HOST, &module_);
        T* tree = new T(host_.get(), IDC_TREE, std::forward<A>(args)...);
        EXPECT_TRUE(host_->Create());
        EXPECT_TRUE(owl::uitest::WaitUntilPainted(*tree));
        return tree;
    }
    void TearDown() override {
        host_.reset();
        GuiTest::TearDown();
    }
    TreeModule module_;
    std::unique_ptr<owl::TDialog> host_;
};

TEST_F(TreeTest, ItemsLevelsValuesAndSelection) {
    TSftTree& t = *Make<TSftTree>();
    EXPECT_EQ(t.GetCurSel(), -1);
    EXPECT_LT(t.GetItemLevel(0), 0);
    for (const char* s : {"a", "b", "c", "d"})
        t.AddString(s);
    // Goes between "a" and "b", so the order is now a, a1, b, c, d; the indexes below count on it.
    EXPECT_EQ(t.InsertString(1, "a1"), 1);
    // One level deeper than item 0 just before it, which is all it takes to make "a" a parent.
    t.SetItemLevel(1, 1);
    // The value needs 48 bits; cut to 32 it would come back as 0xBEEFCAFE.
    t.SetItemData(2, 0xDEADBEEFCAFEULL);  // pointer-sized values survive
    EXPECT_EQ(t.GetItemData(2), 0xDEADBEEFCAFEULL);
    EXPECT_EQ(t.FindItemData(0, 0xDEADBEEFCAFEULL), 2);
    EXPECT_EQ(t.FindString(0, "C"), 3);
    EXPECT_TRUE(t.HasChildren(0));
    EXPECT_FALSE(t.HasChildren(1));

    t.SetSel(true, -1);
    EXPECT_EQ(t.GetSelCount(), 5);
    t.SetSel(false, -1);
    EXPECT_EQ(t.GetSelCount(), 0);
    t.SetItemBitmap2(-1, TItemPicture::Checked);
    for (int i = 0; i < t.GetCount(); ++i)
        EXPECT_EQ(t.GetItemBitmap2(i), TItemPicture::Checked);

    // A column that does not exist changes nothing.
    EXPECT_EQ(t.SetColumnText("x", 0, 3), -1);
    EXPECT_EQ(t.GetColumnText(0, 0), "a");
    EXPECT_EQ(t.FindColumnString("a", 0, 5), -1);

    // Folding "a" hides only the deeper "a1"; "b" is on the level of "a" and ends the folded part.
    t.Expand(0, false);
    EXPECT_FALSE(t.IsItemVisible(1));
    EXPECT_TRUE(t.IsItemVisible(2));
    t.Expand(0, true);
    EXPECT_TRUE(t.IsItemVisible(1));

    std::vector<uintptr_t> deleted;
    t.SetDeleteCallback([&](uintptr_t v) { deleted.push_back(v); });
    // The current item lies behind the deleted one, so its index must drop from 3 to 2 to stay on
    // the same item.
    t.SetCurSel(3);
    t.DeleteString(2);
    EXPECT_EQ(deleted, std::vector<uintptr_t>{0xDEADBEEFCAFEULL});
    EXPECT_EQ(t.GetCurSel(), 2);
    t.ResetContent();
    EXPECT_EQ(t.GetCount(), 0);
    // One call came from DeleteString and four from ResetContent, so items whose value was never
    // set are reported too.
    EXPECT_EQ(deleted.size(), 5u);
}

TEST_F(TreeTest, ClicksSelectAndOpenThroughNotifications) {
    // Replaces both event methods, so the test sees the calls themselves and their order without a
    // parent that listens.
    struct Recording : TSftTree {
        using TSftTree::TSftTree;
        std::vector<unsigned> seen;
        void EvSelChange() override { seen.push_back(ntSelChange); }
        void EvOpenItem(unsigned how) override { seen.push_back(how); }
    };
    Recording& t = *Make<Recording>();
    t.AddString("one");
    t.AddString("two");
    t.ClickItem(1);
    t.ClickItem(1);  // no change, no notice
    t.OpenItem(0);
    // The second click on item 1 adds nothing. Opening item 0 adds two entries, because it first
    // makes that item current and then reports the opening.
    EXPECT_EQ(t.seen, (std::vector<unsigned>{TSftTree::ntSelChange, TSftTree::ntSelChange, TSftTree::ntOpenByMouse}));
    EXPECT_EQ(t.GetCurSel(), 0);
}

// A mouse click tells the parent which cell it hit: its row becomes current.
TEST_F(TreeTest, AClickOnACellReportsItsColumn) {
    struct Host : owl::TDialog {
        using owl::TDialog::TDialog;
        TSftTree* tree = nullptr;
        std::vector<std::pair<int, int>> clicks;  // row, column
        // Looks in the table for the cell click first and leaves all other events to the dialog's
        // own lookup.
        bool Find(owl::TEventInfo& info) override {
            static const owl::TResponseTable table{owl::OnChildNotify(IDC_TREE, TSftTree::ntCellClick, &Host::Clicked)};
            return table.Find(*this, info) || owl::TDialog::Find(info);
        }
        // Reads the row and column during the notification, which proves that both are already set
        // when the parent is told.
        void Clicked() { clicks.emplace_back(tree->GetCurSel(), tree->GetMouseColumn()); }
    };
    auto host = std::make_unique<Host>(nullptr, IDD_HOST, &module_);
    TSftTree& t = *(host->tree = new TSftTree(host.get(), IDC_TREE));
    ASSERT_TRUE(host->Create());
    t.SetColumnInfo({{60, 0, 0, "A"}, {60, 0, 0, "B"}, {-1, 0, 0, "C"}});
    for (const char* s : {"one", "two", "three"})
        t.AddString(s);
    ASSERT_TRUE(owl::uitest::WaitUntilPainted(t));
    EXPECT_EQ(t.GetMouseColumn(), -1);
    // The columns are taken out of order, so a result that merely counts up would fail.
    for (int column : {2, 0, 1}) {
        const owl::TRect cell = t.GetCellRect(1, column);
        ASSERT_LT(cell.left, cell.right) << column;
        wxMouseEvent down(wxEVT_LEFT_DOWN);
        // With 20 pixels from the cell's left edge the click in column 0 lies to the right of the
        // place for a fold button, which ends before pixel 12 at level 0.
        down.SetPosition(wxPoint(cell.left + 20, (cell.top + cell.bottom) / 2));
        down.SetEventObject(t.GetHandle());
        // Runs the window's own mouse handler before returning, so no waiting is needed before the
        // clicks are compared.
        t.GetHandle()->GetEventHandler()->ProcessEvent(down);
    }
    EXPECT_EQ(host->clicks, (std::vector<std::pair<int, int>>{{1, 2}, {1, 0}, {1, 1}}));
    host.reset();
}

// A small table whose constructor sets up titles, alignments and sample texts before the window
// exists; the widths can be measured only later, with the window's font.
class Table : public VSftTreeTable {
public:
    Table(owl::TWindow* parent, int id) : VSftTreeTable(parent, id) {
        DefineColumns({12810, 12811, 12812});
        SetColumnAlignments({0, 2, 2, 2});
        SetSampleTexts({"XXXXXXXXXXXXXXXX", "X 90 00 00.00000", ""});
    }
    void InitTable() override { rowsAtInit = GetCount(); }
    // Starts at -1 so that a call of InitTable on an empty table, which stores 0, differs from no
    // call at all.
    int rowsAtInit = -1;
};

TEST_F(TreeTest, TableSizesColumnsFromSampleTexts) {
    Table& t = *Make<Table>();
    const auto& cols = t.GetColumnInfo();
    ASSERT_EQ(cols.size(), 3u);
    EXPECT_EQ(t.GetCount(), 0);  // the sample row is gone
    EXPECT_EQ(t.rowsAtInit, 0);
    // The wider of sample and title decides, plus 8 pixels of room around the text.
    EXPECT_EQ(cols[1].Width, std::max(t.TextWidth("X 90 00 00.00000"), t.TextWidth(cols[1].Title)) + 8);
    EXPECT_GE(cols[0].Width, t.TextWidth("XXXXXXXXXXXXXXXX") + 8);
    EXPECT_EQ(cols[2].Width, -1);  // an empty last sample fills the rest
    EXPECT_EQ(cols[1].Align, 2);
    // The column's alignment 2 sits in the low bits beside the default 0x40.
    EXPECT_EQ(cols[1].TitleAlign, 0x42);
    EXPECT_TRUE(t.ColumnTitlesShown());

    EXPECT_EQ(t.AddRow({"Paris", "N 48 51 24.00000", "E 2 21 07.00000", "35.000"}), 0);
    EXPECT_EQ(t.GetColumnText(0, 2), "E 2 21 07.00000");
    // A row may have fewer texts than there are columns; the cells left over read as empty.
    EXPECT_EQ(t.AddRow({"Lyon"}), 1);
    EXPECT_EQ(t.GetColumnText(1, 1), "");
    EXPECT_EQ(t.InsertRow(0, {"Brest", "N 48"}), 0);
    EXPECT_EQ(t.GetColumnText(1, 0), "Paris");
    EXPECT_THROW(t.DefineColumns({0, 1}), VXAssert);
    EXPECT_THROW(t.DefineColumns({}), VXAssert);
}

}  // namespace
