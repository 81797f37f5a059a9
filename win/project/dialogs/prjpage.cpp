/*
 * Builds a projection parameter page from the field list in its rules and moves values between the
 * two. FieldTemplate lays out the dialog controls and the constructor creates matching window
 * objects under the same ids, so both must walk the same list and agree on which fields are
 * angles. SetupWindow then frames the angle pages, lets a derived page fill its own controls and
 * calls ShowState. ReadState is the way back: until it runs, edits live in the controls alone.
 */
#include "win/project/dialogs/prjpage.h"

#include "platform/ui/controls.h"
#include "win/owlext/sfttabs/sfttabs.h"
#include "win/owlext/validatr/floatval.h"
#include "win/project/dialogs/prjres.h"

using namespace owl;

namespace {

enum : int { IDC_SHORT = 451, IDC_LONG = 452 };

// The hemisphere list is part of both variants and merely hidden in one, so code that addresses
// its id finds a control either way.
TDialogRes DmsTemplate(bool hemisphere) {
    return TDialogRes{"", 146, 15, false, {
        {TControlKind::Edit, IDC_DMS_DEGREES, "", 0, 0, 26, 12},
        {TControlKind::Edit, IDC_DMS_MINUTES, "", 28, 0, 22, 12},
        {TControlKind::Edit, IDC_DMS_SECONDS, "", 52, 0, 48, 12},
        {TControlKind::ComboList, IDC_DMS_HEMISPHERE, "", 102, 0, 40, 14, 0, !hemisphere},
    }};
}

// Anything that is not a latitude of either sort is treated as a longitude.
int DmsKind(VFieldKind k) {
    return k == VFieldKind::Latitude || k == VFieldKind::AngleLatitude ? kDMSLatitude : kDMSLongitude;
}

// Splits the kinds differently from DmsKind: an AngleLatitude counts as a latitude there, yet gets
// the template with the hidden hemisphere here.
int DmsTemplateOf(VFieldKind k) {
    return k == VFieldKind::Latitude || k == VFieldKind::Longitude ? IDD_DMS_HEMISPHERE : IDD_DMS_ANGLE;
}

}  // namespace

TDialogRes VProjectionDPage::FieldTemplate(const VPageInfo& info, int* y) {
    TDialogRes res{"", 240, 330, false, {}};
    auto& c = res.Controls;
    // The state plane page takes H as the mnemonic for the short name instead of S.
    c.push_back({TControlKind::Static, -1, info.kind == VPageKind::StatePlane ? "S&hort Name" : "&Short Name", kLabelX,
                 6, 78, 9});
    c.push_back({TControlKind::Edit, IDC_SHORT, "", kFieldX, 4, 70, 12});
    c.push_back({TControlKind::Static, -1, "Long &Name", kLabelX, 6 + kRow, 78, 9});
    c.push_back({TControlKind::Edit, IDC_LONG, "", kFieldX, 4 + kRow, 150, 12});
    *y = 4 + 2 * kRow + 6;
    // With kRow 17 the first field starts at y = 4 + 34 + 6 = 44. A plain edit then moves y on to
    // 61, an angle to 84.
    for (const VPageField& f : info.fields) {
        c.push_back({TControlKind::Static, -1, f.label, kLabelX, *y + 2, 78, 9});
        if (info.IsAngle(f))
            c.push_back({TControlKind::Frame, f.control, "", kFieldX, *y, 150, kAngleRow - 2});
        else
            c.push_back({TControlKind::Edit, f.control, "", kFieldX, *y, 80, 12});
        *y += info.IsAngle(f) ? kAngleRow : kRow;
    }
    // The fixed text does not advance y, so a page that has both this text and controls of its own
    // must allow for the overlap.
    if (info.fixedText) c.push_back({TControlKind::Static, -1, info.fixedText, kLabelX, *y + 4, 230, 30});
    return res;
}

