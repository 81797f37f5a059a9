/*
 * Shows the points of a local grid as table rows and lets the user edit them cell by cell. The
 * rules own the points; each change goes to them first, and ShowRows then refills the table and
 * calls the changed_ callback. EditCurrentCell picks an editor by the kind of cell, a text dialog
 * or one for degrees, minutes and seconds. Tab in the text dialog leads through TabFrom to the
 * next cell, which opens its editor in turn.
 */
#include "win/project/dialogs/lgcoordtab.h"

#include <algorithm>

#include <wx/utils.h>
#include <wx/window.h>

#include "platform/ui/controls.h"
#include "win/owlext/centrdlg/vdialog.h"
#include "win/owlext/dlgpdms/dlgpdms.h"
#include "win/owlext/sfttabs/sfttabs.h"
#include "win/owlext/sfttabs/tabsdlg.h"
#include "win/project/dialogs/popedit.h"
#include "win/project/dialogs/prjres.h"
#include "win/project/rules/prjtexts.h"

using namespace owl;

namespace {

enum : int { IDD_CELL = 12703, IDC_CELL_TEXT = 200, IDD_DMS_CELL = 12702, IDC_DMS_TABS = 932 };

// The editor of one cell's text. Tab and Shift+Tab keep the text and ask
// for the next or previous cell; F2 keeps it and ends the edit.
class VCellEditDlg : public VDialog {
public:
    // Extra dialog results, distinct from the standard IDOK (1) and IDCANCEL (2), that tell the
    // caller which way to move on.
    enum : int { kTabNext = 1001, kTabBack = 1002 };

    VCellEditDlg(TWindow* parent, std::string text)
        : VDialog(parent, IDD_CELL), text_(std::move(text)),
          edit_(new VPopupEdit(this, IDC_CELL_TEXT, 129, [this](VPopupEdit::TKey key) { KeyDown(key); })) {}
    void SetupWindow() override {
        VDialog::SetupWindow();
        edit_->SetText(text_);
        edit_->ClearModify();
    }
    void KeyDown(VPopupEdit::TKey key) {
        switch (key) {
        case VPopupEdit::TKey::Tab: Close(kTabNext); break;
        case VPopupEdit::TKey::BackTab: Close(kTabBack); break;
        case VPopupEdit::TKey::F2: CmOk(); break;
        case VPopupEdit::TKey::Escape: CmCancel(); break;
        }
    }
    void CmOk() override { Close(IDOK); }
    const std::string& Text() const { return text_; }

private:
    // The text is taken before the window closes, since the caller reads Text() after Execute.
    // Cancel does not come through here and leaves text_ as it was.
    void Close(int result) {
        text_ = edit_->GetText();
        CloseWindow(result);
    }

    std::string text_;
    VPopupEdit* edit_;
};

// One angle of a table cell as degrees, minutes and seconds.
class VSftTabsDmsDlg : public TSftTabsDialog {
public:
    VSftTabsDmsDlg(TWindow* parent, double angle, bool latitude)
        : TSftTabsDialog(parent, IDD_DMS_CELL), tabs_(new TSftTabs(this, IDC_DMS_TABS)),
          page_(new VDMSDPage(this, IDD_DMS_HEMISPHERE, latitude ? kDMSLatitude : kDMSLongitude, 5)), angle_(angle) {}
    void SetupWindow() override {
        TSftTabsDialog::SetupWindow();
        tabs_->AddTab("LatLon");
        tabs_->SetTabPage(0, page_);
        ActivateTabs(0, tabs_);
        page_->SetAngle(angle_);
    }
    void CmOk() override {
        // An angle the page does not accept keeps the dialog open and angle_ unchanged.
        if (!page_->CanClose()) return;
        angle_ = page_->GetAngle();
        CloseWindow(IDOK);
    }
    double Angle() const { return angle_; }
    VDMSDPage* Page() const { return page_; }

private:
    TSftTabs* tabs_;
    VDMSDPage* page_;
    double angle_;
};

}  // namespace

VLocalGridCoordinateTable::VLocalGridCoordinateTable(TWindow* parent, int id,
                                                     std::unique_ptr<VLocalGridTableRules> rules,
                                                     std::function<void()> changed)
    : VSftTreeTable(parent, id), rules_(std::move(rules)), changed_(std::move(changed)) {
    DefineColumns({kTextColName, kTextColRefX, kTextColRefY, kTextColLocalX, kTextColLocalY, kTextColResX,
                   kTextColResY});
    SetColumnAlignments({0, 2, 2, 2, 2, 2, 2});
    // The space after \xB0 ends the hex escape; a digit in its place would be read as part of it.
    SetSampleTexts({"Name567890", "179\xC2\xB0 59' 59.00000\"W", "179\xC2\xB0 59' 59.00000\"W", "10000.123",
                    "10000.123", "100.123", "100.123"});
}

VLocalGridCoordinateTable::~VLocalGridCoordinateTable() = default;

