#include "platform/ui/menu.h"

#include <wx/wx.h>

#include "platform/ui/commandenabler.h"
#include "platform/ui/modalscript.h"
#include "platform/ui/window.h"
#include "platform/ui/wxhost.h"

namespace owl {

wxMenu* BuildMenu(const std::vector<TMenuItemRes>& items) {
    auto* menu = new wxMenu;
    for (const TMenuItemRes& item : items) {
        if (!item.Popup.empty())
            menu->AppendSubMenu(BuildMenu(item.Popup), ToWx(item.Text));
        else if (item.Id == 0 && item.Text.empty())
            menu->AppendSeparator();
        else
            menu->Append(static_cast<int>(item.Id), ToWx(item.Text));
    }
    return menu;
}

namespace {

// A built item keeps its kind; it goes back in its place as a check item.
wxMenuItem* MakeCheckable(wxMenu& menu, wxMenuItem* item) {
    const wxMenuItemList& items = menu.GetMenuItems();
    size_t pos = 0;
    for (auto it = items.begin(); it != items.end() && *it != item; ++it)
        ++pos;
    menu.Remove(item);
    item->SetCheckable(true);
    return menu.Insert(pos, item);
}

TPopupChooser& Chooser() {
    static TPopupChooser chooser;
    return chooser;
}

}  // namespace

void SetPopupChooser(TPopupChooser chooser) { Chooser() = std::move(chooser); }

void UpdateMenuItems(wxMenu& menu, TWindow& owner) {
    // A copy: making an item checkable replaces it in the menu's list.
    const std::vector<wxMenuItem*> items(menu.GetMenuItems().begin(), menu.GetMenuItems().end());
    for (wxMenuItem* item : items) {
        if (item->IsSubMenu()) {
            UpdateMenuItems(*item->GetSubMenu(), owner);
            continue;
        }
        if (item->IsSeparator())
            continue;
        TCommandEnabler ce(static_cast<unsigned>(item->GetId()), owner.GetHandle());
        owner.EvCommandEnable(ce);
        item->Enable(ce.IsEnabled());
        if (ce.GetCheck() < 0)
            continue;
        if (!item->IsCheckable())
            item = MakeCheckable(menu, item);
        item->Check(ce.GetCheck() == TCommandEnabler::Checked);
    }
}

wxMenuBar* BuildMenuBar(const TMenuRes& res) {
    auto* bar = new wxMenuBar;
    for (const TMenuItemRes& item : res.Items)
        bar->Append(BuildMenu(item.Popup), ToWx(item.Text));
    return bar;
}

TPopupMenu::TPopupMenu() : Menu(std::make_unique<wxMenu>()) {}

TPopupMenu::TPopupMenu(const TMenuRes& res) : Menu(BuildMenu(res.Items)) {}

TPopupMenu::~TPopupMenu() = default;

void TPopupMenu::AppendMenu(unsigned flags, unsigned id, const std::string& text) {
    if (flags & MF_SEPARATOR) {
        Menu->AppendSeparator();
        return;
    }
    wxMenuItem* item = Menu->Append(static_cast<int>(id), ToWx(text), wxString(),
                                    (flags & MF_CHECKED) ? wxITEM_CHECK : wxITEM_NORMAL);
    if (flags & MF_CHECKED)
        item->Check(true);
    if (flags & MF_GRAYED)
        item->Enable(false);
}

int TPopupMenu::GetMenuItemCount() const { return static_cast<int>(Menu->GetMenuItemCount()); }

bool TPopupMenu::TrackPopupMenu(unsigned, const TPoint& screenPoint, TWindow& owner) {
    HWND h = owner.GetHandle();
    if (!h)
        return false;
    wxPoint p = h->ScreenToClient(wxPoint(screenPoint.x, screenPoint.y));
    UpdateMenuItems(*Menu, owner);
    int id = wxID_NONE;
    if (Chooser()) {
        std::vector<TMenuItemState> items;
        for (wxMenuItem* item : Menu->GetMenuItems())
            if (!item->IsSeparator() && !item->IsSubMenu())
                items.push_back({static_cast<unsigned>(item->GetId()), item->GetItemLabel().utf8_string(),
                                 item->IsEnabled()});
        const unsigned chosen = Chooser()(items);
        for (const TMenuItemState& item : items)
            if (chosen != 0 && item.Id == chosen && item.Enabled)  // a greyed item cannot be chosen
                id = static_cast<int>(chosen);
    } else if (IsUnattended()) {
        return false;
    } else {
        id = h->GetPopupMenuSelectionFromUser(*Menu, p);
    }
    if (id != wxID_NONE)
        owner.HandleMessage(WM_COMMAND, static_cast<unsigned>(id), 0);
    return true;
}

}  // namespace owl
