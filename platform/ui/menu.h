#pragma once
// Menus built from menu resources, and pop-up menus tracked at a point.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/defs.h"
#include "platform/ui/geometry.h"
#include "platform/ui/menures.h"

class wxMenu;
class wxMenuBar;

namespace owl {

class TWindow;

wxMenuBar* BuildMenuBar(const TMenuRes& res);
wxMenu* BuildMenu(const std::vector<TMenuItemRes>& items);

// Asks owner's command enablers about every item of menu and its pop-ups:
// enabled or not, and checked or not where an enabler gives a check state.
// Menu resources do not say which commands are checkable, so an item turns
// into a check item the first time its enabler gives a state.
void UpdateMenuItems(wxMenu& menu, TWindow& owner);

enum : unsigned { TPM_LEFTALIGN = 0x0, TPM_RIGHTBUTTON = 0x2 };

// A pop-up menu; the command chosen goes to the owner as WM_COMMAND.
class TPopupMenu {
public:
    TPopupMenu();
    explicit TPopupMenu(const TMenuRes& res);
    ~TPopupMenu();
    void AppendMenu(unsigned flags, unsigned id, const std::string& text);
    int GetMenuItemCount() const;
    // Shows the menu at a screen point; returns when it closes.
    bool TrackPopupMenu(unsigned flags, const TPoint& screenPoint, TWindow& owner);

private:
    std::unique_ptr<wxMenu> Menu;
};

// One item of a pop-up menu as it would be shown.
struct TMenuItemState {
    unsigned Id = 0;
    std::string Text;
    bool Enabled = false;
};
// Tests: pop-up menus are not shown; the chooser gets their items (after the
// enablers ran) and returns the command chosen, 0 for none. Without a
// chooser, an unattended program shows no pop-up menu.
using TPopupChooser = std::function<unsigned(const std::vector<TMenuItemState>& items)>;
void SetPopupChooser(TPopupChooser chooser);

inline constexpr unsigned MF_STRING = 0x0000;
inline constexpr unsigned MF_GRAYED = 0x0001;
inline constexpr unsigned MF_CHECKED = 0x0008;
inline constexpr unsigned MF_POPUP = 0x0010;
inline constexpr unsigned MF_SEPARATOR = 0x0800;

}  // namespace owl
