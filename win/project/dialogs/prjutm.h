#pragma once
// The transverse Mercator pages: the free TM page and the UTM page. The UTM
// page chooses its mode with three radio buttons; each mode has its own
// sub-page on the page's tab control (automatic zone, central meridian and
// hemisphere, zone number and hemisphere). The mode written is always the
// checked radio button's, whichever tab is in front.

#include "win/project/dialogs/prjpage.h"

namespace owl {
class TComboBox;
}  // namespace owl

class VProjectionTMDPage : public VProjectionDPage {
public:
    using VProjectionDPage::VProjectionDPage;
};

// The sub-pages read their mode's values from the page state and write them
// back. Values read before the sub-page's window exists are shown when it is
// first shown; a sub-page never shown writes what it read.

class VProjectionUTMAutoDPage : public TSftTabsPage {
public:
    explicit VProjectionUTMAutoDPage(owl::TWindow* parent, owl::TModule* module = nullptr);
    void GetDefinition(VPageState& s) const { s.utmMode = VUtmMode::Auto; }
    void SetDefinition(const VPageState&) {}
};

class VProjectionUTMManualDPage : public TSftTabsPage {
public:
    explicit VProjectionUTMManualDPage(owl::TWindow* parent, owl::TModule* module = nullptr);
    void SetupWindow() override;
    void GetDefinition(VPageState& s) const;
    void SetDefinition(const VPageState& s);
    VDMSDPage* Meridian() const { return meridian_; }

private:
    void Show();

    double centralMeridian_ = 0;  // radians
    bool north_ = true;
    TSftTabs* meridianTabs_;
    VDMSDPage* meridian_;
};

class VProjectionUTMZoneDPage : public TSftTabsPage {
public:
    explicit VProjectionUTMZoneDPage(owl::TWindow* parent, owl::TModule* module = nullptr);
    void SetupWindow() override;
    bool Find(owl::TEventInfo& info) override;
    void GetDefinition(VPageState& s) const;
    void SetDefinition(const VPageState& s);
    // Exactly one of North and South checked, North when it is.
    void SyncHemisphere();
    owl::TComboBox* Zones() const { return zones_; }

private:
    void Show();

    int zoneIndex_ = 0;  // -1: no zone chosen
    bool north_ = true;
    owl::TComboBox* zones_;
};

class VProjectionUTMDPage : public VProjectionDPage {
public:
    VProjectionUTMDPage(owl::TWindow* parent, VProjectionPageRules& rules, std::function<void()> hostChanged,
                        owl::TModule* module = nullptr);

    bool Find(owl::TEventInfo& info) override;
    void ShowState() override;
    void ReadState() override;
    VDMSDPage* Angle(int control) const override;

    // Check the mode's radio button and bring its sub-page forward.
    void SelectAuto();
    void SelectManual();
    void SelectZone();

    TSftTabs* Tabs() const { return tabs_; }
    VProjectionUTMAutoDPage* AutoPage() const { return auto_; }
    VProjectionUTMManualDPage* ManualPage() const { return manual_; }
    VProjectionUTMZoneDPage* ZonePage() const { return zone_; }

    static void AddControls(owl::TDialogRes& res, int y);
    static void AddSubPageTemplates(owl::TModule& module);

protected:
    void SetupOwnControls() override;

private:
    void Select(int radio, int tab);

    TSftTabs* tabs_;
    // Made with the page's window.
    VProjectionUTMAutoDPage* auto_ = nullptr;
    VProjectionUTMManualDPage* manual_ = nullptr;
    VProjectionUTMZoneDPage* zone_ = nullptr;
    int autoTab_ = -1, manualTab_ = -1, zoneTab_ = -1;
};
