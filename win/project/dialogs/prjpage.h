#pragma once
// The parameter pages of the projection edit dialog: windows that mirror
// their VProjectionPageRules. The base shows the names and the type's field
// list; a type with controls of its own (UTM modes, state plane zones, Swiss
// variants, Krovak's fixed angles) has its page class beside it.

#include <functional>
#include <map>

#include "platform/ui/dialogres.h"
#include "win/owlext/dlgpdms/dlgpdms.h"
#include "win/owlext/sfttabs/tabsdlg.h"
#include "win/project/rules/pagerules.h"

namespace owl {
class TEdit;
}  // namespace owl
class TSftTabs;

class VProjectionDPage : public TSftTabsPage {
public:
    // hostChanged: the page moved the host's units or datum.
    VProjectionDPage(owl::TWindow* parent, VProjectionPageRules& rules, std::function<void()> hostChanged,
                     owl::TModule* module = nullptr);

    void SetupWindow() override;

    // Rules to controls, and controls to rules.
    virtual void ShowState();
    virtual void ReadState();
    void FocusControl(int control);

    virtual VDMSDPage* Angle(int control) const;
    owl::TEdit* Field(int control) const;
    owl::TEdit* ShortName() const { return shortName_; }
    owl::TEdit* LongName() const { return longName_; }
    VProjectionPageRules& Rules() { return rules_; }

    // The page's template with the names and the type's fields; `y` is where
    // the controls of a page's own follow.
    static owl::TDialogRes FieldTemplate(const VPageInfo& info, int* y);
    // The degree-minute-second pages of the angle fields.
    static void AddDmsTemplates(owl::TModule& module);

protected:
    // An angle field is a one-tab control holding its degree-minute-second page.
    static constexpr int kLabelX = 4, kFieldX = 84, kRow = 17, kAngleRow = 40;

    // The page's own controls get their lists, before the first ShowState.
    virtual void SetupOwnControls() {}
    // A one-tab control that only frames its page (no row of tabs).
    static TSftTabs* FramingTabs(owl::TWindow* page, int id);
    void ShowInFrame(TSftTabs* tabs, VDMSDPage* page);
    void TellHost() {
        if (hostChanged_) hostChanged_();
    }
    const std::map<int, std::pair<TSftTabs*, VDMSDPage*>>& Angles() const { return angles_; }

private:
    VProjectionPageRules& rules_;
    std::function<void()> hostChanged_;
    owl::TEdit* shortName_;
    owl::TEdit* longName_;
    std::map<int, owl::TEdit*> edits_;
    std::map<int, std::pair<TSftTabs*, VDMSDPage*>> angles_;
};

// The page that edits the type of `rules`, a child of the edit dialog; the
// types without controls of their own get the base page.
VProjectionDPage* CreateProjectionPage(owl::TWindow* host, VProjectionPageRules& rules,
                                       std::function<void()> hostChanged, owl::TModule* module = nullptr);
// The dialog templates of every page.
void vAddProjectionPageTemplates(owl::TModule& module);
