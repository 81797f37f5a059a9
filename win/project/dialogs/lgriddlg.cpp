/*
 * Edits a local grid on working data: definition texts, parameters and control points are taken
 * from the file manager into controls and table rules, and go back to it only in CmOk once its
 * checks have passed. The table window owns the rules and the dialog keeps a plain pointer to
 * them. Most actions change the rules and then call ShowRows, which leads back to ShowStatistics
 * through the callback. The two projection lists run index for index with vectors of definition
 * ids. The advanced dialog edits the parameters as text, and its result is taken over only on
 * IDOK.
 */
#include "win/project/dialogs/lgriddlg.h"

#include <map>
#include <strings.h>
#include <tuple>

#include "indep/project/datum.h"
#include "platform/ui/controls.h"
#include "win/project/dialogs/lgcoordtab.h"
#include "win/owlext/centrdlg/centrdlg.h"
#include "win/project/dialogs/msgwin.h"
#include "win/project/dialogs/prjhelp.h"
#include "win/project/dialogs/prjres.h"
#include "win/owlext/validatr/floatval.h"
#include "win/project/rules/lgadvanced.h"
#include "win/project/rules/pagerules.h"
#include "win/project/import/lgimport.h"
#include "win/project/rules/selrules.h"
#include "win/siteimp/dialogs/siteimpdlg.h"

using namespace owl;

namespace {

enum : int {
    // Control ids need to be unique only inside one dialog: 101, 102 and 103 are the names and the
    // display list in the main dialog, but parameter edits in the advanced one. IDC_BASED_ON
    // serves both.
    IDC_SHORT = 101, IDC_LONG = 102, IDC_BASED_ON = 201, IDC_DISPLAY = 103, IDC_TABLE = 110, IDC_NEW = 111,
    IDC_GRID_IMPORT = 112, IDC_GRID_DELETE = 113, IDC_COMPUTE = 114, IDC_RMS = 121, IDC_COUNT = 122, IDC_ADVANCED = 120,
    IDD_LOCAL_GRID_ADVANCED = 12701,
};

// The parameters typed directly, in the unit of the based-on definition.
class VLocalGridAdvDlg : public VDialog {
public:
    // Members are initialised in the order they are declared, so units_ must stay declared before
    // rules_: UnitAt(selected) reads it to build the rules. `names` and `units` must have the same
    // order, because one list index picks from both.
    VLocalGridAdvDlg(TWindow* parent, const VLocalGridParams& params, std::vector<std::string> names,
                     std::vector<double> units, int selected)
        : VDialog(parent, IDD_LOCAL_GRID_ADVANCED), names_(std::move(names)), units_(std::move(units)),
          selected_(selected), rules_(params, UnitAt(selected)), basedOn_(new TComboBox(this, IDC_BASED_ON)) {
        // Each tuple holds the control id, the lower and upper limit, and the validator's
        // decimals. The lower limit 1e-11 keeps a zero or negative scale out.
        for (const auto& [id, lo, hi, decimals] : {std::tuple{101, -1e12, 1e12, -1}, std::tuple{102, -1e12, 1e12, -1},
                                                   std::tuple{103, -1e12, 1e12, -1}, std::tuple{108, -360.0, 360.0, 12},
                                                   std::tuple{107, 1e-11, 1000.0, -1}}) {
            auto* e = new TEdit(this, id, 32);
            e->SetValidator(new TFloatValidator(lo, hi, decimals));
            edits_[id] = e;
        }
    }
    void SetupWindow() override {
        VDialog::SetupWindow();
        for (const auto& n : names_) basedOn_->AddString(n);
        basedOn_->SetSelIndex(selected_);
        Show();
    }
    TResult EvCommand(unsigned id, HWND control, unsigned notifyCode) override {
        if (id == IDC_BASED_ON && notifyCode == CBN_SELCHANGE) {
            selected_ = basedOn_->GetSelIndex();
            // Typed() hands over the texts as they stand in the edits, so that values not yet
            // confirmed take part in the unit change. Show then rewrites the fields from the
            // rules.
            rules_.ChangeUnit(UnitAt(selected_), Typed());
            Show();
            return 0;
        }
        if (id == IDHELP && notifyCode == BN_CLICKED) {
            vShowLocalGridHelp(this);
            return 0;
        }
        return VDialog::EvCommand(id, control, notifyCode);
    }
    void CmOk() override {
        if (!CanClose()) return;
        // The texts are read only after CanClose has accepted them; a refused entry leaves the
        // dialog open and the parameters unread. The caller fetches the result through Params()
        // after Execute returns.
        rules_.Read(Typed());
        CloseWindow(IDOK);
    }
    const VLocalGridParams& Params() const { return rules_.Params(); }
    // Follows each choice in the list, even before OK, so it counts for the caller only after
    // IDOK.
    int Selected() const { return selected_; }

private:
    // An index outside the list gives the factor 1.0: with two units, both -1 (no selection) and 2
    // do so.
    double UnitAt(int i) const { return i >= 0 && i < static_cast<int>(units_.size()) ? units_[i] : 1.0; }
    VLocalGridAdvancedRules::Texts Typed() const {
        // The order is that of the Texts members, not of the ids: rotation (108) comes before
        // scale (107).
        return {edits_.at(101)->GetText(), edits_.at(102)->GetText(), edits_.at(103)->GetText(),
                edits_.at(108)->GetText(), edits_.at(107)->GetText()};
    }
    void Show() {
        const auto& t = rules_.Shown();
        edits_[101]->SetText(t.x);
        edits_[102]->SetText(t.y);
        edits_[103]->SetText(t.h);
        edits_[108]->SetText(t.rotation);
        edits_[107]->SetText(t.scale);
        for (int label : {104, 105, 106}) SetDlgItemText(label, rules_.UnitLabel());
    }

