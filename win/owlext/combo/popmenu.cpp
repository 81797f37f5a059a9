/*
 * Loads a whole menu resource and turns the object into one of its pop-ups, checking the module,
 * the menu and the position on the way.
 */
#include "win/owlext/combo/popmenu.h"

#include "indep/except/pointer.h"
#include "indep/except/vxbase.h"

namespace {

const owl::TMenuRes& MenuResource(int menuId, owl::TModule* module) {
    return *VXCheckPtr(VXCheckPtr(module)->FindMenu(menuId));
}

}  // namespace

VPopupMenu::VPopupMenu(int menuId, int subMenuPosition, owl::TModule* module)
    : Loaded(std::make_unique<owl::TMenu>(MenuResource(menuId, module))) {
    vAssert(Loaded->IsPopup(subMenuPosition));
    TMenu::operator=(Loaded->GetSubMenu(subMenuPosition));
}
