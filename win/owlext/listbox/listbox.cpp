/*
 * Fills a list box from a transfer record, reads it back, and returns the focus to an edit whose
 * text its validator rejects. Transfer works through the virtual list operations, so a derived
 * list that keeps its own lines goes through the same loops. For the focus, SetupWindow binds to
 * the sibling controls, OnSiblingLostFocus notes which one lost the focus last, and EvSetFocus
 * queues a check that falls back on that note. The destructor takes the bindings away again.
 */
#include "win/owlext/listbox/listbox.h"

#include <algorithm>

#include <wx/listbox.h>
#include <wx/event.h>

#include "indep/except/pointer.h"

void TListBoxData::AddStringItem(const std::string& text, uintptr_t data, bool selected) {
    // The size before the push is the index the new line is about to get, so this must come before
    // the text is added.
    if (selected)
        SelIndices.push_back(static_cast<int>(Strings.size()));
    Strings.push_back(text);
    ItemDatas.push_back(data);
}

VListBox::VListBox(owl::TWindow* parent, int resourceId, owl::TModule* module)
    : owl::TListBox(parent, resourceId, module) {}

VListBox::VListBox(owl::TWindow* parent, int id, int x, int y, int w, int h, owl::TModule* module)
    : owl::TListBox(parent, id, x, y, w, h, module) {}

owl::HWND VListBox::CreateHandle(owl::HWND parentHandle) {
    // The toolkit's style bits become wxWidgets ones here. Extended selection wins when both it
    // and multiple selection are set.
    long style = (Attr.Style & owl::LBS_SORT) ? wxLB_SORT : 0;
    if (Attr.Style & owl::LBS_EXTENDEDSEL)
        style |= wxLB_EXTENDED;
    else if (Attr.Style & LBS_MULTIPLESEL)
        style |= wxLB_MULTIPLE;
    return new wxListBox(parentHandle, Attr.Id > 0 ? Attr.Id : wxID_ANY, Position(), Extent(), 0, nullptr, style);
}

int VListBox::AddString(const std::string& text) { return owl::TListBox::AddString(text); }
int VListBox::InsertString(const std::string& text, int index) { return owl::TListBox::InsertString(text, index); }
int VListBox::DeleteString(int index) { return owl::TListBox::DeleteString(index); }
void VListBox::ClearList() { owl::TListBox::ClearList(); }
int VListBox::SetItemData(int index, uintptr_t data) { return owl::TListBox::SetItemData(index, data); }
int VListBox::GetCount() const { return owl::TListBox::GetCount(); }
std::string VListBox::GetString(int index) const { return owl::TListBox::GetString(index); }
uintptr_t VListBox::GetItemData(int index) const { return owl::TListBox::GetItemData(index); }
int VListBox::GetSelIndex() const { return owl::TListBox::GetSelIndex(); }
int VListBox::SetSelIndex(int index) { return owl::TListBox::SetSelIndex(index); }
int VListBox::FindExactString(const std::string& text, int startIndex) const {
    return owl::TListBox::FindExactString(text, startIndex);
}

bool VListBox::IsMultipleSel() const {
    const owl::HWND h = GetHandle();
    return h && (h->HasFlag(wxLB_MULTIPLE) || h->HasFlag(wxLB_EXTENDED));
}

bool VListBox::SetSel(int index, bool select) {
    // The cast gives null before the window exists, and also for a derived list whose window is no
    // wxListBox; such a list needs its own override.
    auto* list = dynamic_cast<wxListBox*>(GetHandle());
    if (!list || index < 0 || index >= GetCount())
        return false;
    list->SetSelection(index, select);
    return true;
}

std::vector<int> VListBox::GetSelIndexes() const {
    std::vector<int> out;
    if (auto* list = dynamic_cast<wxListBox*>(GetHandle())) {
        wxArrayInt selections;
        list->GetSelections(selections);
        out.assign(selections.begin(), selections.end());
    }
    return out;
}