    std::vector<std::string> names_;
    std::vector<double> units_;
    int selected_;
    VLocalGridAdvancedRules rules_;
    TComboBox* basedOn_;
    std::map<int, TEdit*> edits_;
};

}  // namespace

bool VLocalGridDlg::HasReference(const VProjectionDefManager& definitions, int16_t gridId) {
    for (std::size_t i = 0; i < definitions.Count(); ++i) {
        const VProjectionDef& d = *definitions.At(i);
        // Neither the grid itself, nor a geographic definition, nor another local grid can serve
        // as the mapping. FillProjectionCombos applies the same type test to the based-on list, so
        // the two must change together.
        if (d.id != gridId && d.type != kProjTypeGeographic && d.type != kProjTypeLocalGrid) return true;
    }
    return false;
}

// messenger_ is made in the initialiser list because the rules built in the body are given a
// reference to it. tree_ has to wait for the body, where the parameters are fetched first.
VLocalGridDlg::VLocalGridDlg(TWindow* parent, VProjectionLinkManager& links, VLocalGridFileMgr& file, TModule* module)
    : VDialog(parent, IDD_LOCAL_GRID, module), links_(links), file_(file), messenger_(new VWindowMessenger(this)),
      shortName_(new TEdit(this, IDC_SHORT, 12)), longName_(new TEdit(this, IDC_LONG, 60)),
      basedOn_(new TComboBox(this, IDC_BASED_ON)), display_(new TComboBox(this, IDC_DISPLAY)),
      tree_(nullptr) {
    VLocalGridParams params;
    const bool set = file_.GetParams(&params) && file_.HasParameters();
    // The callback ends up reading table_, so the rows must not be shown before table_ is set
    // below.
    tree_ = new VLocalGridCoordinateTable(this, IDC_TABLE,
                                          std::make_unique<VLocalGridTableRules>(links_, params, set, *messenger_),
                                          [this] { ShowStatistics(); });
    table_ = &tree_->Rules();
}

VLocalGridDlg::~VLocalGridDlg() = default;

void VLocalGridDlg::SetupWindow() {
    VDialog::SetupWindow();
    const VProjectionDef* grid = file_.GetProjectionDef();
    shortName_->SetText(sRecordText(grid->name));
    longName_->SetText(sRecordText(grid->description));
    // This also applies the projections, so the rules have their units and display type before the
    // first point is added.
    FillProjectionCombos();
    file_.Load();
    VLocalGridIterFile points(file_);
    points.Restart();
    while (points) table_->AddPoint(points++);
    // Done after the loop, so that filling the table does not count as a change to parameters that
    // came with the file.
    if (file_.HasParameters()) table_->SetModified(false);
    tree_->ShowRows();
    VCentreDialog(this).Centre();
}

