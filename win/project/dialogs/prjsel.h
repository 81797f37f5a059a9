#pragma once
// The projection selection dialog ("Coordinate System Selection") and the
// projection templates dialog, thin over VProjectionSelectionRules.

#include <memory>
#include <vector>

#include "win/owlext/centrdlg/vdialog.h"
#include "win/project/rules/selrules.h"

class TListBoxTabStops;

class VProjectionTemplatesDlg : public VDialog {
public:
    VProjectionTemplatesDlg(owl::TWindow* parent, const VProjectionDefManager& templates, bool projectedOnly,
                            owl::TModule* module = nullptr);
    void SetupWindow() override;
    void CmOk() override;
    owl::TResult EvCommand(unsigned id, owl::HWND control, unsigned notifyCode) override;
    int16_t GetSelectedId() const { return selected_; }
    TListBoxTabStops* List() const { return list_; }

private:
    std::vector<VTemplateTypeRow> rows_;
    TListBoxTabStops* list_;
    int16_t selected_ = 0x7fff;
};

class VProjectionSelectionDlg : public VDialog, private VSelectionDialogs {
public:
    // The rules are opened by the caller (their constructor reports and
    // raises a record file it cannot do without).
    VProjectionSelectionDlg(owl::TWindow* parent, VProjectionSelectionRules& rules, owl::TModule* module = nullptr);
    ~VProjectionSelectionDlg() override;

    void SetupWindow() override;
    void CmOk() override;
    owl::TResult EvCommand(unsigned id, owl::HWND control, unsigned notifyCode) override;
    TListBoxTabStops* List() const { return list_; }
    VProjectionSelectionRules& Rules() { return rules_; }

private:
    bool ChooseTemplate(const VProjectionDefManager& templates, bool projectedOnly, int16_t* type) override;
    bool EditDefinition(VProjectionSelectionRules& owner, int16_t editType, VProjectionDef& def) override;
    bool EditLocalGrid(VProjectionSelectionRules& owner, VProjectionLinkManager& links,
                       VLocalGridFileMgr& file) override;
    void Show();

    VProjectionSelectionRules& rules_;
    TListBoxTabStops* list_;
};

// The running program's folders: the shipped one and the user's, where the
// user's definitions and datums are copied from the shipped ones when he has
// none yet, so that editing them never writes the shipped folder.
VProjectionFolders ProgramProjectionFolders();

// The dialog over the record files of `folders`: IDOK with the chosen id and
// whether the list changed. A file it cannot open is reported and gives IDCANCEL.
int iExecuteProjectionSelectionDialog(owl::TWindow* parent, const VProjectionFolders& folders, int16_t selectedId,
                                      bool projectedOnly, int16_t* chosenId, bool* listChanged);