unsigned VListBox::Transfer(TListBoxData* data, owl::TTransferDirection direction) {
    VXCheckPtr(data);
    if (direction == owl::tdGetData) {
        *data = TListBoxData{};
        for (int i = 0; i < GetCount(); ++i)
            data->AddStringItem(GetString(i), GetItemData(i));
        // A single-selection list adds its one index in the next step, or none when GetSelIndex is
        // negative.
        data->SelIndices = IsMultipleSel() ? GetSelIndexes() : std::vector<int>{};
        if (!IsMultipleSel() && GetSelIndex() >= 0)
            data->SelIndices.push_back(GetSelIndex());
    } else if (direction == owl::tdSetData) {
        ClearList();
        // A sorting list puts each line where it belongs, so the lines to
        // select are remembered where they landed, not where the record has them.
        std::vector<int> landed;
        // Example for a sorted list given b (selected), a, c (selected): b lands at 0, a lands at
        // 0 and pushes b to 1, c lands at 2. The lines to select are then 1 and 2, while the
        // record names 0 and 2.
        for (std::size_t i = 0; i < data->Strings.size(); ++i) {
            const int index = AddString(data->Strings[i]);
            // A record may hold fewer data values than lines; the lines beyond them get no data
            // call.
            if (i < data->ItemDatas.size())
                SetItemData(index, data->ItemDatas[i]);
            // A line inserted at or before a remembered one moves that one down by one.
            for (int& earlier : landed)
                if (earlier >= index)
                    ++earlier;
            if (std::find(data->SelIndices.begin(), data->SelIndices.end(), static_cast<int>(i)) !=
                data->SelIndices.end())
                landed.push_back(index);
        }
        if (IsMultipleSel()) {
            for (int index : landed)
                SetSel(index, true);
        } else {
            // With several lines marked in the record, the one that comes first in the record is
            // selected, wherever it landed. With none marked, -1 clears the selection.
            SetSelIndex(landed.empty() ? -1 : landed.front());
        }
    }
    return sizeof(TListBoxData);
}

VListBox::~VListBox() {
    // A sibling may have been destroyed before the list, so its handle is checked before it is
    // used. A sibling that lives on must not keep a handler that points to a destroyed list.
    for (owl::HWND sibling : watched_)
        if (owl::IsWindowHandle(sibling))
            sibling->Unbind(wxEVT_KILL_FOCUS, &VListBox::OnSiblingLostFocus, this);
}

void VListBox::SetupWindow() {
    owl::TListBox::SetupWindow();
    // The platform does not say which window lost the focus to the list, so
    // the list notes it as its dialog's other controls lose the focus.
    if (GetParent() && GetParent()->GetHandle())
        for (wxWindow* sibling : GetParent()->GetHandle()->GetChildren())
            if (sibling != GetHandle() && !sibling->IsTopLevel()) {
                sibling->Bind(wxEVT_KILL_FOCUS, &VListBox::OnSiblingLostFocus, this);
                watched_.push_back(sibling);
            }
}

void VListBox::OnSiblingLostFocus(wxFocusEvent& e) {
    // Skipping lets the sibling's own handling of the lost focus go on.
    e.Skip();
    lastLostFocus_ = dynamic_cast<wxWindow*>(e.GetEventObject());
}

void VListBox::EvSetFocus(owl::HWND lostFocus) {
    owl::TListBox::EvSetFocus(lostFocus);
    // The platform tells the window that lost the focus only after this one
    // gained it, and ignores a focus change made meanwhile: the edit takes
    // the focus back once the move is done.
    const owl::HWND self = GetHandle();
    self->CallAfter([this, self, lostFocus] {
        // The call runs later from the event loop, when the window may no longer belong to this
        // object. The test compares pointers only, and members are read after it.
        if (owl::TWindow::GetWindowPtr(self) != this)
            return;
        const owl::HWND left = lostFocus ? lostFocus : lastLostFocus_;
        auto* edit = dynamic_cast<owl::TEdit*>(owl::TWindow::GetWindowPtr(left));
        if (edit && edit->GetValidator() && !edit->IsValid(false))
            edit->SetFocus();
    });
}
