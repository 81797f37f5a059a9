/*
 * Carries a choice in the list to the closing of the dialog around it. A mouse release in the list
 * posts WM_LISTCLICK to the dialog, whose table leads it through OnListClick to OnChoose, where OK
 * arrives too. OnChoose closes only a single-selection list; OnDismiss, reached by Cancel and by
 * loss of focus, closes either kind. WM_CLOSE is posted, so the running handler finishes before
 * the dialog deletes itself.
 */
#include "win/owlext/centrdlg/dlglist.h"

#include "platform/ui/module.h"

using namespace owl;

namespace {

// Resource 20050: an empty, caption-less 1 x 1 pop-up.
TModule& ProgramModuleWithListResource() {
    // Called while the base class is being constructed, so the resource exists before the dialog
    // refers to it; later dialogs find it already there.
    TModule& module = ProgramModule();
    if (!module.FindDialog(VDialogListBox::kResourceId)) {
        TDialogRes res;
        res.Cx = 1;
        res.Cy = 1;
        res.Popup = true;
        module.AddDialog(VDialogListBox::kResourceId, res);
    }
    return module;
}

}  // namespace

VListBoxSelect::VListBoxSelect(TWindow* parent, int resourceId, TModule* module)
    : TListBox(parent, resourceId, module) {}

VListBoxSelect::VListBoxSelect(TWindow* parent, int id, int x, int y, int w, int h, TModule* module)
    : TListBox(parent, id, x, y, w, h, module) {}

void VListBoxSelect::EvLButtonUp(unsigned modKeys, const TPoint& point) {
    TListBox::EvLButtonUp(modKeys, point);
    // Posted, so that the list's own handling of the click has updated the selection.
    if (GetParent())
        GetParent()->PostMessage(WM_LISTCLICK, 0, 0);
}

VDialogListBox::VDialogListBox(TWindow* parent, const TFont& font, bool several)
    : VDialog(parent, kResourceId, &ProgramModuleWithListResource()), font_(font), keepOpen_(several) {
    SetFlag(wfDeleteOnClose);
    // The 1 x 1 size is provisional: EvSize stretches the list over the client area.
    list_ = new VListBoxSelect(this, kListId, 0, 0, 1, 1);
    list_->Attr.Style |= WS_VSCROLL | WS_BORDER | LBS_NOTIFY;
    // Without LBS_SORT the entries keep the order in which they were added.
    list_->Attr.Style &= ~LBS_SORT;
    if (several)
        list_->Attr.Style |= LBS_EXTENDEDSEL;
}

bool VDialogListBox::Find(TEventInfo& info) {
    static const TResponseTable table{
        OnCommand(IDCANCEL, &VDialogListBox::OnDismiss),
        OnCommand(IDOK, &VDialogListBox::OnChoose),
        OnMessage(WM_LISTCLICK, &VDialogListBox::OnListClick),
        OnChildNotify(kListId, LBN_KILLFOCUS, &VDialogListBox::OnDismiss),
    };
    return table.Find(*this, info) || VDialog::Find(info);
}

void VDialogListBox::SetupWindow() {
    VDialog::SetupWindow();
    list_->SetWindowFont(font_, true);
    EvSize(0, GetClientRect().Size());
}

void VDialogListBox::EvSize(unsigned sizeType, const TSize& size) {
    VDialog::EvSize(sizeType, size);
    // A size message can come before the list has its window.
    if (list_->IsWindow())
        list_->MoveWindow(0, 0, size.cx, size.cy, true);
}

void VDialogListBox::OnChoose() {
    if (!keepOpen_)
        PostMessage(WM_CLOSE);
}

void VDialogListBox::OnDismiss() { PostMessage(WM_CLOSE); }

TResult VDialogListBox::OnListClick(TParam1, TParam2) {
    OnChoose();
    return 1;
}
