/*
 * Presents a wxWidgets book as a tab control whose page objects belong to the dialog code. The
 * book holds an empty panel for each tab, and pages_ holds the page bound to that tab at the same
 * index, or null. When the user picks a tab, the parent first gets ntLeaving and may call
 * CancelChange while handling it; ntBecameCurrent follows once the change stands. SelectAsUser
 * takes the same steps from code, while SetCurSel changes the tab silently. Tabs can be added only
 * after the window exists.
 */
#include "win/owlext/sfttabs/sfttabs.h"

#include <wx/notebook.h>
#include <wx/simplebook.h>
#include <wx/wx.h>

#include "platform/ui/module.h"
#include "platform/ui/placeholder.h"
#include "platform/ui/wxhost.h"
#include "win/owlext/sfttabs/tabsdlg.h"

namespace {
// Gives null for a null handle as well as for a window that is not a book, so callers test the
// result instead of asking IsWindow first.
wxBookCtrlBase* Book(owl::HWND h) { return dynamic_cast<wxBookCtrlBase*>(h); }
}  // namespace

TSftTabs::TSftTabs(owl::TWindow* parent, int id, int x, int y, int w, int h, owl::TModule* module)
    : owl::TControl(parent, id, {}, x, y, w, h, module) {}

TSftTabs::TSftTabs(owl::TWindow* parent, int resourceId, owl::TModule* module)
    : owl::TControl(parent, resourceId, module) {}

bool TSftTabs::Create() {
    // A repeated call succeeds without making a second window.
    if (IsWindow())
        return true;
    return owl::TakePlaceholder(*this) && owl::TControl::Create();
}

owl::HWND TSftTabs::CreateHandle(owl::HWND parentHandle) {
    const int id = Attr.Id > 0 ? Attr.Id : wxID_ANY;
    // The one place that reads tabRow_, which is why HideTabRow has no effect once the window is
    // made. A wxSimplebook shows its pages without tabs.
    wxBookCtrlBase* book = tabRow_ ? static_cast<wxBookCtrlBase*>(new wxNotebook(parentHandle, id, Position(), Extent()))
                                   : new wxSimplebook(parentHandle, id, Position(), Extent());
    book->Bind(wxEVT_NOTEBOOK_PAGE_CHANGING, [this, book](wxBookCtrlEvent& e) {
        // The change passes when the event is not from the control's current book, when no tab was
        // current before, or when the parent agrees. The parent is asked last, so the first two
        // cases send it no notification.
        if (GetHandle() != book || e.GetOldSelection() == wxNOT_FOUND || NotifyLeaving()) {
            e.Skip();
            return;
        }
        e.Veto();
        // GTK may switch even so; the change is then undone.
        revertTo_ = e.GetOldSelection();
    });
    book->Bind(wxEVT_NOTEBOOK_PAGE_CHANGED, [this, book](wxBookCtrlEvent& e) {
        e.Skip();
        if (GetHandle() != book)
            return;
        // When the old tab has been put back, the parent hears nothing, because for it that tab
        // never stopped being current.
        if (UndoRefusedChange())
            return;
        owl::NotifyParent(book, ntBecameCurrent);
    });
    return book;
}

bool TSftTabs::UndoRefusedChange() {
    if (revertTo_ < 0)
        return false;
    const int back = revertTo_;
    revertTo_ = -1;
    // ChangeSelection sends no page events, so putting the tab back does not ask the parent again.
    if (GetCurSel() != back)
        Book(GetHandle())->ChangeSelection(static_cast<size_t>(back));
    return true;
}

bool TSftTabs::NotifyLeaving() {
    // Cleared before the notification, so a CancelChange called at some other time does not count.
    // The answer is read straight after NotifyParent, so the parent has to decide while it handles
    // ntLeaving, not later.
    cancelled_ = false;
    owl::NotifyParent(GetHandle(), ntLeaving);
    const bool leave = !cancelled_;
    cancelled_ = false;
    return leave;
}

