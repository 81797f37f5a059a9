#include "win/project/dialogs/lgriddlg.h"

#include <functional>
#include <map>
#include <strings.h>
#include <tuple>

#include <wx/utils.h>
#include <wx/window.h>

#include "indep/project/datum.h"
#include "platform/ui/controls.h"
#include "toolkits/sfttree/sfttable.h"
#include "win/owlext/centrdlg/centrdlg.h"
#include "win/project/dialogs/msgwin.h"
#include "win/project/dialogs/prjhelp.h"
#include "win/project/dialogs/prjres.h"
#include "win/owlext/dlgpdms/dlgpdms.h"
#include "win/owlext/sfttabs/sfttabs.h"
#include "win/owlext/sfttabs/tabsdlg.h"
#include "win/owlext/validatr/floatval.h"
#include "win/project/rules/lgadvanced.h"
#include "win/project/rules/pagerules.h"
#include "win/project/import/lgimport.h"
#include "win/project/rules/selrules.h"
#include "win/siteimp/dialogs/siteimpdlg.h"

using namespace owl;

namespace {

enum : int {
    IDC_SHORT = 101, IDC_LONG = 102, IDC_BASED_ON = 201, IDC_DISPLAY = 103, IDC_TABLE = 110, IDC_NEW = 111,
    IDC_IMPORT = 112, IDC_DELETE = 113, IDC_COMPUTE = 114, IDC_RMS = 121, IDC_COUNT = 122, IDC_ADVANCED = 120,
    IDD_CELL = 12703, IDC_CELL_TEXT = 200, IDD_LOCAL_GRID_ADVANCED = 12701, IDD_DMS_CELL = 12702, IDC_DMS_TABS = 932,
};

// The editor of one cell's text. Tab and Shift+Tab keep the text and ask
// for the next or previous cell.
class VCellEditDlg : public VDialog {
public:
    enum : int { kTabNext = 1001, kTabBack = 1002 };

    VCellEditDlg(TWindow* parent, std::string text)
        : VDialog(parent, IDD_CELL), text_(std::move(text)), edit_(new TEdit(this, IDC_CELL_TEXT, 129)) {}
    void SetupWindow() override {
        VDialog::SetupWindow();
        edit_->SetText(text_);
        GetHandle()->Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& e) {
            if (e.GetKeyCode() != WXK_TAB) {
                e.Skip();
                return;
            }
            Tab(e.ShiftDown());
        });
    }
    void Tab(bool backward) {
        text_ = edit_->GetText();
        CloseWindow(backward ? kTabBack : kTabNext);
    }
    void CmOk() override {
        text_ = edit_->GetText();
        CloseWindow(IDOK);
    }
    const std::string& Text() const { return text_; }

private:
    std::string text_;
    TEdit* edit_;
};

// The coordinate table: Space, Insert, Delete and F2 act on the current row,
// Tab and Shift+Tab move to the next or previous cell.
class VLocalGridTableWnd : public VSftTreeTable {
public:
    VLocalGridTableWnd(TWindow* parent, int id, std::function<void(unsigned, bool)> onKey)
        : VSftTreeTable(parent, id), onKey_(std::move(onKey)) {}
    void EvKeyDown(unsigned key, unsigned repeatCount, unsigned flags) override {
        VSftTreeTable::EvKeyDown(key, repeatCount, flags);
        onKey_(key, wxGetKeyState(WXK_SHIFT));
    }

private:
    std::function<void(unsigned, bool)> onKey_;
};

