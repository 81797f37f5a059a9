#pragma once
// The projection edit dialog: the page of the edited type in a one-tab
// control, the datum list with the datum's and ellipsoid's values and its
// "..." button, and the projection units. A thin window over
// VProjectionEditRules.

#include <memory>

#include "win/owlext/sfttabs/tabsdlg.h"
#include "win/project/dialogs/msgwin.h"
#include "win/project/rules/editrules.h"

namespace owl {
class TComboBox;
}
class TSftTabs;
class VProjectionDPage;
class VProjectionSelectionRules;

class VProjectionEditDlg : public TSftTabsDialog {
public:
    // The rules are made by the caller (their constructor may refuse a
    // missing zone file before any window exists).
    VProjectionEditDlg(owl::TWindow* parent, VProjectionEditRules& rules, VProjectionSelectionRules& owner,
                       owl::TModule* module = nullptr);

    void SetupWindow() override;
    void CmOk() override;
    owl::TResult EvCommand(unsigned id, owl::HWND control, unsigned notifyCode) override;

    VProjectionDPage* Page() const { return page_; }
    owl::TComboBox* DatumList() const { return datums_; }
    owl::TComboBox* UnitsList() const { return units_; }
    void ShowDatums();

    void CmDatum();

private:
    void ShowDatumInfo();

    VProjectionEditRules& rules_;
    VProjectionSelectionRules& owner_;
    TSftTabs* tabs_;
    VProjectionDPage* page_ = nullptr;
    owl::TComboBox* datums_;
    owl::TComboBox* units_;
};

// Runs the dialog for a definition of `editType`; IDOK when it was changed.
int iExecuteProjectionEditDialog(owl::TWindow* parent, VProjectionSelectionRules& owner, int16_t editType,
                                 VProjectionDef& definition);
