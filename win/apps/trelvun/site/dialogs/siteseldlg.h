#pragma once
// The "Point Selection" dialog: the user marks which sites and control
// points take part in the computation, sees their coordinates in the display
// projection and views the obstructions of the marked ones together. The
// selections are written into both tables' working copies; OK commits them,
// Cancel rolls them back. The rules are in sitesel.h.
//
// Entry for the program: iExecuteSiteSelectionDialog (below).

#include "win/apps/trelvun/site/sitesel.h"
#include "win/owlext/centrdlg/vdialog.h"

namespace owl {
class TComboBox;
class TModule;
}  // namespace owl
class VProjectionConversionHelper;
class VSftTreeTable;

inline constexpr int IDD_SITESELECTION = 1;
inline constexpr int IDC_SEL_OBSTRUCTIONS = 101, IDC_SEL_COUNT = 102, IDC_SEL_TABLE = 103, IDC_SEL_FILTER = 116;
inline constexpr int kSiteSelectionHelpContext = 140;

class VSiteSelectionDlg : public VDialog {
public:
    enum Filter : int { kAll = 0, kPointsOnly = 1 };

    // controls may be null (no control-point table).
    VSiteSelectionDlg(owl::TWindow* parent, VSiteFileLayerDocument& sites, VSiteFileLayerDocument* controls,
                      const VProjectionConversionHelper& display, owl::TModule* module = nullptr);

    void SetupWindow() override;
    bool Find(owl::TEventInfo& info) override;
    void CmOk() override;
    void CmCancel() override;
    void CmHelp();
    void CmObstructions();
    void SelectionChanged();
    void FilterChanged();

    VSftTreeTable* Table() const { return table_; }
    owl::TComboBox* FilterBox() const { return filter_; }

private:
    void Fill();
    void WriteSelections();
    void Enable(bool on);
    std::vector<std::string> SelectedNames() const;

    VSftTreeTable* table_;
    VSiteFileLayerDocument& sites_;
    VSiteFileLayerDocument* controls_;
    owl::TComboBox* filter_;
    const VProjectionConversionHelper& display_;
};

// The dialog's template and the texts of its columns and filter.
void vAddSiteSelectionDialogResources(owl::TModule& module);

// Runs the dialog modally over the project's site table and the control
// points (null when there are none); IDOK or IDCANCEL.
int iExecuteSiteSelectionDialog(owl::TWindow* parent, VSiteFileLayerDocument& sites,
                                VSiteFileLayerDocument* controls, const VProjectionConversionHelper& display);