// One angle of a table cell as degrees, minutes and seconds.
class VSftTabsDmsDlg : public TSftTabsDialog {
public:
    VSftTabsDmsDlg(TWindow* parent, double angle, bool latitude)
        : TSftTabsDialog(parent, IDD_DMS_CELL), tabs_(new TSftTabs(this, IDC_DMS_TABS)),
          page_(new VDMSDPage(this, IDD_DMS_HEMISPHERE, latitude ? kDMSLatitude : kDMSLongitude, 5)), angle_(angle) {}
    void SetupWindow() override {
        TSftTabsDialog::SetupWindow();
        tabs_->AddTab("LatLon");
        tabs_->SetTabPage(0, page_);
        ActivateTabs(0, tabs_);
        page_->SetAngle(angle_);
    }
    void CmOk() override {
        if (!page_->CanClose()) return;
        angle_ = page_->GetAngle();
        CloseWindow(IDOK);
    }
    double Angle() const { return angle_; }
    VDMSDPage* Page() const { return page_; }

private:
    TSftTabs* tabs_;
    VDMSDPage* page_;
    double angle_;
};

// The parameters typed directly, in the unit of the based-on definition.
class VLocalGridAdvDlg : public VDialog {
public:
    VLocalGridAdvDlg(TWindow* parent, const VLocalGridParams& params, std::vector<std::string> names,
                     std::vector<double> units, int selected)
        : VDialog(parent, IDD_LOCAL_GRID_ADVANCED), names_(std::move(names)), units_(std::move(units)),
          selected_(selected), rules_(params, UnitAt(selected)), basedOn_(new TComboBox(this, IDC_BASED_ON)) {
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
        rules_.Read(Typed());
        CloseWindow(IDOK);
    }
    const VLocalGridParams& Params() const { return rules_.Params(); }
    int Selected() const { return selected_; }

private:
    double UnitAt(int i) const { return i >= 0 && i < static_cast<int>(units_.size()) ? units_[i] : 1.0; }
    VLocalGridAdvancedRules::Texts Typed() const {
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
        if (d.id != gridId && d.type != kProjTypeGeographic && d.type != kProjTypeLocalGrid) return true;
    }
    return false;
}

VLocalGridDlg::VLocalGridDlg(TWindow* parent, VProjectionLinkManager& links, VLocalGridFileMgr& file, TModule* module)
    : VDialog(parent, IDD_LOCAL_GRID, module), links_(links), file_(file), messenger_(new VWindowMessenger(this)),
      shortName_(new TEdit(this, IDC_SHORT, 12)), longName_(new TEdit(this, IDC_LONG, 60)),
      basedOn_(new TComboBox(this, IDC_BASED_ON)), display_(new TComboBox(this, IDC_DISPLAY)),
      tree_(new VLocalGridTableWnd(this, IDC_TABLE, [this](unsigned key, bool shift) { KeyDown(key, shift); })) {
    VLocalGridParams params;
    const bool set = file_.GetParams(&params) && file_.HasParameters();
    table_ = std::make_unique<VLocalGridTableRules>(links_, params, set, *messenger_);
    tree_->DefineColumns({kTextColName, kTextColRefX, kTextColRefY, kTextColLocalX, kTextColLocalY, kTextColResX,
                          kTextColResY});
    tree_->SetColumnAlignments({0, 2, 2, 2, 2, 2, 2});
    tree_->SetSampleTexts({"Name567890", "179\xC2\xB0 59' 59.00000\"W", "179\xC2\xB0 59' 59.00000\"W", "10000.123",
                           "10000.123", "100.123", "100.123"});
}

VLocalGridDlg::~VLocalGridDlg() = default;

void VLocalGridDlg::SetupWindow() {
    VDialog::SetupWindow();
    const VProjectionDef* grid = file_.GetProjectionDef();
    shortName_->SetText(sRecordText(grid->name));
    longName_->SetText(sRecordText(grid->description));
    FillProjectionCombos();
    file_.Load();
    VLocalGridIterFile points(file_);
    points.Restart();
    while (points) table_->AddPoint(points++);
    if (file_.HasParameters()) table_->SetModified(false);
    ShowTable();
    VCentreDialog(this).Centre();
}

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
    int base = basedOnIds_.empty() ? -1 : 0;
    for (std::size_t i = 0; i < basedOnIds_.size(); ++i)
        if (basedOnIds_[i] == baseId) base = static_cast<int>(i);
    basedOn_->SetSelIndex(base);
    basedOnId_ = base >= 0 ? basedOnIds_[static_cast<std::size_t>(base)] : 0;
    displayId_ = 0;
    if (!ApplyProjections()) basedOn_->SetSelIndex(-1);
}

