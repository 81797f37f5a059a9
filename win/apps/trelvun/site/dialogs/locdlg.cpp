/*
 * Runs a dialog in which the user picks or types a location's name and edits its coordinate on a
 * tabbed page. Control events pass through the response table in Find to small handlers, which
 * hand choosing, New and Delete on to Editor(). SetupWindow starts that editor once the controls
 * are ready, and CloseWindow keeps the projection choice for after the dialog. While code changes
 * the name box, showing_ is set so that the notifications this causes are not taken for the
 * user's.
 */
#include "win/apps/trelvun/site/dialogs/locdlg.h"

#include <algorithm>
#include <cstdio>
#include <exception>

#include <wx/button.h>
#include <wx/dialog.h>

#include "platform/ui/controls.h"
#include "win/apps/trelvun/site/sitetexts.h"
#include "win/owlext/centrdlg/centrdlg.h"
#include "win/winext/msgboxr.h"

using namespace owl;

// A page that has no window yet is read without the field check. With a window, CanClose must pass
// first, so c stays untouched when a field is invalid.
bool VCoordinatePageEntry::GetCoordinate(VCoordinate& c) {
    // An invalid field has said why and taken the focus back.
    if (page_.IsWindow() && !page_.CanClose()) return false;
    return page_.GetCoordinate(&c);
}

// entry_ is built from *page_, so the class must declare page_ before entry_, whatever the order
// written here.
VLocationDlg::VLocationDlg(TWindow* parent, TResId resId, uint16_t capacity, TModule* module)
    : TSftTabsDialog(parent, resId, module), name_(new TComboBox(this, IDC_LOCATION_NAME)),
      tabs_(new TSftTabs(this, IDC_LOCATION_TABS)), page_(new VCoordinateDPage(this, true)), entry_(*page_),
      capacity_(capacity) {}

VLocationDlg::VLocationDlg(TWindow* parent, TResId resId, uint16_t capacity, const VCoordinate& at,
                           TModule* module)
    : VLocationDlg(parent, resId, capacity, module) {
    at_ = at;
}

bool VLocationDlg::Find(TEventInfo& info) {
    static const TResponseTable table{
        OnCommand(IDC_LOCATION_NEW, &VLocationDlg::CmNew),
        OnCommand(IDC_LOCATION_DELETE, &VLocationDlg::CmDelete),
        OnChildNotify(IDC_LOCATION_NAME, CBN_SELCHANGE, &VLocationDlg::CbnNameChange),
        OnChildNotify(IDC_LOCATION_NAME, EN_CHANGE, &VLocationDlg::NameEdited),
    };
    return table.Find(*this, info) || TSftTabsDialog::Find(info);
}

void VLocationDlg::SetupWindow() {
    try {
        TSftTabsDialog::SetupWindow();
        tabs_->AddTab("Coordinates");
        tabs_->SetTabPage(0, page_);
        ActivateTabs(0, tabs_);
        // The hook sees a key before the focused control does. Tab moves forward and Shift+Tab
        // back; other keys, Ctrl or Alt with Tab, and a Tab that MoveFocus could not use are
        // skipped on to the toolkit.
        GetHandle()->Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& e) {
            if (e.GetKeyCode() != WXK_TAB || e.ControlDown() || e.AltDown() || !MoveFocus(!e.ShiftDown()))
                e.Skip();
        });
        VCentreDialog(this).Centre();
        name_->LimitText(capacity_);
        Editor().Start(at_ ? &*at_ : nullptr);
    } catch (const std::exception& e) {
        CannotOpen(e.what());
    }
}

