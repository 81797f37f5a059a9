#pragma once
// The welcome dialog at start-up: a new project (1), an existing project (2),
// the most recent project (3) or no project (4); 0 when it was closed without
// a choice. Its check box decides whether it opens at the next start; the
// choice is stored whichever way the dialog ends.

#include <string>

#include "platform/ui/dialog.h"
#include "win/options/startflags.h"

inline constexpr int IDD_WELCOME = 32101;
inline constexpr int IDC_WELCOME_REOPEN = 32102, IDC_WELCOME_NEW = 32105, IDC_WELCOME_OPEN = 32106,
                     IDC_WELCOME_NONE = 32109, IDC_WELCOME_REOPEN_LABEL = 32112, IDC_WELCOME_SHOW = 32114;

namespace owl {
class TButton;
class TCheckBox;
class TStatic;
}  // namespace owl

class PWelcomeDlg : public owl::TDialog {
public:
    enum : int { kNoChoice = 0, kNewProject = 1, kOpenProject = 2, kReopenProject = 3, kNoProject = 4 };

    PWelcomeDlg(owl::TWindow* parent, VStartupFlags flags = VStartupFlags());
    ~PWelcomeDlg() override;

    // The most recent project's name (without folder and extension); at most 299 characters are kept.
    void SetProjectName(const std::string& name);
    const std::string& GetProjectName() const { return projectName_; }
    bool IsShownAtStartup() const { return flags_.ShowWelcome(); }
    int GetChoice() const { return choice_; }

    void SetupWindow() override;
    bool Find(owl::TEventInfo& info) override;
    void CmNew() { Choose(kNewProject); }
    void CmOpen() { Choose(kOpenProject); }
    void CmReopen() { Choose(kReopenProject); }
    void CmNone() { Choose(kNoProject); }
    void CmShowAtStartup();

private:
    void Choose(int choice);

    owl::TButton* reopen_;
    owl::TStatic* reopenLabel_;
    owl::TCheckBox* showBox_;
    VStartupFlags flags_;
    int choice_ = kNoChoice;
    bool show_ = true;
    bool shown_ = false;  // set up at least once
    std::string projectName_;
};

void vAddWelcomeDialogResources(owl::TModule& module);
// Runs the dialog when it is to be shown at start-up; the choice (0 to 4), 0 when it was not shown.
int iRunWelcomeDialog(owl::TWindow* parent, const std::string& lastProjectName);
