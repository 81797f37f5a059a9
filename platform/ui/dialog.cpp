/*
 * Builds a wxDialog and its controls from a template table, converting dialog units to pixels, and
 * runs it modally or modeless. Commands reach CmOk and CmCancel through the response table and end
 * in Destroy. Modal and ReturnValue tie the two halves of a modal run together: Destroy only ends
 * the loop with a result, and DoExecute then takes the window down and returns that result.
 */
#include "platform/ui/dialog.h"

#include <algorithm>

#include <wx/wx.h>

#include "platform/ui/controls.h"
#include "platform/ui/fittext.h"
#include "platform/ui/modalscript.h"
#include "platform/ui/onscreen.h"
#include "platform/ui/typeahead.h"
#include "platform/ui/wxhost.h"

namespace owl {

namespace {

// Rounds to the nearest integer, halves away from zero, for a positive c: 5 * 7 / 4 is (35 + 2) /
// 4 = 9, and -5 gives -9. The product is formed in 64 bits so that it cannot overflow an int.
int MulDiv(int a, int b, int c) {
    long long p = static_cast<long long>(a) * b;
    return static_cast<int>((p >= 0 ? p + c / 2 : p - c / 2) / c);
}

// Escape gives the dialog the Cancel command, from its Cancel button when
// it has one, and nothing while that button is disabled. A dialog without
// Cancel gets the command all the same and decides: a dialog's own Cancel
// closes it, an OK-only message box ends with OK.
void PressEscapeIn(TWindow& dialog) {
    HWND cancel = dialog.GetDlgItem(IDCANCEL);
    if (cancel && !cancel->IsEnabled())
        return;
    dialog.HandleMessage(WM_COMMAND, MakeParam1(static_cast<unsigned>(IDCANCEL), BN_CLICKED),
                         reinterpret_cast<TParam2>(cancel));
}

}  // namespace

TSize DialogUnitBase() {
    // Measured once, at the first call, and kept for the life of the process, so wx must be
    // running by then.
    static TSize base = [] {
        wxBitmap bmp(1, 1);
        wxMemoryDC dc(bmp);
        dc.SetFont(DefaultFont());
        wxCoord w = 0, h = 0;
        dc.GetTextExtent("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", &w, &h);
        // The string holds 52 letters: w / 26 is the width of two, and adding 1 before halving
        // rounds up. A width of 390 gives 15, then 16 / 2 = 8.
        return TSize{(w / 26 + 1) / 2, h};
    }();
    return base;
}

int DialogUnitsToPixelsX(int du) { return MulDiv(du, DialogUnitBase().cx, 4); }
int DialogUnitsToPixelsY(int du) { return MulDiv(du, DialogUnitBase().cy, 8); }

int ComboBoxFieldHeight(int pixels) {
    constexpr int kFieldUnits = 14;
    const int field = DialogUnitsToPixelsY(kFieldUnits);
    // With a character height of 16 the field is (14 * 16 + 4) / 8 = 28 pixels: 100 is cut to 28,
    // 20 stays, and 0 or less gives 28.
    return pixels > 0 ? std::min(pixels, field) : field;
}

TDialog::TDialog(TWindow* parent, TResId resId, TModule* module) : TWindow(parent, {}, module), ResId(resId) {
    Attr.Style = WS_VISIBLE;
}

TDialog::TDialog(TWindow* parent, const TDialogRes& res, TModule* module)
    : TWindow(parent, {}, module), OwnRes(res) {
    Attr.Style = WS_VISIBLE;
}

TDialog::~TDialog() {
    // During destruction the call binds to this class's Destroy, so a subclass's override does not
    // run here.
    if (GetHandle())
        Destroy(IDCANCEL);
}

const TDialogRes* TDialog::GetResource() const {
    // A table given to the constructor wins over the module's. A null result makes CreateHandle
    // fail.
    if (OwnRes)
        return &*OwnRes;
    return GetModule() ? GetModule()->FindDialog(ResId) : nullptr;
}

TRect TDialog::MapDialogRect(const TRect& r) const {
    // Each edge is rounded by itself, so a width can differ by a pixel from the converted width.
    // With 7 pixels per character, units 1 to 3 map to 2 and 5, 3 pixels wide, while 2 units alone
    // convert to 4.
    return TRect(DialogUnitsToPixelsX(r.left), DialogUnitsToPixelsY(r.top), DialogUnitsToPixelsX(r.right),
                 DialogUnitsToPixelsY(r.bottom));
}

HWND TDialog::CreateHandle(HWND parentHandle) {
    const TDialogRes* res = GetResource();
    if (!res)
        return nullptr;
    HWND owner = parentHandle ? wxGetTopLevelParent(parentHandle) : nullptr;
    long style = res->Popup ? (wxBORDER_SIMPLE | wxFRAME_NO_TASKBAR) : wxDEFAULT_DIALOG_STYLE;
    if (Attr.ExStyle & WS_EX_TOPMOST)
        style |= wxSTAY_ON_TOP;
    // A title set beforehand overrides the template's caption; either way Title ends up holding
    // the text shown.
    std::string caption = Title.empty() ? res->Caption : Title;
    Title = caption;
    auto* dlg = new wxDialog(owner, wxID_ANY, ToWx(caption), wxDefaultPosition, wxDefaultSize, style);
    dlg->SetFont(DefaultFont());
    // The template's size is that of the client area, so borders and the title bar come on top of
    // it.
    dlg->SetClientSize(DialogUnitsToPixelsX(res->Cx), DialogUnitsToPixelsY(res->Cy));
    CreateControls(dlg, *res);
    // The hook below gives Escape its meaning; the platform's own would
    // look for a Cancel button by the platform's id.
    dlg->SetEscapeId(wxID_NONE);
    // The hook sees keys before the controls do, so whatever is not a plain Escape must be skipped
    // on or typing would stop working.
    dlg->Bind(wxEVT_CHAR_HOOK, [dlg](wxKeyEvent& e) {
        TWindow* self = GetWindowPtr(dlg);
        if (self && e.GetKeyCode() == WXK_ESCAPE && !e.HasAnyModifiers())
            PressEscapeIn(*self);
        else
            e.Skip();
    });
    // A pop-up (a splash, a drop-down list) is placed by its caller; so is a
    // dialog without an owner, which stays where it is made: moved under the
    // pointer of a display without a window manager it would take the focus.
    if (owner && res->Popup)
        dlg->CentreOnParent();
    else if (owner)
        CentreOverOwner(*dlg);
    return dlg;
}

void TDialog::CreateControls(HWND dlg, const TDialogRes& res) {
    for (const TControlRes& c : res.Controls) {
        wxPoint pos(DialogUnitsToPixelsX(c.X), DialogUnitsToPixelsY(c.Y));
        wxSize size(DialogUnitsToPixelsX(c.Cx), DialogUnitsToPixelsY(c.Cy));
        int id = c.Id == -1 ? wxID_ANY : c.Id;
        wxString text = ToWx(c.Text);
        wxWindow* w = nullptr;
        switch (c.Kind) {
        case TControlKind::Static:
            w = new wxStaticText(dlg, id, text, pos, size,
                                 wxST_NO_AUTORESIZE | (c.Style & SS_RIGHT ? wxALIGN_RIGHT : 0));
            break;
        case TControlKind::Frame:
            w = new wxWindow(dlg, id, pos, size, wxBORDER_SIMPLE);
            break;
        case TControlKind::Icon:
            w = new wxStaticBitmap(dlg, id, wxBitmap(), pos, size);
            break;
        case TControlKind::Button:
        case TControlKind::DefButton: {
            auto* b = new wxButton(dlg, id, text, pos, size);
            if (c.Kind == TControlKind::DefButton)
                b->SetDefault();
            w = b;
            break;
        }
        case TControlKind::CheckBox:
            w = new wxCheckBox(dlg, id, text, pos, size);
            break;
        case TControlKind::RadioButton:
            // A button without WS_GROUP joins the group begun before it, so the order of the
            // controls in the template decides the grouping.
            w = new wxRadioButton(dlg, id, text, pos, size, c.Style & WS_GROUP ? wxRB_GROUP : 0);
            break;
        case TControlKind::GroupBox:
            w = new wxStaticBox(dlg, id, text, pos, size);
            break;
        case TControlKind::Edit:
            w = new wxTextCtrl(dlg, id, text, pos, size);
            break;
        case TControlKind::ListBox:
            w = new wxListBox(dlg, id, pos, size, 0, nullptr,
                              (c.Style & LBS_SORT ? wxLB_SORT : 0) | (c.Style & LBS_EXTENDEDSEL ? wxLB_EXTENDED : 0));
            break;
        case TControlKind::ComboBox:
        case TControlKind::ComboList:
            size.y = ComboBoxFieldHeight(size.y);
            w = new wxComboBox(dlg, id, text, pos, size, 0, nullptr,
                               c.Kind == TControlKind::ComboList ? wxCB_READONLY : wxCB_DROPDOWN);
            if (c.Kind == TControlKind::ComboList)
                ChooseItemsByTyping(*static_cast<wxComboBox*>(w));
            break;
        }
        w->SetFont(DefaultFont());
        if (c.Hidden)
            w->Hide();
        if (c.Style & WS_DISABLED)
            w->Disable();
        BindChildNotifications(w);
    }
}

bool TDialog::DialogFunction(TMsgId, TParam1, TParam2) { return false; }

TResult TDialog::DefaultProcessing(TMsgId msg, TParam1 p1, TParam2 p2) {
    // DialogFunction comes first and can swallow a message; the sender then gets 1, whatever the
    // message was.
    if (DialogFunction(msg, p1, p2))
        return 1;
    if (msg == WM_CHILDINVALID) {
        // The invalid field handles its own report and refocus.
        if (TWindow* field = GetWindowPtr(reinterpret_cast<HWND>(p2)); field && field != this)
            field->HandleMessage(WM_CHILDINVALID, p1, 0);
        return 0;
    }
    if (msg == STM_SETICON)
        return 0;
    return TWindow::DefaultProcessing(msg, p1, p2);
}

bool TDialog::Create() {
    if (GetHandle())
        return true;
    return DoCreate();
}

bool TDialog::DoCreate() {
    // The base is named directly because Create calls DoCreate; an unqualified call would recurse.
    if (!TWindow::Create())
        return false;
    // Fitted before showing, so the controls are not seen to move.
    FitControlsToText(*GetHandle());
    if (Attr.Style & WS_VISIBLE)
        GetHandle()->Show();
    return true;
}

int TDialog::Execute() { return DoExecute(); }

int TDialog::DoExecute() {
    Register();
    uint32_t style = Attr.Style;
    // WS_VISIBLE is off only while the window is made, since ShowModal does the showing. The style
    // is put back before the result is checked, so a failure leaves it unchanged too.
    Attr.Style &= ~WS_VISIBLE;
    bool made = TWindow::Create();
    Attr.Style = style;
    if (!made)
        return -1;
    FitControlsToText(*GetHandle());
    auto* dlg = dynamic_cast<wxDialog*>(GetHandle());
    if (!dlg)
        return -1;
    Modal = true;
    ReturnValue = IDCANCEL;
    // A false result skips the loop: the dialog is taken down and reported as cancelled.
    if (!ModalLoopStarted(*this)) {
        Modal = false;
        Destroy(IDCANCEL);
        return IDCANCEL;
    }
    ReturnValue = dlg->ShowModal();
    Modal = false;
    // The handle may have gone during the loop. The base's Destroy is named so that an override
    // which ended the loop does not run a second time.
    if (GetHandle())
        TWindow::Destroy(ReturnValue);
    return ReturnValue;
}

void TDialog::Destroy(int retVal) {
    ReturnValue = retVal;
    if (Modal) {
        // While the loop runs the window must survive, as the call may come from one of its own
        // event handlers; DoExecute destroys it once ShowModal returns.
        if (auto* dlg = dynamic_cast<wxDialog*>(GetHandle()); dlg && dlg->IsModal()) {
            dlg->EndModal(retVal);
            return;
        }
    }
    TWindow::Destroy(retVal);
}

void TDialog::CloseWindow(int retVal) {
    // Cancelling does not ask CanClose, so an invalid entry cannot keep the user in the dialog;
    // other results need its consent.
    if (retVal == IDCANCEL || CanClose())
        Destroy(retVal);
}

// Goes through the virtual CmCancel, so a subclass that overrides it also decides what closing the
// window does.
void TDialog::EvClose() { CmCancel(); }

void TDialog::CmOk() { CloseWindow(IDOK); }

void TDialog::CmCancel() { Destroy(IDCANCEL); }

bool TDialog::Find(TEventInfo& info) {
    // The entries point to virtual methods, so overriding CmOk or CmCancel is enough without a new
    // entry. Ids not listed here go on to TWindow.
    static const TResponseTable table{
        OnCommand(IDOK, &TDialog::CmOk),
        OnCommand(IDCANCEL, &TDialog::CmCancel),
    };
    return table.Find(*this, info) || TWindow::Find(info);
}

void TDialog::PressButton(int id) {
    HWND button = GetDlgItem(id);
    // Unlike Escape, this does not check whether the button is enabled; if there is none, the
    // command goes out with a null control.
    HandleMessage(WM_COMMAND, MakeParam1(static_cast<unsigned>(id), BN_CLICKED), reinterpret_cast<TParam2>(button));
}

}  // namespace owl