// Fills both lists and their id vectors in step. With a geographic definition 3 and a mapping
// projection 5, basedOnIds_ becomes {5} and displayIds_ {0, 3, 5}; the leading 0 stands for "same
// as based on". An entry added to a list without its id would shift every later choice.
void VLocalGridDlg::FillProjectionCombos() {
    const VProjectionDefManager& defs = *links_.definitions;
    const int16_t gridId = file_.GetProjectionDef()->id;
    basedOnIds_.clear();
    displayIds_ = {0};
    display_->AddString(sProjText(kTextSameAsBasedOn));
    for (std::size_t i = 0; i < defs.Count(); ++i) {
        const VProjectionDef& d = *defs.At(i);
        if (d.id == gridId && gridId != 0) continue;
        if (d.type != kProjTypeGeographic && d.type != kProjTypeLocalGrid) {
            basedOn_->AddString(sRecordText(d.name));
            basedOnIds_.push_back(d.id);
        }
        display_->AddString(sRecordText(d.name));
        displayIds_.push_back(d.id);
    }
    display_->SetSelIndex(0);
    const int16_t baseId = file_.GetProjectionDef()->GetBaseDefinitionId();
    // The first entry is the default, and the grid's stored base replaces it when it is in the
    // list. With an empty list the index is -1 and basedOnId_ becomes 0.
    int base = basedOnIds_.empty() ? -1 : 0;
    for (std::size_t i = 0; i < basedOnIds_.size(); ++i)
        if (basedOnIds_[i] == baseId) base = static_cast<int>(i);
    basedOn_->SetSelIndex(base);
    basedOnId_ = base >= 0 ? basedOnIds_[static_cast<std::size_t>(base)] : 0;
    displayId_ = 0;
    if (!ApplyProjections()) basedOn_->SetSelIndex(-1);
}

// Looks up the two current ids and passes them to the rules; false when the mapping is not found
// or the rules refuse it.
bool VLocalGridDlg::ApplyProjections() {
    VProjectionDef mapping, display;
    const VProjectionDefManager& defs = *links_.definitions;
    if (!defs.GetById(basedOnId_, &mapping)) return false;
    // Display id 0, or one that is no longer found, falls back to the mapping. Only the type
    // passed below comes from this fallback; displayId_ itself goes on unchanged.
    if (displayId_ == 0 || !defs.GetById(displayId_, &display)) display = mapping;
    const double unit = mapping.unitFactor == 0 ? 1.0 : mapping.unitFactor;
    return table_->SetProjections(basedOnId_, displayId_, unit, display.type);
}

// `current` refers to the member itself, so ApplyProjections sees the new id while it is being
// tried. When it is refused, the old id is put back and the list is set to the entry that belongs
// to it.
void VLocalGridDlg::ProjectionChanged(bool basedOn) {
    TComboBox* box = basedOn ? basedOn_ : display_;
    const std::vector<int16_t>& ids = basedOn ? basedOnIds_ : displayIds_;
    int16_t& current = basedOn ? basedOnId_ : displayId_;
    const int index = box->GetSelIndex();
    if (index < 0) return;
    const int16_t chosen = ids[static_cast<std::size_t>(index)];
    if (chosen == current) return;
    const int16_t previous = current;
    current = chosen;
    if (!ApplyProjections()) {
        current = previous;
        for (std::size_t i = 0; i < ids.size(); ++i)
            if (ids[i] == previous) box->SetSelIndex(static_cast<int>(i));
    }
    // The rules can ask for a cell after either outcome; it is made current before the rows are
    // shown again.
    if (auto cell = table_->TakeEditRequest()) {
        table_->Select(cell->first);
        tree_->SelectColumn(cell->second);
    }
    tree_->ShowRows();
}

void VLocalGridDlg::ShowStatistics() {
    const VLocalGridStatistics s = table_->Statistics();
    // Starts empty so that statistics that are not valid clear the old figures. A valid rms of
    // 0.01234 shows as "0.012".
    char rms[32] = "";
    if (s.valid) std::snprintf(rms, sizeof rms, "%.3f", s.rms);
    SetDlgItemText(IDC_RMS, rms);
    SetDlgItemText(IDC_COUNT, s.valid ? std::to_string(s.count) : "");
}

TResult VLocalGridDlg::EvCommand(unsigned id, HWND control, unsigned notifyCode) {
    if ((id == IDC_BASED_ON || id == IDC_DISPLAY) && notifyCode == CBN_SELCHANGE) {
        ProjectionChanged(id == IDC_BASED_ON);
        return 0;
    }
    if (id == IDC_TABLE && notifyCode == TSftTree::ntSelChange) {
        table_->Select(tree_->GetCurSel());
        return 0;
    }
    if (id == IDC_TABLE && (notifyCode == TSftTree::ntOpenByMouse || notifyCode == TSftTree::ntOpenByKey)) {
        tree_->EditCurrentCell();
        return 0;
    }
    if (notifyCode == BN_CLICKED) {
        // The rules act on their own selected row, so it is matched to the highlighted one before
        // a button such as Delete runs.
        table_->Select(tree_->GetCurSel());
        switch (id) {
        case IDC_NEW: table_->NewPoint(); tree_->ShowRows(); return 0;
        case IDC_GRID_DELETE: table_->DeleteSelectedPoint(); tree_->ShowRows(); return 0;
        case IDC_COMPUTE: table_->ComputeParameters(); tree_->ShowRows(); return 0;
        case IDC_GRID_IMPORT: CmImport(); return 0;
        case IDC_ADVANCED: CmAdvanced(); return 0;
        case IDHELP: vShowLocalGridHelp(this); return 0;
        default: break;
        }
    }
    return VDialog::EvCommand(id, control, notifyCode);
}

