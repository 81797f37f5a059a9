/*
 * Shows the points of one or two documents in a single multiple-selection table and carries the
 * marks back to them. Between writes the table rows are the only holder of the user's marks, so
 * WriteSelections runs before each refill and before OK commits or Cancel reverts. A row is tied
 * to its point by the name in column 0. The texts and the template have to be in the module before
 * the dialog runs, which iExecuteSiteSelectionDialog sees to.
 */
#include "win/apps/trelvun/site/dialogs/siteseldlg.h"

#include "platform/ui/controls.h"
#include "platform/ui/module.h"
#include "toolkits/sfttree/sfttable.h"
#include "win/apps/trelvun/site/dialogs/obsdlg.h"
#include "win/apps/trelvun/site/dialogs/sitehelp.h"
#include "win/apps/trelvun/site/sitedoc.h"
#include "win/apps/trelvun/site/sitetexts.h"
#include "win/owlext/centrdlg/centrdlg.h"
#include "win/project/hlpprojc.h"

using namespace owl;

// sites_ and display_ are kept as references and controls_ as a plain pointer, so the caller's
// objects must outlive the dialog. The column titles are fixed here, by whether the display
// projection is geographic.
VSiteSelectionDlg::VSiteSelectionDlg(TWindow* parent, VSiteFileLayerDocument& sites, VSiteFileLayerDocument* controls,
                                     const VProjectionConversionHelper& display, TModule* module)
    : VDialog(parent, IDD_SITESELECTION, module), table_(new VSftTreeTable(this, IDC_SEL_TABLE)), sites_(sites),
      controls_(controls), filter_(new TComboBox(this, IDC_SEL_FILTER)), display_(display) {
    const std::array<uint32_t, 4> titles = SiteSelectionColumns(display.IsGeographic());
    table_->DefineColumns({titles[0], titles[1], titles[2], titles[3]});
    table_->SetColumnAlignments({0, 2, 2, 2});
    table_->SetSampleTexts({"WWWWWWWWWW", "    X 99 99 99.99999", "   X 999 99 99.99999", "-99.999"});
    table_->SetMultipleSelection(true);
}

bool VSiteSelectionDlg::Find(TEventInfo& info) {
    static const TResponseTable table{
        OnCommand(IDHELP, &VSiteSelectionDlg::CmHelp),
        OnCommand(IDC_SEL_OBSTRUCTIONS, &VSiteSelectionDlg::CmObstructions),
        OnChildNotify(IDC_SEL_TABLE, TSftTree::ntSelChange, &VSiteSelectionDlg::SelectionChanged),
        OnChildNotify(IDC_SEL_FILTER, CBN_SELCHANGE, &VSiteSelectionDlg::FilterChanged),
    };
    return table.Find(*this, info) || VDialog::Find(info);
}

void VSiteSelectionDlg::SetupWindow() {
    VDialog::SetupWindow();
    // The strings must be added in the order of the Filter enum, because Fill compares the
    // selected index with kPointsOnly.
    filter_->AddString(sSiteText(kTextFilterAll));
    filter_->AddString(sSiteText(kTextFilterPointsOnly));
    // Must come before Fill, which reads the filter's index.
    filter_->SetSelIndex(kAll);
    Fill();
    SetDlgItemText(IDC_SEL_COUNT, std::to_string(table_->GetSelCount()));
    VCentreDialog(this).Centre();
}

void VSiteSelectionDlg::Enable(bool on) {
    for (int id : {IDOK, IDC_SEL_OBSTRUCTIONS})
        owl::EnableWindow(GetDlgItem(id), on);
}

void VSiteSelectionDlg::Fill() {
    // Saves the marks before the rows are thrown away; without it a change of filter would lose
    // them. It goes by the rows still in the table, not by the new filter index, so control points
    // about to be hidden are saved too. On the first call the table is empty and no rows are
    // passed.
    WriteSelections();
    table_->ResetContent();
    std::vector<VSiteFileLayerDocument*> docs{&sites_};
    if (filter_->GetSelIndex() != kPointsOnly && controls_)
        docs.push_back(controls_);
    for (VSiteFileLayerDocument* doc : docs) {
        const std::vector<VSelectionTableRow> rows = SiteSelectionRows(*doc, display_);
        for (const VSelectionTableRow& row : rows) {
            // A negative index means that no row was added, so there is nothing to select.
            const int index = table_->AddRow({row.texts[0], row.texts[1], row.texts[2], row.texts[3]});
            if (index >= 0 && row.selected)
                table_->SetSel(true, index);
        }
        // Only the user's selection enables them again.
        if (!rows.empty() && table_->GetSelCount() == 0)
            Enable(false);
    }
}

