#pragma once
// Message and question dialogs with a warning icon that close with the id of
// the button pressed: yes/no, yes/no with "to all", and OK with a check box
// whose state the caller reads afterwards.

#include <string>

#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"

enum : int {
    IDD_NOTOALL = 5025,
    IDD_YESTOALL = 5026,
    IDD_OKCHECK = 5028,
    IDC_QUESTION_TEXT = 101,
    IDC_QUESTION_ICON = 102,
    IDC_QUESTION_CHECK = 103,
    IDNOTOALL = 5000,
    IDYESTOALL = 5001,
};

// Adds templates 5025, 5026 and 5028 to the module unless it has them.
void vAddQuestionDialogResources(owl::TModule& module);

class PYesNoAbstractDlg : public owl::TDialog {
public:
    // Null texts show as empty ones.
    PYesNoAbstractDlg(owl::TWindow* parent, owl::TResId templ, const char* text, const char* caption,
                      owl::TModule* module = nullptr);
    void SetupWindow() override;
    bool Find(owl::TEventInfo& info) override;
    void CmYes();
    void CmNo();

protected:
    std::string text_;
    std::string caption_;
    owl::TStatic* icon_;
};

class PNoToAllDlg : public PYesNoAbstractDlg {
public:
    PNoToAllDlg(owl::TWindow* parent, const char* text, const char* caption, owl::TModule* module = nullptr);
    bool Find(owl::TEventInfo& info) override;
    void CmNoToAll();
};

class PYesToAllDlg : public PYesNoAbstractDlg {
public:
    PYesToAllDlg(owl::TWindow* parent, const char* text, const char* caption, owl::TModule* module = nullptr);
    bool Find(owl::TEventInfo& info) override;
    void CmYesToAll();
};

class PCheckAbstractDlg : public PYesNoAbstractDlg {
public:
    PCheckAbstractDlg(owl::TWindow* parent, owl::TResId templ, const char* text, const char* caption,
                      const char* checkText, owl::TModule* module = nullptr);
    void SetupWindow() override;
    bool Find(owl::TEventInfo& info) override;
    void BnCheckClicked();

protected:
    std::string checkText_;
    bool checked_ = false;
};

class POkCheckDlg : public PCheckAbstractDlg {
public:
    POkCheckDlg(owl::TWindow* parent, const char* text, const char* caption, const char* checkText,
                owl::TModule* module = nullptr);
    // The box's state as the user left it; valid after the dialog closed.
    bool IsChecked() const { return checked_; }
};
