#pragma once
// A context menu taken from one pop-up of a menu resource: the owner checks,
// grays or renames items by command id, then tracks it at a screen point.

#include <string>
#include <vector>

#include "platform/ui/menu.h"
#include "platform/ui/module.h"

class VPopupMenu {
public:
    // The pop-up at subMenuPosition of menu resource menuId of the module;
    // a missing menu or pop-up is an assertion failure.
    VPopupMenu(int menuId, int subMenuPosition, owl::TModule* module);

    void CheckMenuItem(unsigned id, bool checked);
    void EnableMenuItem(unsigned id, bool enabled);
    void ModifyMenu(unsigned id, const std::string& text);
    std::string GetMenuString(unsigned id) const;
    bool IsChecked(unsigned id) const;
    bool IsEnabled(unsigned id) const;
    int GetMenuItemCount() const { return static_cast<int>(items_.size()); }

    // Shows the menu; the command chosen goes to the owner as WM_COMMAND.
    bool TrackPopupMenu(unsigned flags, const owl::TPoint& screenPoint, owl::TWindow& owner) const;

private:
    struct Item {
        owl::TMenuItemRes res;
        bool checked = false;
        bool grayed = false;
    };
    Item* Find(unsigned id);
    const Item* Find(unsigned id) const;

    std::vector<Item> items_;
};
