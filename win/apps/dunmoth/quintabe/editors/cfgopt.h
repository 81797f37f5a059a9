#pragma once
// The configuration options dialog: a configuration's name and, on three
// tabs, its logs, its position and its point (site) information. Nothing
// reaches the store before OK; OK checks the configuration and then saves
// the pages that were shown, logs first (saving the logs resets the
// position and site keys).

#include <string>

#include "win/apps/dunmoth/quintabe/records.h"
#include "win/options/tabsbase.h"

class VQuintabeGroupHelper;
class VSftTreeTable;
class TPagePositionDetail;
class TPageSiteDetail;
namespace owl {
class TEdit;
}

inline constexpr int IDD_GROUPOPTIONS = 548, IDC_GROUPOPTIONS_NAME = 25399, IDC_GROUPOPTIONS_TABS = 101;
inline constexpr int IDD_GROUPLOGS = 1700, IDC_GROUPLOGS_TABLE = 1720, IDC_GROUPLOGS_ADD = 1711,
                     IDC_GROUPLOGS_REMOVE = 1713;

// The Logs page: the configuration's logs in a table; Add opens the log
// list, Remove takes the selected log out, a click on a log's destination or
// interval opens its picker.
class TPageGrpDetail : public VOptionsSftTabsDPage {
public:
    TPageGrpDetail(owl::TWindow* parent, owl::TEdit& nameEdit, VQuintabeGroupHelper& store,
                   owl::TModule* module = nullptr);

    void SetupWindow() override;
    bool Find(owl::TEventInfo& info) override;
    bool Save() override;
    void CmAdd();
    void CmRemove();
    void CellClicked();

    const LogInfoList& Logs() const { return logs_; }
    // The names of the logs in the dialect chosen now.
    std::vector<std::string> LogNames() const;
    VSftTreeTable* Table() const { return table_; }

private:
    void Fill();

    owl::TEdit& nameEdit_;
    VQuintabeGroupHelper& store_;
    std::string name_;
    LogInfoList logs_;
    VSftTreeTable* table_;
};

class VOptionsLogGroupDlg : public VOptionsSftTabsDlg {
public:
    enum : int { kLogsTab = 0, kPositionTab = 1, kPointTab = 2 };
    // The enabled-pages mask's bits.
    enum : unsigned { kLogsPage = 1, kPointPage = 2, kPositionPage = 4, kAllPages = 255 };

    // name: the configuration to edit, empty for a new one (a free name is
    // proposed); readOnlyName: the name cannot be changed (the session editor's use);
    // pages: the pages offered (a page left out is neither shown nor saved).
    VOptionsLogGroupDlg(owl::TWindow* parent, VQuintabeGroupHelper& store, const std::string& name,
                        bool readOnlyName, int firstTab = kLogsTab, unsigned pages = kAllPages,
                        owl::TModule* module = nullptr);

    void SetupWindow() override;
    bool Find(owl::TEventInfo& info) override;
    void CmOk() override;
    void CmHelp();

    // The name in the edit when the dialog closed (or now).
    const std::string& GetName() const { return name_; }
    owl::TEdit* NameEdit() const { return nameEdit_; }
    TPageGrpDetail* LogsPage() const { return logs_; }
    TPagePositionDetail* PositionPage() const { return position_; }
    TPageSiteDetail* SitePage() const { return site_; }

private:
    VQuintabeGroupHelper& store_;
    std::string name_;
    bool readOnlyName_;
    bool powerup_;
    int firstTab_;
    unsigned pages_;
    owl::TEdit* nameEdit_;
    TPageGrpDetail* logs_ = nullptr;
    TPagePositionDetail* position_ = nullptr;
    TPageSiteDetail* site_ = nullptr;
};

// The templates of the dialog and its three pages, and the pickers'.
void vAddGroupOptionsResources(owl::TModule& module);
