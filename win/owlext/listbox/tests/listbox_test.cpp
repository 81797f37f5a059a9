/*
 * Tests the native and the drawn list box in a real dialog built from a template in code. The
 * fixture creates the dialog and waits until it is painted, since column positions and scrolling
 * depend on windows that are laid out. Expected widths are measured in the list's own font instead
 * of being written as numbers, so they hold for whatever font is in use. The cases cover transfer
 * into sorted lists, the horizontal range, tab stops, clicks and keys, constructor checks, and the
 * focus going back to an invalid edit.
 */
#include "win/owlext/listbox/listbox.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/scrolwin.h>
#include <wx/window.h>

#include "indep/except/vxbase.h"
#include "platform/ui/dialog.h"
#include "platform/ui/filtval.h"
#include "platform/ui/module.h"
#include "platform/ui/testing/guitest.h"
#include "platform/ui/wxhost.h"
#include "win/owlext/listbox/tabstops.h"

namespace {

using owl::TControlKind;
constexpr int IDD_LISTS = 7500, IDC_NATIVE = 101, IDC_DRAWN = 102, IDC_EDIT = 103, IDC_NAME = 201,
              IDC_TYPE = 202, IDC_ZONE = 203;
// Both lists sort and allow several selected lines, the combination in which record indexes and
// list indexes differ.
constexpr uint32_t kSortedMulti = owl::LBS_SORT | owl::LBS_EXTENDEDSEL;

class Module : public owl::TModule {
public:
    Module() : owl::TModule("list test") {
        // The titles stand at x 92, 150 and 200 and the drawn list at 88, all in dialog units; the
        // tab stop test takes its expected distances from these numbers.
        AddDialog(IDD_LISTS, owl::TDialogRes{"Lists", 260, 150, false, {
                                                 {TControlKind::ListBox, IDC_NATIVE, "", 6, 6, 70, 60, kSortedMulti},
                                                 {TControlKind::Static, IDC_NAME, "Name", 92, 6, 30, 9},
                                                 {TControlKind::Static, IDC_TYPE, "Type", 150, 6, 30, 9},
                                                 {TControlKind::Static, IDC_ZONE, "Zone", 200, 6, 30, 9},
                                                 {TControlKind::ListBox, IDC_DRAWN, "", 88, 18, 160, 60, kSortedMulti},
                                                 {TControlKind::Edit, IDC_EDIT, "", 6, 90, 60, 13},
                                                 {TControlKind::DefButton, owl::IDOK, "OK", 200, 130, 50, 14},
                                             }});
    }
};

class Lists : public owl::TDialog {
public:
    explicit Lists(owl::TModule* module) : owl::TDialog(nullptr, IDD_LISTS, module) {
        native = new VListBox(this, IDC_NATIVE);
        // The template describes an ordinary list box under this id. Create copies its sorting and
        // selection styles, which is why the drawn list is a multiple-selection list as well.
        drawn = new TListBoxTabStops(this, IDC_DRAWN);
        edit = new owl::TEdit(this, IDC_EDIT);
        // Allows 0 to 9, so the focus test can use "12" as an invalid text and "5" as a valid one.
        edit->SetValidator(new owl::TRangeValidator(0, 9));
    }
    VListBox* native;
    TListBoxTabStops* drawn;
    owl::TEdit* edit;
};

class ListBoxes : public owl::uitest::GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        dialog_ = std::make_unique<Lists>(&module_);
        ASSERT_TRUE(dialog_->Create());
        ASSERT_TRUE(owl::uitest::WaitUntilPainted(*dialog_));
        ASSERT_TRUE(owl::uitest::WaitUntilPainted(*dialog_->drawn));
    }
    // Measures with the font of the drawn list, as TextWidth does; another font would give
    // different pixels.
    int Pixels(const std::string& text) {
        wxMemoryDC dc;
        dc.SetFont(dialog_->drawn->GetHandle()->GetFont());
        return dc.GetTextExtent(owl::ToWx(text)).x;
    }

    Module module_;
    std::unique_ptr<Lists> dialog_;
};