// Rows are added in the order of the rules' points, so a table row number also serves as a point
// index in the other methods.
void VLocalGridCoordinateTable::ShowRows() {
    ResetContent();
    for (int c = 0; c < VLocalGridTableRules::kColumns; ++c) SetColumnTitleText(c, rules_->ColumnTitle(c));
    for (int r = 0; r < rules_->Count(); ++r) {
        const int row = AddRow({rules_->CellText(r, 0), rules_->CellText(r, 1), rules_->CellText(r, 2),
                                rules_->CellText(r, 3), rules_->CellText(r, 4), rules_->CellText(r, 5),
                                rules_->CellText(r, 6)});
        // An enabled point is ticked; a disabled one stays out of the fit.
        SetItemBitmap(row, rules_->Point(r).IsEnabled() ? TItemPicture::Checked : TItemPicture::Unchecked);
    }
    // ResetContent has dropped the rows, so the selection is restored from the rules.
    if (rules_->Selected() >= 0) SetCurSel(rules_->Selected());
    if (changed_) changed_();
}

// Commits a typed text; the overload without a text opens the editor. The rows are rebuilt even
// after a refusal, and false makes EditCurrentCell ask again.
bool VLocalGridCoordinateTable::EditCell(int row, int column, const std::string& text) {
    bool ok = false;
    switch (rules_->CellKind(column)) {
    case VCellKind::Name: ok = rules_->CommitName(row, text); break;
    case VCellKind::Number: ok = rules_->CommitNumber(row, column, text); break;
    default: break;
    }
    ShowRows();
    return ok;
}

void VLocalGridCoordinateTable::EvKeyDown(unsigned key, unsigned repeatCount, unsigned flags) {
    VSftTreeTable::EvKeyDown(key, repeatCount, flags);
    constexpr unsigned kTab = 0x09, kSpace = 0x20, kInsert = 0x2D, kWxInsert = 324, kDelete = 0x2E, kF2 = 0x71;
    const bool shift = wxGetKeyState(WXK_SHIFT);
    // The base class has handled the key by now, so an arrow key has already moved the row. The
    // rules need that row before the commands below, which act on their selection.
    rules_->Select(GetCurSel());
    switch (key) {
    case kTab: TabFrom(GetCurSel(), std::max(GetSelectedColumn(), 0), shift); return;
    case kSpace: rules_->ToggleEnabled(); break;
    case kInsert:
    case kWxInsert: rules_->NewPoint(); break;
    case kDelete: rules_->DeleteSelectedPoint(); break;
    case kF2:
        if (rules_->Selected() >= 0) EditCell(rules_->Selected(), 0);
        return;
    // Other keys change no data, so the rebuild and the changed_ callback are skipped.
    default: return;
    }
    ShowRows();
}

void VLocalGridCoordinateTable::EditCell(int row, int column) {
    SetCurSel(row);
    SelectColumn(column);
    EditCurrentCell();
}

void VLocalGridCoordinateTable::EditCurrentCell() {
    const int row = GetCurSel();
    // With no column selected, editing starts at the name in column 0.
    const int column = std::max(GetSelectedColumn(), 0);
    if (row < 0 || rules_->CellKind(column) == VCellKind::None) return;
    rules_->Select(row);
    if (rules_->CellKind(column) == VCellKind::Angle) {
        const VCoordinate shown = rules_->Point(row).GetSlot1();
        // Column 1 edits the latitude, held in y, and the other angle column the longitude, held
        // in x.
        VSftTabsDmsDlg editor(GetParent(), column == 1 ? shown.y : shown.x, column == 1);
        if (editor.Execute() == IDOK) {
            rules_->SetCellValue(row, column, editor.Angle());
            ShowRows();
        }
        return;
    }
    const std::string shown = rules_->CellText(row, column);
    VCellEditDlg editor(GetParent(), shown);
    int result = IDCANCEL;
    // An unchanged text stores nothing (an empty cell stays empty).
    while ((result = editor.Execute()) != IDCANCEL && editor.Text() != shown && !EditCell(row, column, editor.Text())) {
    }
    // The move happens after the loop, so a refused text keeps the user in the cell.
    if (result == VCellEditDlg::kTabNext || result == VCellEditDlg::kTabBack)
        TabFrom(row, column, result == VCellEditDlg::kTabBack);
}

// Opens the editor of the neighbouring cell. Past either end of the table the focus goes to the
// next or previous control instead, and the result is false.
bool VLocalGridCoordinateTable::TabFrom(int row, int column, bool backward) {
    // The editable cells are columns 0 to 4, row after row.
    constexpr int kLastEditable = 4;
    if (row < 0) {
        // With no row selected, these values make the step below land just right: forward goes
        // from row -1, column 4 to row 0, column 0; backward goes from row 0, column 0 to row -1
        // and so leaves the table.
        row = backward ? 0 : -1;
        column = backward ? 0 : kLastEditable;
    }
    // Going back from a result column stops at the last editable one: from column 6, min(6, 5) - 1
    // gives 4. Forward from column 4 gives 5, which wraps to column 0 of the next row.
    column = backward ? std::min(column, kLastEditable + 1) - 1 : column + 1;
    if (column > kLastEditable) {
        column = 0;
        ++row;
    } else if (column < 0) {
        column = kLastEditable;
        --row;
    }
    // This also covers an empty table, where Count() is 0 and no row passes.
    if (row < 0 || row >= rules_->Count()) {
        GetHandle()->Navigate(backward ? wxNavigationKeyEvent::IsBackward : wxNavigationKeyEvent::IsForward);
        return false;
    }
    EditCell(row, column);
    return true;
}

