/*
 * Declares four modal dialogs that show what their rules or managers hold and keep little
 * themselves. Each is built, run with Execute and then asked for its result through a getter or
 * through the rules object passed in. The objects taken by reference are not copied, so they have
 * to outlive the dialog.
 */
#pragma once
// The datum dialogs over their rules: selection (works on copies until OK),
// the editor of one datum, the templates list and the delete confirmation.

#include <string>
#include <vector>

#include "win/owlext/centrdlg/vdialog.h"
#include "win/project/rules/datumrules.h"

namespace owl {
class TListBox;
class TComboBox;
class TEdit;
}  // namespace owl
class TListBoxTabStops;
class VEllipsoidManager;
class VProjectionSelectionRules;

// An empty second text switches the title from datum to projection. The names may come in any
// order, as the list sorts a copy.
class VDatumDeleteDlg : public VDialog {
public:
    VDatumDeleteDlg(owl::TWindow* parent, std::string subject, std::vector<std::string> names, std::string second,
                    owl::TModule* module = nullptr);
    void SetupWindow() override;
    owl::TListBox* List() const { return list_; }

private:
    std::string subject_, second_;
    std::vector<std::string> names_;
    owl::TListBox* list_;
};

class VDatumEditDlg : public VDialog {
public:
    VDatumEditDlg(owl::TWindow* parent, VDatumEditRules& rules, owl::TModule* module = nullptr);
    void SetupWindow() override;
    void CmOk() override;
    owl::TResult EvCommand(unsigned id, owl::HWND control, unsigned notifyCode) override;
    owl::TEdit* Edit(int id) const;
    owl::TComboBox* Ellipsoids() const { return ellipsoids_; }

private:
    void ShowEllipsoid();
    // Owned by the caller, who finds the accepted texts in it after OK.
    VDatumEditRules& rules_;
    owl::TComboBox* ellipsoids_;
    // Pairs each control id with its edit field, for Edit to search.
    std::vector<std::pair<int, owl::TEdit*>> edits_;
};

class VDatumTemplatesDlg : public VDialog {
public:
    VDatumTemplatesDlg(owl::TWindow* parent, const VDatumManager& templates, owl::TModule* module = nullptr);
    void SetupWindow() override;
    void CmOk() override;
    owl::TResult EvCommand(unsigned id, owl::HWND control, unsigned notifyCode) override;
    int16_t GetSelectedId() const { return selected_; }
    TListBoxTabStops* List() const { return list_; }

private:
    const VDatumManager& templates_;
    std::vector<VTemplateRow> rows_;
    TListBoxTabStops* list_;
    // Set by CmOk only, so it stays 0 after a cancel.
    int16_t selected_ = 0;
};

// Serves as the rules' VDatumDialogs. The base is private, so outside code cannot call
// ChooseTemplate or EditDatum on the dialog.
class VDatumSelectionDlg : public VDialog, private VDatumDialogs {
public:
    VDatumSelectionDlg(owl::TWindow* parent, VProjectionSelectionRules& owner,
                       const VDatumSelectionRules::Options& options, owl::TModule* module = nullptr);
    ~VDatumSelectionDlg() override;
    void SetupWindow() override;
    void CmOk() override;
    owl::TResult EvCommand(unsigned id, owl::HWND control, unsigned notifyCode) override;
    int16_t GetSelectedId() const { return chosen_; }
    TListBoxTabStops* List() const { return list_; }
    VDatumSelectionRules& Rules() { return *rules_; }

private:
    bool ChooseTemplate(VDatum* out) override;
    bool EditDatum(VDatum& datum, bool viewOnly, const VDatumManager& datums) override;
    void Show();

    VProjectionSelectionRules& owner_;
    // Declared before rules_, which refers to it: members are destroyed in reverse order, so the
    // messenger outlives the rules.
    std::unique_ptr<VProjMessenger> messenger_;
    std::unique_ptr<VDatumSelectionRules> rules_;
    TListBoxTabStops* list_;
    int16_t chosen_ = 0;
};

// Returns the result of Execute; *chosen is left alone unless that is IDOK.
int iExecuteDatumSelectionDialog(owl::TWindow* parent, VProjectionSelectionRules& owner,
                                 const VDatumSelectionRules::Options& options, int16_t* chosen);