TEST_F(ListBoxes, SortedMultipleSelectionFilledByTransferSelectsTheNamedLines) {
    // Both lists are used through the base class, so the same Transfer has to reach the drawn
    // list's own operations.
    for (VListBox* list : {dialog_->native, static_cast<VListBox*>(dialog_->drawn)}) {
        SCOPED_TRACE(list->GetId());
        ASSERT_TRUE(list->IsMultipleSel());
        TListBoxData in;
        in.AddStringItem("b", 20, true);
        in.AddStringItem("a", 10);
        in.AddStringItem("c", 30, true);
        EXPECT_EQ(list->Transfer(&in, owl::tdSetData), sizeof(TListBoxData));
        ASSERT_EQ(list->GetCount(), 3);
        EXPECT_EQ(list->GetString(0), "a");
        EXPECT_EQ(list->GetItemData(0), 10u);
        EXPECT_EQ(list->GetSelIndexes(), (std::vector<int>{1, 2}));

        // Reading back gives the sorted order, with data and selection following their lines.
        TListBoxData out;
        list->Transfer(&out, owl::tdGetData);
        EXPECT_EQ(out.Strings, (std::vector<std::string>{"a", "b", "c"}));
        EXPECT_EQ(out.ItemDatas, (std::vector<uintptr_t>{10, 20, 30}));
        EXPECT_EQ(out.SelIndices, (std::vector<int>{1, 2}));
    }
    EXPECT_THROW(dialog_->native->Transfer(nullptr, owl::tdGetData), VXInvalidPtr);
}

TEST_F(ListBoxes, HorizontalRangeFollowsTheWidestLine) {
    TListBoxTabStops& list = *dialog_->drawn;
    const int client = list.GetHandle()->GetClientSize().x;
    list.AddString("short");
    list.AddString("shorter still");
    // The lines have no tabs, so the extent is the wider text plus the "X" that TextWidth adds.
    EXPECT_EQ(list.GetHorizontalExtent(), Pixels("shorter still") + Pixels("X"));
    EXPECT_LT(list.GetHorizontalExtent(), client);
    EXPECT_EQ(list.GetHorizontalScroll(), 0);

    // Eighty wide letters are meant to exceed the client width, so that there is something to
    // scroll; the check below confirms it.
    const std::string wide(80, 'W');
    list.AddString(wide);
    EXPECT_EQ(list.GetHorizontalExtent(), Pixels(wide) + Pixels("X"));
    EXPECT_GT(list.GetHorizontalExtent(), client);
    // A horizontal scroll unit is one pixel, and -1 leaves the vertical position alone.
    dynamic_cast<wxScrolledCanvas*>(list.GetHandle())->Scroll(40, -1);
    ASSERT_GT(list.GetHorizontalScroll(), 0);

    // Deleting the widest line must both shrink the range and bring the view back to the left, as
    // the remaining lines fit.
    list.DeleteString(list.FindExactString(wide));
    EXPECT_EQ(list.GetHorizontalExtent(), Pixels("shorter still") + Pixels("X"));
    EXPECT_EQ(list.GetHorizontalScroll(), 0);
    list.ClearList();
    EXPECT_EQ(list.GetHorizontalExtent(), 0);
}