bool VLocalGridDlg::ApplyProjections() {
    VProjectionDef mapping, display;
    const VProjectionDefManager& defs = *links_.definitions;
    if (!defs.GetById(basedOnId_, &mapping)) return false;
    if (displayId_ == 0 || !defs.GetById(displayId_, &display)) display = mapping;
    const double unit = mapping.unitFactor == 0 ? 1.0 : mapping.unitFactor;
    return table_->SetProjections(basedOnId_, displayId_, unit, display.type);
}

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
    if (auto cell = table_->TakeEditRequest()) {
        table_->Select(cell->first);
        tree_->SelectColumn(cell->second);
    }
    ShowTable();
}

void VLocalGridDlg::ShowTable() {
    tree_->ResetContent();
    for (int c = 0; c < VLocalGridTableRules::kColumns; ++c) tree_->SetColumnTitleText(c, table_->ColumnTitle(c));
    for (int r = 0; r < table_->Count(); ++r) {
        const int row = tree_->AddRow({table_->CellText(r, 0), table_->CellText(r, 1), table_->CellText(r, 2),
                                       table_->CellText(r, 3), table_->CellText(r, 4), table_->CellText(r, 5),
                                       table_->CellText(r, 6)});
        // An enabled point is ticked; a disabled one stays out of the fit.
        tree_->SetItemBitmap(row, table_->Point(r).IsEnabled() ? TItemPicture::Checked : TItemPicture::Unchecked);
    }
    if (table_->Selected() >= 0) tree_->SetCurSel(table_->Selected());
    ShowStatistics();
}

void VLocalGridDlg::ShowStatistics() {
    const VLocalGridStatistics s = table_->Statistics();
    char rms[32] = "";
    if (s.valid) std::snprintf(rms, sizeof rms, "%.3f", s.rms);
    SetDlgItemText(IDC_RMS, rms);
    SetDlgItemText(IDC_COUNT, s.valid ? std::to_string(s.count) : "");
}

bool VLocalGridDlg::EditCell(int row, int column, const std::string& text) {
    bool ok = false;
    switch (table_->CellKind(column)) {
    case VCellKind::Name: ok = table_->CommitName(row, text); break;
    case VCellKind::Number: ok = table_->CommitNumber(row, column, text); break;
    default: break;
    }
    ShowTable();
    return ok;
}

void VLocalGridDlg::KeyDown(unsigned key, bool shift) {
    constexpr unsigned kTab = 0x09, kSpace = 0x20, kInsert = 0x2D, kWxInsert = 324, kDelete = 0x2E, kF2 = 0x71;
    table_->Select(tree_->GetCurSel());
    switch (key) {
    case kTab: TabFrom(tree_->GetCurSel(), std::max(tree_->GetSelectedColumn(), 0), shift); return;
    case kSpace: table_->ToggleEnabled(); break;
    case kInsert:
    case kWxInsert: table_->NewPoint(); break;
    case kDelete: table_->DeleteSelectedPoint(); break;
    case kF2:
        if (table_->Selected() >= 0) EditCell(table_->Selected(), 0);
        return;
    default: return;
    }
    ShowTable();
}

void VLocalGridDlg::EditCell(int row, int column) {
    tree_->SetCurSel(row);
    tree_->SelectColumn(column);
    EditCurrentCell();
}