int TSftTabs::AddTab(const std::string& title) {
    wxBookCtrlBase* book = Book(GetHandle());
    if (!book)
        return -1;
    // The panel is what GetPageArea later returns: the page's own window is made inside it.
    book->AddPage(new wxPanel(book), owl::ToWx(title), false);
    // Grows in step with the book, so one index serves both; SetTabPage fills the slot.
    pages_.push_back(nullptr);
    return static_cast<int>(book->GetPageCount()) - 1;
}

int TSftTabs::AddTab(unsigned stringId, owl::TModule* module) {
    // The order is the module passed in, the parent's, then the control's own. With none of these
    // the program's string table is searched directly.
    if (!module)
        module = GetParent() && GetParent()->GetModule() ? GetParent()->GetModule() : GetModule();
    std::string title;
    if (module)
        module->LoadString(stringId, title);
    else if (const os::ResourceModule* program = os::ProgramModule(); program && program->FindString(stringId))
        title = program->FindString(stringId);
    // An empty text counts as a string not found, so no untitled tab is added.
    if (title.empty())
        return -1;
    return AddTab(title.substr(0, 80));
}

int TSftTabs::GetCount() const { return Book(GetHandle()) ? static_cast<int>(Book(GetHandle())->GetPageCount()) : 0; }

int TSftTabs::GetCurSel() const { return Book(GetHandle()) ? Book(GetHandle())->GetSelection() : -1; }

void TSftTabs::SetCurSel(int index) {
    if (wxBookCtrlBase* book = Book(GetHandle()); book && index >= 0 && index < GetCount())
        book->ChangeSelection(static_cast<size_t>(index));
}

bool TSftTabs::SelectAsUser(int index) {
    wxBookCtrlBase* book = Book(GetHandle());
    if (!book || index < 0 || index >= GetCount())
        return false;
    if (index == GetCurSel())
        return true;
    // ChangeSelection below raises no events, so both notifications are sent by hand here. A
    // refusal returns before the tab has moved.
    if (!NotifyLeaving())
        return false;
    book->ChangeSelection(static_cast<size_t>(index));
    owl::NotifyParent(book, ntBecameCurrent);
    // Asked again, because the parent may have selected another tab while handling
    // ntBecameCurrent.
    return GetCurSel() == index;
}

std::string TSftTabs::GetTabTitle(int index) const {
    wxBookCtrlBase* book = Book(GetHandle());
    return book && index >= 0 && index < GetCount() ? book->GetPageText(static_cast<size_t>(index)).utf8_string()
                                                    : std::string();
}

TSftTabsPage* TSftTabs::GetTabPage(int index) const {
    // Without a current tab GetCurSel gives -1 as well, and the range check then returns null.
    if (index == -1)
        index = GetCurSel();
    return index >= 0 && index < static_cast<int>(pages_.size()) ? pages_[static_cast<size_t>(index)] : nullptr;
}

void TSftTabs::SetTabPage(int index, TSftTabsPage* page) {
    if (index == -1)
        index = GetCurSel();
    if (index >= 0 && index < static_cast<int>(pages_.size()))
        pages_[static_cast<size_t>(index)] = page;
}

owl::HWND TSftTabs::GetPageArea(int index) const {
    if (index == -1)
        index = GetCurSel();
    wxBookCtrlBase* book = Book(GetHandle());
    return book && index >= 0 && index < GetCount() ? book->GetPage(static_cast<size_t>(index)) : nullptr;
}

void vDeleteTabPages(owl::TWindow* window) {
    if (!window)
        return;
    const std::vector<owl::TWindow*> children = window->GetChildren();
    for (owl::TWindow* child : children) {
        auto* tabs = dynamic_cast<TSftTabs*>(child);
        if (!tabs)
            continue;
        // GetCount is 0 for a control without a window, so this must run while the tab controls
        // still exist on screen; otherwise no page is deleted.
        for (int i = 0; i < tabs->GetCount(); ++i) {
            TSftTabsPage* page = tabs->GetTabPage(i);
            // Unbound before the delete, so the control never holds a pointer to a page being
            // destroyed.
            tabs->SetTabPage(i, nullptr);
            delete page;
        }
    }
}
