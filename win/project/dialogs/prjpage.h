#pragma once
// The parameter page of the projection edit dialog: a window that mirrors
// its VProjectionPageRules. One class serves every projection type; its
// template is made from the type's field list.

#include <functional>
#include <map>

#include "win/owlext/dlgpdms/dlgpdms.h"
#include "win/owlext/sfttabs/tabsdlg.h"
#include "win/project/rules/pagerules.h"

namespace owl {
class TEdit;
class TComboBox;
class TRadioButton;
class TStatic;
}  // namespace owl
class TSftTabs;
class VStatePlanePageRules;

class VProjectionDPage : public TSftTabsPage {
public:
    // hostChanged: the page moved the host's units or datum.
    VProjectionDPage(owl::TWindow* parent, VProjectionPageRules& rules, std::function<void()> hostChanged,
                     owl::TModule* module = nullptr);

    void SetupWindow() override;
    owl::TResult EvCommand(unsigned id, owl::HWND control, unsigned notifyCode) override;

    // Rules to controls, and controls to rules.
    void ShowState();
    void ReadState();
    void FocusControl(int control);

    VDMSDPage* Angle(int control) const;
    owl::TEdit* Field(int control) const;
    owl::TEdit* ShortName() const { return shortName_; }
    owl::TEdit* LongName() const { return longName_; }
    VProjectionPageRules& Rules() { return rules_; }

    static void AddTemplates(owl::TModule& module);

private:
    void ShowZones();

    VProjectionPageRules& rules_;
    std::function<void()> hostChanged_;
    owl::TEdit* shortName_;
    owl::TEdit* longName_;
    std::map<int, owl::TEdit*> edits_;
    std::map<int, std::pair<TSftTabs*, VDMSDPage*>> angles_;
    // UTM page.
    VDMSDPage* utmMeridian_ = nullptr;
    TSftTabs* utmMeridianTabs_ = nullptr;
    owl::TComboBox* utmZone_ = nullptr;
    owl::TComboBox* utmHemisphere_ = nullptr;
    owl::TComboBox* utmZoneHemisphere_ = nullptr;
    // State plane page.
    VStatePlanePageRules* statePlane_ = nullptr;
    owl::TComboBox* zoneNumbers_ = nullptr;
    owl::TComboBox* zoneNames_ = nullptr;
};
