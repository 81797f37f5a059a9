#pragma once
// The transverse Mercator pages: the free TM page and the UTM page with its
// three modes (automatic zone, central meridian and hemisphere, zone number
// and hemisphere). The UTM page shows the modes on one page with hemisphere
// lists: the window layer keeps one radio group per window.

#include "win/project/dialogs/prjpage.h"

namespace owl {
class TComboBox;
}  // namespace owl

class VProjectionTMDPage : public VProjectionDPage {
public:
    using VProjectionDPage::VProjectionDPage;
};

class VProjectionUTMDPage : public VProjectionDPage {
public:
    VProjectionUTMDPage(owl::TWindow* parent, VProjectionPageRules& rules, std::function<void()> hostChanged,
                        owl::TModule* module = nullptr);

    void ShowState() override;
    void ReadState() override;
    VDMSDPage* Angle(int control) const override;

    static void AddControls(owl::TDialogRes& res, int y);

protected:
    void SetupOwnControls() override;

private:
    TSftTabs* meridianTabs_;
    VDMSDPage* meridian_;
    owl::TComboBox* zone_;
    owl::TComboBox* hemisphere_;
    owl::TComboBox* zoneHemisphere_;
};
