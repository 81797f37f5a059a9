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

class TModule;

// A menu: items with command ids, check and grey states, and pop-ups. It is
// built on the platform only when shown, so it may be made, changed and
// asked about without a display.
class TMenu {
public:
    TMenu() = default;
    explicit TMenu(const TMenuRes& res);
    // The menu resource of the module; empty when the module has none of that id.
    TMenu(const TModule& module, int resId);
    virtual ~TMenu() = default;

    // The items of the pop-up at position; empty when that item is no pop-up.
    TMenu GetSubMenu(int position) const;
    bool IsPopup(int position) const;

    void AppendMenu(unsigned flags, unsigned id, const std::string& text);
    int GetMenuItemCount() const { return static_cast<int>(Items.size()); }
    void CheckMenuItem(unsigned id, bool checked);
    void EnableMenuItem(unsigned id, bool enabled);
    void ModifyMenu(unsigned id, const std::string& text);
    std::string GetMenuString(unsigned id) const;
    bool IsChecked(unsigned id) const;
    bool IsEnabled(unsigned id) const;

protected:
    // The menu as the platform shows it; the caller owns it.
    wxMenu* BuildPlatformMenu() const;

private:
    struct TItem {
        TMenuItemRes Res;
        bool Checked = false;
        bool Grayed = false;
    };
    TItem* Find(unsigned id);
    const TItem* Find(unsigned id) const;

    std::vector<TItem> Items;
};

// A pop-up menu; the command chosen goes to the owner as WM_COMMAND.
class TPopupMenu : public TMenu {
public:
    TPopupMenu() = default;
    explicit TPopupMenu(const TMenuRes& res) : TMenu(res) {}
    explicit TPopupMenu(const TMenu& menu) : TMenu(menu) {}
    // Shows the menu at a screen point; returns when it closes. The owner's
    // command enablers decide which items are enabled and checked.
    bool TrackPopupMenu(unsigned flags, const TPoint& screenPoint, TWindow& owner) const;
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
