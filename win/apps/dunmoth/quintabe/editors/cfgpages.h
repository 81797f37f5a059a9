#pragma once
// The Position and Point pages of the configuration options dialog. Each
// reads its configuration when its window is made and writes it back when
// OK saves the pages; a value the user did not change is written back as it
// was stored.

#include <string>

#include "win/apps/dunmoth/quintabe/editors/pointdata.h"
#include "win/options/tabsbase.h"

class VQuintabeGroupHelper;
class VComboBoxEdit;
namespace owl {
class TComboBox;
class TEdit;
}  // namespace owl

inline constexpr int IDD_POSITIONPAGE = 2851, IDC_POS_NONE = 2872, IDC_POS_KNOWN = 2861, IDC_POS_AVERAGED = 2862,
                     IDC_POS_KNOWNGROUP = 2869, IDC_POS_AVERAGEGROUP = 2870, IDC_POS_LATDEG = 2863,
                     IDC_POS_LATMIN = 2879, IDC_POS_LATSEC = 2878, IDC_POS_LATHEMI = 2877, IDC_POS_LONDEG = 2864,
                     IDC_POS_LONMIN = 2874, IDC_POS_LONSEC = 2876, IDC_POS_LONHEMI = 2875, IDC_POS_HEIGHT = 2865,
                     IDC_POS_TIME = 2871, IDC_POS_HORIZONTAL = 2867, IDC_POS_VERTICAL = 2873;
inline constexpr int IDD_SITEPAGE = 2630, IDC_SITE_INCLUDE = 2631, IDC_SITE_AUTOLOG = 2638, IDC_SITE_MODEL = 2633,
                     IDC_SITE_HEIGHT = 2634, IDC_SITE_NUMBER = 2635, IDC_SITE_MINSATS = 2636, IDC_SITE_CUTOFF = 2637;

class TPagePositionDetail : public VOptionsSftTabsDPage {
public:
    TPagePositionDetail(owl::TWindow* parent, owl::TEdit& nameEdit, VQuintabeGroupHelper& store,
                        owl::TModule* module = nullptr);

    void SetupWindow() override;
    bool Find(owl::TEventInfo& info) override;
    bool Save() override;
    void StatusClicked();

    bool NoPosition() const;
    bool FixedKnownPosition() const;
    VPositionTexts CurrentTexts() const;

private:
    void Show(const VPositionTexts& texts);

    owl::TEdit& nameEdit_;
    VQuintabeGroupHelper& store_;
    std::string name_;
    bool existed_ = false;  // the configuration was stored when the page was made
    PositionInfoBlock stored_;
    VPositionTexts loaded_;
    owl::TComboBox* latHemisphere_;
    owl::TComboBox* lonHemisphere_;
};

class TPageSiteDetail : public VOptionsSftTabsDPage {
public:
    TPageSiteDetail(owl::TWindow* parent, owl::TEdit& nameEdit, VQuintabeGroupHelper& store,
                    owl::TModule* module = nullptr);

    void SetupWindow() override;
    bool Find(owl::TEventInfo& info) override;
    bool Save() override;
    void IncludeClicked();

    VSiteTexts CurrentTexts() const;

private:
    owl::TEdit& nameEdit_;
    VQuintabeGroupHelper& store_;
    std::string name_;
    bool existed_ = false;
    StaticSiteInfoBlock stored_;
    VSiteTexts loaded_;
    owl::TComboBox* minSats_;
    VComboBoxEdit* cutoff_;
};

void vAddPointPageResources(owl::TModule& module);