// The import writes into the table rules, not the file manager, so Cancel in this dialog still
// drops the imported points. The rows are shown again whatever the import dialog returned.
void VLocalGridDlg::CmImport() {
    VSiteImportDestLocalGrid destination(*table_);
    iExecuteSiteImportDialog(this, destination, true);
    tree_->ShowRows();
}

void VLocalGridDlg::CmAdvanced() {
    std::vector<std::string> names;
    std::vector<double> units;
    // Built in the order of basedOnIds_, so an index in the advanced dialog's list is also an
    // index in this one's.
    for (const int16_t id : basedOnIds_) {
        VProjectionDef d;
        links_.definitions->GetById(id, &d);
        names.push_back(sRecordText(d.name));
        units.push_back(d.unitFactor);
    }
    VLocalGridAdvDlg dialog(this, table_->GetParameters(), names, units, basedOn_->GetSelIndex());
    if (dialog.Execute() != IDOK) return;
    // The converters stay those of the previous choice until the next change.
    basedOn_->SetSelIndex(dialog.Selected());
    table_->SetParameters(dialog.Params());
    // Cleared after SetParameters, so the typed values stand as the current parameters.
    table_->SetModified(false);
    tree_->ShowRows();
}

// Each failed check tells the user and returns with the dialog open; nothing is written to the
// definition until all have passed.
void VLocalGridDlg::CmOk() {
    const std::string name = sTrimBlanks(shortName_->GetText()), description = sTrimBlanks(longName_->GetText());
    const VProjectionDef* grid = file_.GetProjectionDef();
    if (name.empty() || description.empty()) {
        messenger_->Tell(kTextProjNameEmpty);
        (name.empty() ? shortName_ : longName_)->SetFocus();
        return;
    }
    const VProjectionDefManager& defs = *links_.definitions;
    // Names are compared without regard to case, so "Site" clashes with "SITE". The grid's own id
    // is left out, or an unchanged name would be refused.
    for (std::size_t i = 0; i < defs.Count(); ++i)
        if (strcasecmp(sRecordText(defs.At(i)->name).c_str(), name.c_str()) == 0 && defs.At(i)->id != grid->id) {
            messenger_->Tell(kTextProjNameUsed);
            shortName_->SetFocus();
            return;
        }
    VProjectionDef base;
    if (!defs.GetById(basedOnId_, &base)) {
        messenger_->Tell(kTextLocalGridNoBase);
        return;
    }
    // The rows are shown again on refusal too, since confirming may have changed the table.
    if (!table_->ConfirmParameters()) {
        tree_->ShowRows();
        return;
    }
    VProjectionDef* def = file_.GetProjectionDef();
    // `base` is a local, so the definition is given a heap copy that outlives this call.
    def->AttachBaseDefinition(new VProjectionDef(base), true);
    file_.SetParams(table_->GetParameters());
    // snprintf cuts a long text to the record's field and always ends it with a zero.
    std::snprintf(def->name, sizeof def->name, "%s", name.c_str());
    std::snprintf(def->description, sizeof def->description, "%s", description.c_str());
    VLocalGridIterTable points(*table_);
    file_.LoadPoints(&points);
    CloseWindow(IDOK);
}

int iExecuteLocalGridDialog(TWindow* parent, VProjectionSelectionRules&, VProjectionLinkManager& links,
                            VLocalGridFileMgr& file) {
    vEnsureProjectionDialogResources();
    // Checked before the dialog is built, because without a mapping projection its based-on list
    // would be empty. The message therefore hangs on the parent window.
    if (!VLocalGridDlg::HasReference(*links.definitions, file.GetProjectionDef()->id)) {
        VWindowMessenger(parent).Tell(kTextNoReferenceProjection);
        return IDCANCEL;
    }
    return VLocalGridDlg(parent, links, file).Execute();
}