void VProjectionDPage::AddDmsTemplates(TModule& module) {
    module.AddDialog(IDD_DMS_HEMISPHERE, DmsTemplate(true));
    module.AddDialog(IDD_DMS_ANGLE, DmsTemplate(false));
}

TSftTabs* VProjectionDPage::FramingTabs(TWindow* page, int id) {
    auto* tabs = new TSftTabs(page, id);
    tabs->HideTabRow();
    return tabs;
}

void VProjectionDPage::ShowInFrame(TSftTabs* tabs, VDMSDPage* page) {
    tabs->AddTab("");
    tabs->SetTabPage(0, page);
    ActivateTabs(0, tabs);
}

// The rules are held by reference and must outlive the page. Each field lands in exactly one map,
// edits_ or angles_, keyed by its control id, and the later loops rely on that.
VProjectionDPage::VProjectionDPage(TWindow* parent, VProjectionPageRules& rules, std::function<void()> hostChanged,
                                   TModule* module)
    : TSftTabsPage(parent, rules.Info().dialog, module), rules_(rules), hostChanged_(std::move(hostChanged)),
      shortName_(new TEdit(this, IDC_SHORT, 12)), longName_(new TEdit(this, IDC_LONG, 60)) {
    shortName_->SetValidator(new TFilterValidator(TCharSet(" -~")));
    longName_->SetValidator(new TFilterValidator(TCharSet(" -~")));
    const VPageInfo& info = rules.Info();
    for (const VPageField& f : info.fields) {
        if (info.IsAngle(f)) {
            angles_[f.control] = {FramingTabs(this, f.control),
                                  new VDMSDPage(this, DmsTemplateOf(f.kind), DmsKind(f.kind), 5)};
            continue;
        }
        double lo = 0, hi = 0;
        FieldBounds(info, f, &lo, &hi);
        auto* edit = new TEdit(this, f.control, static_cast<unsigned>(f.textLimit));
        edit->SetValidator(new TFloatValidator(lo, hi, -1));
        edits_[f.control] = edit;
    }
}

void VProjectionDPage::SetupWindow() {
    TSftTabsPage::SetupWindow();
    // The frames are filled only after the base SetupWindow, and ShowState comes last because it
    // writes to all of these controls.
    for (auto& [control, field] : angles_) ShowInFrame(field.first, field.second);
    SetupOwnControls();
    ShowState();
}

void VProjectionDPage::ShowState() {
    const VPageState& s = rules_.State();
    shortName_->SetText(s.shortName);
    longName_->SetText(s.longName);
    // A field with no stored value is shown as empty text, or as zero for an angle, so nothing
    // from an earlier state stays visible.
    for (auto& [control, edit] : edits_) edit->SetText(s.texts.count(control) ? s.texts.at(control) : "");
    for (auto& [control, field] : angles_) {
        field.second->SetAngle(s.angles.count(control) ? s.angles.at(control) : 0.0);
        if (rules_.Info().latitudeLocked && control == 932) field.second->EnableControls(false);
    }
}

// Overwrites the stored value of each field, including those ShowState had filled with a default:
// a missing angle comes back as an explicit entry.
void VProjectionDPage::ReadState() {
    VPageState& s = rules_.State();
    s.shortName = shortName_->GetText();
    s.longName = longName_->GetText();
    for (auto& [control, edit] : edits_) s.texts[control] = edit->GetText();
    for (auto& [control, field] : angles_) s.angles[control] = field.second->GetAngle();
}

// Returns null for an id that is not an angle field, just as Field does for one that is not a
// plain edit.
VDMSDPage* VProjectionDPage::Angle(int control) const {
    const auto it = angles_.find(control);
    return it == angles_.end() ? nullptr : it->second.second;
}

TEdit* VProjectionDPage::Field(int control) const {
    const auto it = edits_.find(control);
    return it == edits_.end() ? nullptr : it->second;
}

void VProjectionDPage::FocusControl(int control) {
    if (TWindow* w = TWindow::GetWindowPtr(GetDlgItem(control))) w->SetFocus();
}