void VSiteSelectionDlg::WriteSelections() {
    // Every row, none selected included: a "deselect all" is a selection too.
    std::vector<VSelectionRow> rows;
    for (int i = 0; i < table_->GetCount(); ++i)
        rows.push_back({table_->GetColumnText(i, 0), table_->GetSel(i) > 0});
    vWriteSiteSelections(sites_, controls_, rows);
}

std::vector<std::string> VSiteSelectionDlg::SelectedNames() const {
    std::vector<std::string> names;
    for (int i : table_->GetSelItems())
        names.push_back(table_->GetColumnText(i, 0));
    return names;
}

void VSiteSelectionDlg::SelectionChanged() {
    // With no row selected OK is disabled as well as the obstructions button.
    const int count = table_->GetSelCount();
    SetDlgItemText(IDC_SEL_COUNT, std::to_string(count));
    Enable(count > 0);
}

void VSiteSelectionDlg::FilterChanged() { Fill(); }

void VSiteSelectionDlg::CmOk() {
    WriteSelections();
    // controls_ may be null, hence the check inside the loop.
    for (VSiteFileLayerDocument* doc : {&sites_, controls_}) {
        if (!doc)
            continue;
        // Each document is committed before its selected site is read and announced, so listeners
        // are told of the committed state.
        doc->CommitChanges();
        VSite selected;
        doc->SelectedSite(selected);
        doc->SelectionChanged(selected);
    }
    CloseWindow(IDOK);
}

void VSiteSelectionDlg::CmCancel() {
    // The write must precede the revert: done after it, the marks would stay behind in the working
    // copies.
    WriteSelections();
    for (VSiteFileLayerDocument* doc : {&sites_, controls_})
        if (doc)
            doc->RevertChanges();
    CloseWindow(IDCANCEL);
}

void VSiteSelectionDlg::CmObstructions() {
    const std::vector<std::string> names = SelectedNames();
    if (names.empty())
        return;  // the button is disabled then
    // The names may come from either table, so both documents are passed for the merge. The
    // dialog's result is ignored, since nothing is taken back from it.
    iExecuteObstructionDialog(this, MergedObstructions(sites_, controls_, names), "");
}

void VSiteSelectionDlg::CmHelp() { vShowSiteHelp(this, kSiteSelectionHelpContext); }

void vAddSiteSelectionDialogResources(TModule& module) {
    for (const os::StringEntry& entry : SiteStringEntries()) {
        std::string text;
        // A text that the module can already load is kept; only absent ids are added.
        if (!module.LoadString(entry.id, text))
            module.AddString(entry.id, entry.text);
    }
    module.AddDialog(IDD_SITESELECTION, TDialogRes{"Point Selection", 384, 180, false, {
        {TControlKind::Frame, IDC_SEL_TABLE, "", 4, 4, 316, 172},
        {TControlKind::DefButton, IDOK, "OK", 326, 4, 54, 14},
        {TControlKind::Button, IDCANCEL, "Cancel", 326, 22, 54, 14},
        {TControlKind::Button, IDHELP, "Help", 326, 40, 54, 14},
        {TControlKind::Button, IDC_SEL_OBSTRUCTIONS, "&Obstructions...", 326, 64, 54, 14},
        {TControlKind::ComboList, IDC_SEL_FILTER, "", 326, 88, 54, 14},
        {TControlKind::Static, -1, "Selected:", 326, 150, 54, 8},
        {TControlKind::Static, IDC_SEL_COUNT, "0", 326, 160, 54, 8},
    }});
}

int iExecuteSiteSelectionDialog(TWindow* parent, VSiteFileLayerDocument& sites, VSiteFileLayerDocument* controls,
                                const VProjectionConversionHelper& display) {
    TModule& module = ProgramModule();
    if (!module.FindDialog(IDD_SITESELECTION))
        vAddSiteSelectionDialogResources(module);
    // The temporary dialog lives until the end of this statement, so it outlasts the modal run.
    return VSiteSelectionDlg(parent, sites, controls, display).Execute();
}
