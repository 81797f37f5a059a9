#pragma once
// A context menu taken from one pop-up of a menu resource: the owner checks,
// grays or renames items by command id, then tracks it at a screen point.

#include <memory>

#include "platform/ui/menu.h"
#include "platform/ui/module.h"

class VPopupMenu : public owl::TPopupMenu {
public:
    // The pop-up at subMenuPosition of menu resource menuId of the module;
    // a missing menu or pop-up is an assertion failure.
    VPopupMenu(int menuId, int subMenuPosition, owl::TModule* module);

private:
    // The whole menu resource as loaded.
    std::unique_ptr<owl::TMenu> Loaded;
};
