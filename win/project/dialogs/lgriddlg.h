#pragma once
// The local-grid dialog ("Local Grid Configuration"): names, the projection
// the grid is based on and the one its reference columns are shown in, the
// control-point table over VLocalGridTableRules, Compute, Import and the
// statistics.

#include <memory>
#include <vector>

#include "indep/project/localgrd/lgrdfile.h"
#include "indep/project/projlink.h"
#include "win/owlext/centrdlg/vdialog.h"
#include "win/project/rules/lgtable.h"

namespace owl {
class TComboBox;
class TEdit;
}  // namespace owl
class VLocalGridCoordinateTable;
class VProjectionSelectionRules;

class VLocalGridDlg : public VDialog {
public:
    VLocalGridDlg(owl::TWindow* parent, VProjectionLinkManager& links, VLocalGridFileMgr& file,
                  owl::TModule* module = nullptr);
    ~VLocalGridDlg() override;

    void SetupWindow() override;
    void CmOk() override;
    owl::TResult EvCommand(unsigned id, owl::HWND control, unsigned notifyCode) override;

    VLocalGridTableRules& Table() { return *table_; }
    VLocalGridCoordinateTable* TableWindow() const { return tree_; }
    owl::TComboBox* BasedOn() const { return basedOn_; }
    owl::TComboBox* Display() const { return display_; }

    // False (after 12723) when no definition can serve as the mapping.
    static bool HasReference(const VProjectionDefManager& definitions, int16_t gridId);

private:
    void FillProjectionCombos();
    void ProjectionChanged(bool basedOn);
    bool ApplyProjections();
    void ShowStatistics();
    void CmAdvanced();
    void CmImport();

    VProjectionLinkManager& links_;
    VLocalGridFileMgr& file_;
    std::unique_ptr<VProjMessenger> messenger_;
    VLocalGridTableRules* table_;  // the table window's
    owl::TEdit* shortName_;
    owl::TEdit* longName_;
    owl::TComboBox* basedOn_;
    owl::TComboBox* display_;
    VLocalGridCoordinateTable* tree_;
    std::vector<int16_t> basedOnIds_, displayIds_;
    int16_t basedOnId_ = 0, displayId_ = 0;
};

int iExecuteLocalGridDialog(owl::TWindow* parent, VProjectionSelectionRules& owner, VProjectionLinkManager& links,
                            VLocalGridFileMgr& file);
