#pragma once
// The bases of the settings dialogs with tab pages. A page knows whether it
// was changed and saves itself; OK saves the changed pages in tab order
// before the dialog closes, and a page that cannot be saved stops the saving
// and is reported. The options variants carry the settings file's name and
// announce each section a page has written (WM_OPTIONSCHANGED) to the main
// window and to the client window it shows at that moment.

#include <string>

#include "win/options/hlpopdis.h"
#include "win/owlext/sfttabs/tabsdlg.h"

using VOptionsChangedInfo = TOptionsChangedInfo;

class VSftTabsDlg : public TSftTabsDialog {
public:
    VSftTabsDlg(owl::TWindow* parent, owl::TResId dialogResId, int tabsResId, owl::TModule* module = nullptr);

    // Saves the changed pages in tab order; false at the first that fails.
    virtual bool SaveAllPages();
    // Message 5400 over the dialog's parent.
    virtual void ReportSaveFailure();
    void CmOk() override;
    bool Find(owl::TEventInfo& info) override;

    TSftTabs* GetTabControl() const { return tabs_; }

private:
    TSftTabs* tabs_;
};

class VSftTabsDPage : public TSftTabsPage {
public:
    VSftTabsDPage(owl::TWindow* parent, owl::TResId dialogResId, owl::TModule* module = nullptr);

    bool IsModified() const { return modified_; }
    void SetModified(bool modified) { modified_ = modified; }
    bool SaveIfModified(bool force) { return force || modified_ ? Save() : true; }
    // Writes the page's settings; the base has nothing to write.
    virtual bool Save() { return true; }

private:
    bool modified_ = false;
};

class VOptionsSftTabsDlg : public VSftTabsDlg {
public:
    VOptionsSftTabsDlg(owl::TWindow* parent, owl::TResId dialogResId, const std::string& iniFileName, int tabsResId,
                       owl::TModule* module = nullptr);
    const std::string& GetIniFileName() const { return iniFileName_; }

private:
    std::string iniFileName_;
};

class VOptionsSftTabsDPage : public VSftTabsDPage {
public:
    VOptionsSftTabsDPage(owl::TWindow* parent, owl::TResId dialogResId, const std::string& iniFileName,
                         owl::TModule* module = nullptr);
    const std::string& GetIniFileName() const { return iniFileName_; }

    // Sends WM_OPTIONSCHANGED {section, value} to the main window, then to
    // its client window; the client's answer, or 0 without main window or client.
    owl::TResult NotifyOptionsChanged(const char* section, int value);
    // The window taken as the main window (the application's when null).
    static void SetMainWindowOverride(owl::TWindow* window);

private:
    std::string iniFileName_;
};