void VLocalGridDlg::EditCurrentCell() {
    const int row = tree_->GetCurSel();
    const int column = std::max(tree_->GetSelectedColumn(), 0);
    if (row < 0 || table_->CellKind(column) == VCellKind::None) return;
    table_->Select(row);
    if (table_->CellKind(column) == VCellKind::Angle) {
        const VCoordinate shown = table_->Point(row).GetSlot1();
        VSftTabsDmsDlg editor(this, column == 1 ? shown.y : shown.x, column == 1);
        if (editor.Execute() == IDOK) {
            table_->SetCellValue(row, column, editor.Angle());
            ShowTable();
        }
        return;
    }
    const std::string shown = table_->CellText(row, column);
    VCellEditDlg editor(this, shown);
    int result = IDCANCEL;
    // An unchanged text stores nothing (an empty cell stays empty).
    while ((result = editor.Execute()) != IDCANCEL && editor.Text() != shown && !EditCell(row, column, editor.Text())) {
    }
    if (result == VCellEditDlg::kTabNext || result == VCellEditDlg::kTabBack)
        TabFrom(row, column, result == VCellEditDlg::kTabBack);
}

bool VLocalGridDlg::TabFrom(int row, int column, bool backward) {
    // The editable cells are columns 0 to 4, row after row.
    constexpr int kLastEditable = 4;
    if (row < 0) {
        row = backward ? 0 : -1;
        column = backward ? 0 : kLastEditable;
    }
    column = backward ? std::min(column, kLastEditable + 1) - 1 : column + 1;
    if (column > kLastEditable) {
        column = 0;
        ++row;
    } else if (column < 0) {
        column = kLastEditable;
        --row;
    }
    if (row < 0 || row >= table_->Count()) {
        tree_->GetHandle()->Navigate(backward ? wxNavigationKeyEvent::IsBackward : wxNavigationKeyEvent::IsForward);
        return false;
    }
    EditCell(row, column);
    return true;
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
        EditCurrentCell();
        return 0;
    }
    if (notifyCode == BN_CLICKED) {
        table_->Select(tree_->GetCurSel());
        switch (id) {
        case IDC_NEW: table_->NewPoint(); ShowTable(); return 0;
        case IDC_DELETE: table_->DeleteSelectedPoint(); ShowTable(); return 0;
        case IDC_COMPUTE: table_->ComputeParameters(); ShowTable(); return 0;
        case IDC_IMPORT: CmImport(); return 0;
        case IDC_ADVANCED: CmAdvanced(); return 0;
        case IDHELP: vShowLocalGridHelp(this); return 0;
        default: break;
        }
    }
    return VDialog::EvCommand(id, control, notifyCode);
}

void VLocalGridDlg::CmImport() {
    VSiteImportDestLocalGrid destination(*table_);
    iExecuteSiteImportDialog(this, destination, true);
    ShowTable();
}

void VLocalGridDlg::CmAdvanced() {
    std::vector<std::string> names;
    std::vector<double> units;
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
    table_->SetModified(false);
    ShowTable();
}

void VLocalGridDlg::CmOk() {
    const std::string name = sTrimBlanks(shortName_->GetText()), description = sTrimBlanks(longName_->GetText());
    const VProjectionDef* grid = file_.GetProjectionDef();
    if (name.empty() || description.empty()) {
        messenger_->Tell(kTextProjNameEmpty);
        (name.empty() ? shortName_ : longName_)->SetFocus();
        return;
    }
    const VProjectionDefManager& defs = *links_.definitions;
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
    if (!table_->ConfirmParameters()) {
        ShowTable();
        return;
    }
    VProjectionDef* def = file_.GetProjectionDef();
    def->AttachBaseDefinition(new VProjectionDef(base), true);
    file_.SetParams(table_->GetParameters());
    std::snprintf(def->name, sizeof def->name, "%s", name.c_str());
    std::snprintf(def->description, sizeof def->description, "%s", description.c_str());
    VLocalGridIterTable points(*table_);
    file_.LoadPoints(&points);
    CloseWindow(IDOK);
}

int iExecuteLocalGridDialog(TWindow* parent, VProjectionSelectionRules&, VProjectionLinkManager& links,
                            VLocalGridFileMgr& file) {
    vEnsureProjectionDialogResources();
    if (!VLocalGridDlg::HasReference(*links.definitions, file.GetProjectionDef()->id)) {
        VWindowMessenger(parent).Tell(kTextNoReferenceProjection);
        return IDCANCEL;
    }
    return VLocalGridDlg(parent, links, file).Execute();
}
