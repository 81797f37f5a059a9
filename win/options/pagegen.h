#pragma once
// The General tab of the options dialog: tool bar and status bar, the two
// start-up flags, the default folders of almanacs and projects, the top of
// the DOP plot's axis and the plots' number of colours (VGeneralOptions).

#include "win/options/generalopt.h"
#include "win/options/tabsbase.h"

namespace owl {
class TCheckBox;
class TComboBox;
class TEdit;
}  // namespace owl

class VOptionsGeneralSkyvaneDPage : public VOptionsSftTabsDPage {
public:
    VOptionsGeneralSkyvaneDPage(owl::TWindow* parent, const std::string& iniFileName, owl::TModule* module = nullptr);

    void SetupWindow() override;
    bool CanClose() override;
    bool Save() override;
    bool Find(owl::TEventInfo& info) override;

    void CmBrowseAlmanacFolder();
    void CmBrowseProjectFolder();

    // What the controls show now.
    VGeneralOptions Current() const;

private:
    bool Browse(owl::TEdit* edit, std::string& picked);

    owl::TCheckBox *toolbar_, *statusBar_, *welcome_, *checkAlmanac_;
    owl::TComboBox *dopAxis_, *colours_;
    owl::TEdit *almanacDir_, *projectDir_;
};
