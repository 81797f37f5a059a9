#pragma once
// The tab control of the tabbed dialogs: draws the tabs and keeps, per tab,
// the page bound to it. It tells its parent window, as a command
// notification, that the current tab is about to be left (the parent may
// refuse with CancelChange) and that a tab has become current.

#include <string>
#include <vector>

#include "platform/ui/control.h"

class TSftTabsPage;

class TSftTabs : public owl::TControl {
public:
    enum : unsigned { ntLeaving = 4, ntBecameCurrent = 5 };

    TSftTabs(owl::TWindow* parent, int id, int x, int y, int w, int h, owl::TModule* module = nullptr);
    // Over the frame with this id in the parent dialog's template.
    TSftTabs(owl::TWindow* parent, int resourceId, owl::TModule* module = nullptr);

    bool Create() override;
    // Before the control is made: its page fills it with no row of tabs, for
    // a control of one tab that only frames an embedded page.
    void HideTabRow() { tabRow_ = false; }

    // Index of the new tab; -1 when the control does not exist.
    int AddTab(const std::string& title);
    // The title from the string table of the module (the parent's, else the
    // program's); -1 when the string cannot be loaded.
    int AddTab(unsigned stringId, owl::TModule* module);
    int GetCount() const;
    int GetCurSel() const;
    // Makes the tab current without notifying.
    void SetCurSel(int index);
    std::string GetTabTitle(int index) const;

    // index -1: the current tab. Null for a tab without page or no such tab.
    TSftTabsPage* GetTabPage(int index) const;
    void SetTabPage(int index, TSftTabsPage* page);
    // The area in which the page of a tab is shown.
    owl::HWND GetPageArea(int index) const;

    // Called by the parent while it handles ntLeaving: the tab stays current.
    void CancelChange() { cancelled_ = true; }
    // Makes the tab current as a click on it would: leave, change, show.
    bool SelectAsUser(int index);

protected:
    owl::HWND CreateHandle(owl::HWND parentHandle) override;

private:
    bool NotifyLeaving();
    // Puts back the tab whose leaving was refused; false when none was.
    bool UndoRefusedChange();

    std::vector<TSftTabsPage*> pages_;
    bool cancelled_ = false;
    int revertTo_ = -1;
    bool tabRow_ = true;
};

// Deletes the page objects of every tab control among window's children.
void vDeleteTabPages(owl::TWindow* window);
