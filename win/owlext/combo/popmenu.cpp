#include "win/owlext/combo/popmenu.h"

#include "indep/except/pointer.h"
#include "indep/except/vxbase.h"

VPopupMenu::VPopupMenu(int menuId, int subMenuPosition, owl::TModule* module) {
    const owl::TMenuRes* menu = VXCheckPtr(VXCheckPtr(module)->FindMenu(menuId));
    vAssert(subMenuPosition >= 0 && static_cast<std::size_t>(subMenuPosition) < menu->Items.size());
    for (const owl::TMenuItemRes& res : menu->Items[static_cast<std::size_t>(subMenuPosition)].Popup)
        items_.push_back(Item{res});
}

VPopupMenu::Item* VPopupMenu::Find(unsigned id) {
    for (Item& item : items_)
        if (item.res.Id == id && id != 0)
            return &item;
    return nullptr;
}

const VPopupMenu::Item* VPopupMenu::Find(unsigned id) const { return const_cast<VPopupMenu*>(this)->Find(id); }

void VPopupMenu::CheckMenuItem(unsigned id, bool checked) {
    if (Item* item = Find(id))
        item->checked = checked;
}

void VPopupMenu::EnableMenuItem(unsigned id, bool enabled) {
    if (Item* item = Find(id))
        item->grayed = !enabled;
}

void VPopupMenu::ModifyMenu(unsigned id, const std::string& text) {
    if (Item* item = Find(id))
        item->res.Text = text;
}

std::string VPopupMenu::GetMenuString(unsigned id) const {
    const Item* item = Find(id);
    return item ? item->res.Text : std::string();
}

bool VPopupMenu::IsChecked(unsigned id) const {
    const Item* item = Find(id);
    return item && item->checked;
}

bool VPopupMenu::IsEnabled(unsigned id) const {
    const Item* item = Find(id);
    return item && !item->grayed;
}

bool VPopupMenu::TrackPopupMenu(unsigned flags, const owl::TPoint& screenPoint, owl::TWindow& owner) const {
    owl::TPopupMenu menu;
    for (const Item& item : items_) {
        if (item.res.Id == 0 && item.res.Text.empty()) {
            menu.AppendMenu(owl::MF_SEPARATOR, 0, {});
            continue;
        }
        menu.AppendMenu(owl::MF_STRING | (item.checked ? owl::MF_CHECKED : 0) | (item.grayed ? owl::MF_GRAYED : 0),
                        item.res.Id, item.res.Text);
    }
    return menu.TrackPopupMenu(flags, screenPoint, owner);
}
