/*
 * Builds wxWidgets menus from resource tables, either directly through BuildMenu and BuildMenuBar
 * or through TMenu, which adds check and grey states to a copy of the items. UpdateMenuItems then
 * asks the owner's command enablers about the built items and writes their answers over those
 * states. TrackPopupMenu runs the whole path: build, update, obtain a choice from the chooser or
 * the user, and send it to the owner as WM_COMMAND. TMenu holds plain data, so wx objects exist
 * only once BuildPlatformMenu is called.
 */
#include "platform/ui/menu.h"

#include <wx/wx.h>

#include "platform/ui/commandenabler.h"
#include "platform/ui/modalscript.h"
#include "platform/ui/module.h"
#include "platform/ui/window.h"
#include "platform/ui/wxhost.h"

namespace owl {

wxMenu* BuildMenu(const std::vector<TMenuItemRes>& items) {
    auto* menu = new wxMenu;
    for (const TMenuItemRes& item : items) {
        // The pop-up test comes first, so an Id on an item with a pop-up is not used.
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
    // The position must be counted before Remove, which detaches the item without deleting it; the
    // same object then goes back in at that place.
    const wxMenuItemList& items = menu.GetMenuItems();
    size_t pos = 0;
    for (auto it = items.begin(); it != items.end() && *it != item; ++it)
        ++pos;
    menu.Remove(item);
    item->SetCheckable(true);
    return menu.Insert(pos, item);
}

// Created on first use; an empty function means that no chooser is set.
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
        // The enabler's answer replaces a grey state that TMenu gave the item.
        item->Enable(ce.IsEnabled());
        // A negative check state means that the enabler gave none, so the item keeps its kind.
        if (ce.GetCheck() < 0)
            continue;
        // wx accepts Check only on a checkable item, so the conversion has to come before it.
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

TMenu::TMenu(const TMenuRes& res) {
    for (const TMenuItemRes& item : res.Items)
        Items.push_back(TItem{item});
}

TMenu::TMenu(const TModule& module, int resId) {
    if (const TMenuRes* res = module.FindMenu(resId))
        *this = TMenu(*res);
}

// The sign is tested before the cast, so a negative position is refused rather than becoming a
// huge index. GetSubMenu relies on this check before it indexes Items.
bool TMenu::IsPopup(int position) const {
    return position >= 0 && static_cast<std::size_t>(position) < Items.size() &&
           !Items[static_cast<std::size_t>(position)].Res.Popup.empty();
}

TMenu TMenu::GetSubMenu(int position) const {
    if (!IsPopup(position))
        return TMenu();
    // The new menu holds copies: changing it does not change this one, and its items start
    // unchecked and enabled.
    return TMenu(TMenuRes{Items[static_cast<std::size_t>(position)].Res.Popup});
}

void TMenu::AppendMenu(unsigned flags, unsigned id, const std::string& text) {
    if (flags & MF_SEPARATOR) {
        // A default item has Id 0 and no text, which BuildPlatformMenu shows as a separator; id
        // and text are ignored.
        Items.push_back(TItem{});
        return;
    }
    Items.push_back(TItem{TMenuItemRes{text, id, {}}, (flags & MF_CHECKED) != 0, (flags & MF_GRAYED) != 0});
}

// Searches the top level only, not the pop-ups, and the first match wins. Id 0 never matches
// because separators carry it. The setters do nothing when the id is not found.
TMenu::TItem* TMenu::Find(unsigned id) {
    for (TItem& item : Items)
        if (item.Res.Id == id && id != 0)
            return &item;
    return nullptr;
}

const TMenu::TItem* TMenu::Find(unsigned id) const { return const_cast<TMenu*>(this)->Find(id); }

void TMenu::CheckMenuItem(unsigned id, bool checked) {
    if (TItem* item = Find(id))
        item->Checked = checked;
}

void TMenu::EnableMenuItem(unsigned id, bool enabled) {
    if (TItem* item = Find(id))
        item->Grayed = !enabled;
}

void TMenu::ModifyMenu(unsigned id, const std::string& text) {
    if (TItem* item = Find(id))
        item->Res.Text = text;
}

std::string TMenu::GetMenuString(unsigned id) const {
    const TItem* item = Find(id);
    return item ? item->Res.Text : std::string();
}

bool TMenu::IsChecked(unsigned id) const {
    const TItem* item = Find(id);
    return item && item->Checked;
}

bool TMenu::IsEnabled(unsigned id) const {
    const TItem* item = Find(id);
    // False for an unknown id as well as for a greyed item.
    return item && !item->Grayed;
}

wxMenu* TMenu::BuildPlatformMenu() const {
    auto* menu = new wxMenu;
    for (const TItem& item : Items) {
        if (!item.Res.Popup.empty()) {
            menu->AppendSubMenu(BuildMenu(item.Res.Popup), ToWx(item.Res.Text));
            continue;
        }
        if (item.Res.Id == 0 && item.Res.Text.empty()) {
            menu->AppendSeparator();
            continue;
        }
        // The kind is chosen here because Check needs a check item. An unchecked item starts as a
        // normal one and is converted by UpdateMenuItems if an enabler gives it a state.
        wxMenuItem* built = menu->Append(static_cast<int>(item.Res.Id), ToWx(item.Res.Text), wxString(),
                                         item.Checked ? wxITEM_CHECK : wxITEM_NORMAL);
        if (item.Checked)
            built->Check(true);
        if (item.Grayed)
            built->Enable(false);
    }
    return menu;
}

// False when the owner has no window, or when the program is unattended and has no chooser. A menu
// closed without a choice still gives true.
bool TPopupMenu::TrackPopupMenu(unsigned, const TPoint& screenPoint, TWindow& owner) const {
    HWND h = owner.GetHandle();
    if (!h)
        return false;
    wxPoint p = h->ScreenToClient(wxPoint(screenPoint.x, screenPoint.y));
    std::unique_ptr<wxMenu> menu(BuildPlatformMenu());
    UpdateMenuItems(*menu, owner);
    int id = wxID_NONE;
    if (Chooser()) {
        std::vector<TMenuItemState> items;
        // The chooser sees top-level commands only; separators and pop-ups are left out.
        for (wxMenuItem* item : menu->GetMenuItems())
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
        id = h->GetPopupMenuSelectionFromUser(*menu, p);
    }
    if (id != wxID_NONE)
        owner.HandleMessage(WM_COMMAND, static_cast<unsigned>(id), 0);
    return true;
}

}  // namespace owl