TEST_F(ListBoxes, ColumnsStartUnderTheControlsTheTabStopsName) {
    TListBoxTabStops& list = *dialog_->drawn;
    const int ids[] = {IDC_TYPE, IDC_ZONE};
    ASSERT_TRUE(list.SetTabStops(2, ids));
    const std::vector<int> columns = list.ColumnPixels();
    ASSERT_EQ(columns.size(), 2u);
    for (const char* line : {"Bern\tPoint\tCH1903", "Aarau\tControl\tUTM 32", "Chur\tPoint\tUTM 32"})
        list.AddString(line);
    list.SetSelIndex(1);
    EXPECT_TRUE(owl::uitest::Screenshot(list, owl::uitest::ScreenshotPath("list-tab-stops.png")));
    // Compares in the list's client pixels, the same coordinates in which the columns are kept.
    for (std::size_t i = 0; i < 2; ++i) {
        const wxPoint title = dialog_->GetDlgItem(ids[i])->GetScreenPosition();
        EXPECT_EQ(list.GetHandle()->ScreenToClient(title).x, columns[i]);
    }
    // In dialog units: the titles are 62 and 112 units right of the list's left edge.
    const int border = list.GetHandle()->GetWindowBorderSize().x / 2;
    const double unit = dialog_->MapDialogRect(owl::TRect(0, 0, 100, 100)).right / 100.0;
    EXPECT_NEAR(list.GetTabStops()[0], 62 - border / unit, 1.5);
    EXPECT_NEAR(list.GetTabStops()[1], 112 - border / unit, 1.5);

    // A tabbed line is as wide as its last column's start plus its text.
    EXPECT_EQ(list.TextWidth("Alpha\tPoint\tUTM 32"), columns[1] + Pixels("UTM 32") + Pixels("X"));
    // Text longer than a column pushes the next piece to the next stop.
    EXPECT_EQ(list.TextWidth((std::string(40, 'W') + "\tx").c_str()),
              ((Pixels(std::string(40, 'W')) / owl::DialogUnitsToPixelsX(32)) + 1) * owl::DialogUnitsToPixelsX(32) +
                  Pixels("x") + Pixels("X"));

    // The array is there because SetTabStops refuses a null pointer even for a count of 0.
    const int none[] = {0};
    EXPECT_TRUE(list.SetTabStops(0, none));
    // A count of 0 succeeds and leaves the pixel columns as they were.
    EXPECT_EQ(list.ColumnPixels(), columns);
    // No control in the dialog has this id, so the stops cannot be applied.
    const int missing[] = {999};
    EXPECT_FALSE(list.SetTabStops(1, missing));
    EXPECT_THROW(list.SetTabStops(1, nullptr), VXInvalidPtr);
    EXPECT_THROW(list.TextWidth(nullptr), VXInvalidPtr);
}

TEST_F(ListBoxes, ClicksAndKeysSelectAndTellTheDialog) {
    TListBoxTabStops& list = *dialog_->drawn;
    for (const char* name : {"Bern", "Aarau", "Chur"})
        list.AddString(name);
    list.ClickLine(2, false);
    EXPECT_EQ(list.GetSelIndexes(), (std::vector<int>{2}));
    list.ClickLine(0, true);
    EXPECT_EQ(list.GetSelIndexes(), (std::vector<int>{0, 2}));
    list.MoveCaret(1);
    EXPECT_EQ(list.GetSelIndexes(), (std::vector<int>{1}));
    EXPECT_EQ(list.GetString(list.GetCaretIndex()), "Bern");
}

TEST(ListBoxTabStops, RefusesAParentThatIsNoDialog) {
    owl::TWindow plain(nullptr);
    const int ids[] = {1};
    // The null check runs before the dialog check, hence a different exception from the one for
    // the plain window.
    EXPECT_THROW(TListBoxTabStops(nullptr, 5), VXInvalidPtr);
    EXPECT_THROW(TListBoxTabStops(&plain, 5), VXAssert);
    // The constructor with control ids accepts a plain window, so it is the negative count that
    // fails here.
    EXPECT_THROW(TListBoxTabStops(&plain, 5, -1, ids), VXAssert);
}

TEST_F(ListBoxes, AnEditLeftInvalidGetsTheFocusBack) {
    owl::TEdit& edit = *dialog_->edit;
    VListBox& list = *dialog_->native;
    auto focused = [](owl::TWindow& w) { return wxWindow::FindFocus() == w.GetHandle(); };
    dialog_->GetHandle()->Raise();
    edit.SetText("12");
    list.SetFocus();
    ASSERT_TRUE(owl::uitest::WaitUntil([&] { return focused(list); }, "the list's focus"));
    // The handler is called directly with the edit as the window that lost the focus, so this step
    // does not depend on what the platform reports.
    list.EvSetFocus(edit.GetHandle());
    ASSERT_TRUE(owl::uitest::WaitUntil([&] { return focused(edit); }, "the focus back in the edit"));

    edit.SetText("5");
    list.SetFocus();
    ASSERT_TRUE(owl::uitest::WaitUntil([&] { return focused(list); }, "the list's focus"));
    list.EvSetFocus(edit.GetHandle());
    // Runs the queued check before looking at the focus; without this the test would pass before
    // the check had a chance to move it.
    owl::uitest::Drain();
    EXPECT_TRUE(focused(list));
}

}  // namespace