bool VLocationDlg::MoveFocus(bool forward) {
    // The fields as the user reads them: the name, the coordinate page, then
    // the buttons in the template's order. The toolkit's own order would stop
    // on the name's drop-down button and on the rows of tabs.
    std::vector<HWND> stops = {name_->GetHandle()};
    const std::vector<HWND> page = page_->TabStops();
    stops.insert(stops.end(), page.begin(), page.end());
    for (wxWindow* child : GetHandle()->GetChildren())
        if (dynamic_cast<wxButton*>(child)) stops.push_back(child);
    std::erase_if(stops, [](HWND w) { return !w || !w->IsShownOnScreen() || !w->IsEnabled(); });
    wxWindow* focus = wxWindow::FindFocus();
    // The focus may sit on an inner window of a composite control, so a stop also matches when it
    // contains the focused window.
    const auto at = std::find_if(stops.begin(), stops.end(),
                                 [focus](HWND w) { return focus && (w == focus || w->IsDescendant(focus)); });
    if (at == stops.end() || stops.size() < 2) return false;
    const std::size_t n = stops.size(), i = static_cast<std::size_t>(at - stops.begin());
    // The order wraps at both ends: with five stops, forward from 4 gives 0 and back from 0 gives
    // (0 + 5 - 1) % 5 = 4. Adding n first keeps the unsigned index from going below zero.
    stops[forward ? (i + 1) % n : (i + n - 1) % n]->SetFocus();
    return true;
}

void VLocationDlg::CannotOpen(const std::string& why) {
    const std::string caption = GetCaption().substr(0, 32);
    const std::string format = sSiteText(kTextDialogCannotOpen);
    // The reason may be long (a path): the text is as long as it needs.
    std::string text(format.size() + caption.size() + why.size() + 1, '\0');
    const int n = std::snprintf(text.data(), text.size(), format.c_str(), caption.c_str(), why.c_str());
    // snprintf returns the length it wanted, or a negative value on failure. The resize drops the
    // terminator and spare bytes; a failure leaves an empty text.
    text.resize(n > 0 ? std::min(static_cast<size_t>(n), text.size() - 1) : 0);
    iMessageBox(GetHandle(), text.c_str(), sSiteText(kTextSiteCaption).c_str(), os::MB_OK | os::MB_ICONEXCLAMATION,
                nullptr);
    // The window exists now; its modal loop, once running, takes the close.
    PostMessage(WM_CLOSE);
}

// The projection choice is read before the base class closes the window, while the page can still
// be asked, and whatever retVal is.
void VLocationDlg::CloseWindow(int retVal) {
    const VCoordinateEntry& page = Editor().Page();
    projectionId_ = page.GetSelectedProjectionId();
    projectionChanged_ = page.IsProjectionChanged();
    TSftTabsDialog::CloseWindow(retVal);
}

std::string VLocationDlg::NameText() const { return entered_; }

// A negative current shows an empty name; otherwise it must be an index into names. entered_ is
// read back from the box, so it holds the text as the control shows it.
void VLocationDlg::ShowNames(const std::vector<std::string>& names, int current) {
    showing_ = true;
    name_->ClearList();
    for (const std::string& n : names)
        name_->AddString(n);
    if (current >= 0) {
        name_->SetSelIndex(current);
        name_->SetText(names[static_cast<size_t>(current)]);
    } else {
        name_->SetText("");
    }
    entered_ = name_->GetText();
    showing_ = false;
}

void VLocationDlg::FocusName() { name_->SetFocus(); }

void VLocationDlg::EnableDelete(bool on) {
    if (HWND button = GetDlgItem(IDC_LOCATION_DELETE))
        owl::EnableWindow(button, on);
}

void VLocationDlg::CbnNameChange() {
    if (!showing_)
        Editor().NameChosen(name_->GetSelIndex());
}

void VLocationDlg::NameEdited() {
    if (showing_)
        return;
    const std::string typed = name_->GetText();
    const std::string kept = NameTyped(typed);
    if (kept != typed) {
        // The caret stays after the characters typed before it that were kept.
        int start = 0, end = 0;
        name_->GetEditSel(start, end);
        // Filtering only the text before the caret gives its new place: with the caret at 5 and
        // one character dropped before it, it lands at 4.
        const int caret = static_cast<int>(NameTyped(typed.substr(0, static_cast<size_t>(std::max(end, 0)))).size());
        showing_ = true;
        name_->SetText(kept);
        name_->SetEditSel(caret, caret);
        showing_ = false;
    }
    // A text that is the chosen list entry's comes from the choice, not from typing.
    if (name_->GetSelIndex() < 0)
        entered_ = kept;
}

void VLocationDlg::CmNew() {
    if (CanClose())
        Editor().New();
}

// Unlike CmNew, this does not ask CanClose, so an invalid field does not hold up a delete.
void VLocationDlg::CmDelete() { Editor().Delete(); }
