#pragma once
// A pop-up list: a caption-less dialog filled by one list box, that closes
// itself when a choice is made (single selection), on Cancel or when the list
// loses the focus. It deletes itself when it closes.

#include "platform/ui/controls.h"
#include "win/owlext/centrdlg/vdialog.h"

// Window message a VListBoxSelect sends its parent after a click.
inline constexpr owl::TMsgId WM_LISTCLICK = owl::WM_USER + 100;

class VListBoxSelect : public owl::TListBox {
public:
    VListBoxSelect(owl::TWindow* parent, int resourceId, owl::TModule* module = nullptr);
    VListBoxSelect(owl::TWindow* parent, int id, int x, int y, int w, int h, owl::TModule* module = nullptr);
    int SetItemData(int index, uintptr_t data) { return TListBox::SetItemData(index, data); }
    void ClearList() { TListBox::ClearList(); }
    void EvLButtonUp(unsigned modKeys, const owl::TPoint& point) override;
};

class VDialogListBox : public VDialog {
public:
    VDialogListBox(owl::TWindow* parent, const owl::TFont& font, bool several);

    virtual void OnChoose();
    virtual void OnDismiss();
    virtual owl::TResult OnListClick(owl::TParam1, owl::TParam2);
    bool Find(owl::TEventInfo& info) override;
    void SetupWindow() override;
    void EvSize(unsigned sizeType, const owl::TSize& size) override;

    VListBoxSelect* GetList() const { return list_; }
    bool KeepsOpen() const { return keepOpen_; }

    static constexpr int kResourceId = 20050;
    static constexpr int kListId = 101;

private:
    owl::TFont font_;
    VListBoxSelect* list_;
    bool keepOpen_;
};
