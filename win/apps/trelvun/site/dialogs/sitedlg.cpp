#include "win/apps/trelvun/site/dialogs/sitedlg.h"

#include <cmath>
#include <cstdio>
#include <new>
#include <strings.h>

#include "classlib/base/numparse.h"
#include "platform/ui/controls.h"
#include "platform/ui/module.h"
#include "win/apps/trelvun/site/dialogs/obsdlg.h"
#include "win/apps/trelvun/site/dialogs/sitehelp.h"
#include "win/apps/trelvun/site/sitedoc.h"
#include "win/apps/trelvun/site/sitetexts.h"
#include "win/owlext/validatr/floatval.h"
#include "win/siteimp/dialogs/siteimpdlg.h"
#include "win/winext/msgboxr.h"

using namespace owl;

namespace {

TEdit* RangeEdit(TWindow* parent, int id, double minimum, double maximum, int decimals) {
    auto* edit = new TEdit(parent, id, 24);
    edit->SetValidator(new TFloatValidator(minimum, maximum, decimals));
    return edit;
}

std::string Text(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

}  // namespace

// Coordinate page

bool VGeographicEntry::GetCoordinate(VCoordinate& c) {
    for (TEdit* edit : {latitude_, longitude_, height_}) {
        if (!edit->IsValid(true)) {
            edit->SetFocus();
            return false;
        }
    }
    double longitude = 0, latitude = 0, height = 0;
    if (!boParseDouble(longitude_->GetText().c_str(), &longitude) ||
        !boParseDouble(latitude_->GetText().c_str(), &latitude) || !boParseDouble(height_->GetText().c_str(), &height))
        return false;
    c = VCoordinate(longitude * M_PI / 180, latitude * M_PI / 180, height);
    return true;
}

void VGeographicEntry::SetCoordinate(const VCoordinate& c) {
    latitude_->SetText(Text(c.y * 180 / M_PI, 8));
    longitude_->SetText(Text(c.x * 180 / M_PI, 8));
    height_->SetText(Text(c.z, 3));
    for (TEdit* edit : {latitude_, longitude_, height_})
        edit->ClearModify();
}

bool VGeographicEntry::IsModified() const {
    return latitude_->IsModified() || longitude_->IsModified() || height_->IsModified();
}

// Dialog

VSiteDlg::VSiteDlg(TWindow* parent, VSiteFileLayerDocument& doc, TModule* module)
    : VLocationDlg(parent, IDD_SITE, kSiteNameCapacity, module),
      latitude_(RangeEdit(this, IDC_SITE_LATITUDE, -90, 90, 8)),
      longitude_(RangeEdit(this, IDC_SITE_LONGITUDE, -180, 180, 8)),
      height_(RangeEdit(this, IDC_SITE_HEIGHT, -10000, 100000, 3)), page_(latitude_, longitude_, height_),
      editor_(doc, page_, *this) {}

VSiteDlg::VSiteDlg(TWindow* parent, VSiteFileLayerDocument& doc, const VCoordinate& at, TModule* module)
    : VLocationDlg(parent, IDD_SITE, kSiteNameCapacity, at, module),
      latitude_(RangeEdit(this, IDC_SITE_LATITUDE, -90, 90, 8)),
      longitude_(RangeEdit(this, IDC_SITE_LONGITUDE, -180, 180, 8)),
      height_(RangeEdit(this, IDC_SITE_HEIGHT, -10000, 100000, 3)), page_(latitude_, longitude_, height_),
      editor_(doc, page_, *this) {}

bool VSiteDlg::Find(TEventInfo& info) {
    static const TResponseTable table{
        OnCommand(IDHELP, &VSiteDlg::CmHelp),
        OnCommand(IDC_SITE_OBSTRUCTIONS, &VSiteDlg::CmObstructions),
        OnCommand(IDC_SITE_IMPORT, &VSiteDlg::CmImport),
    };
    return table.Find(*this, info) || VLocationDlg::Find(info);
}

void VSiteDlg::CmObstructions() {
    editor_.EditObstructions([this](VObstructionListPtr list, const std::string& name) {
        return iExecuteObstructionDialog(this, std::move(list), name) == IDOK;
    });
}

void VSiteDlg::CmImport() {
    if (!editor_.CommitCurrent()) return;
    const std::string typed = NameBox()->GetText();
    try {
        VSiteImportDestSkyvaneDB destination(editor_.Document());
        if (iExecuteSiteImportDialog(this, destination, false) != 1) return;
    } catch (const std::bad_alloc&) {
        iMessageBox(GetHandle(), sSiteText(kTextImportMemory).c_str(), sSiteText(kTextSiteCaption).c_str(),
                    os::MB_OK | os::MB_ICONEXCLAMATION, nullptr);
        return;
    }
    editor_.RefillNames();
    const std::vector<std::string>& names = editor_.Names();
    for (std::size_t i = 0; i < names.size(); ++i)
        if (strncasecmp(names[i].c_str(), typed.c_str(), typed.size()) == 0) {
            editor_.NameChosen(static_cast<int>(i));
            break;
        }
}

void VSiteDlg::CmOk() {
    if (CanClose() && editor_.Ok())
        CloseWindow(IDOK);
}

void VSiteDlg::CmCancel() {
    editor_.Cancel();
    CloseWindow(IDCANCEL);
}

void VSiteDlg::CmHelp() { vShowSiteHelp(this, kSiteHelpContext); }

void vAddSiteDialogResources(TModule& module) {
    module.AddDialog(IDD_SITE, TDialogRes{"Point Editor", 272, 136, false, {
        {TControlKind::GroupBox, 114, "Point Identification", 4, 2, 200, 30},
        {TControlKind::Static, -1, "Point Nam&e", 10, 15, 46, 8},
        {TControlKind::ComboBox, IDC_SITE_NAME, "", 58, 12, 140, 14},
        {TControlKind::GroupBox, 113, "Point Coordinates", 4, 36, 200, 96},
        {TControlKind::Static, -1, "&Latitude", 10, 52, 46, 8},
        {TControlKind::Edit, IDC_SITE_LATITUDE, "", 58, 50, 80, 12},
        {TControlKind::Static, -1, "degrees", 142, 52, 56, 8},
        {TControlKind::Static, -1, "Lon&gitude", 10, 70, 46, 8},
        {TControlKind::Edit, IDC_SITE_LONGITUDE, "", 58, 68, 80, 12},
        {TControlKind::Static, -1, "degrees", 142, 70, 56, 8},
        {TControlKind::Static, -1, "&Height", 10, 88, 46, 8},
        {TControlKind::Edit, IDC_SITE_HEIGHT, "", 58, 86, 80, 12},
        {TControlKind::Static, -1, "metres", 142, 88, 56, 8},
        {TControlKind::Static, -1, "WGS84, north and east positive", 10, 110, 188, 8},
        {TControlKind::DefButton, IDOK, "OK", 212, 6, 55, 14},
        {TControlKind::Button, IDCANCEL, "Cancel", 212, 24, 55, 14},
        {TControlKind::Button, IDHELP, "Help", 212, 42, 55, 14},
        {TControlKind::Button, IDC_SITE_NEW, "&New", 212, 66, 55, 14},
        {TControlKind::Button, IDC_SITE_DELETE, "&Delete", 212, 84, 55, 14},
        {TControlKind::Button, IDC_SITE_OBSTRUCTIONS, "&Obstructions...", 212, 102, 55, 14},
        {TControlKind::Button, IDC_SITE_IMPORT, "&Import...", 212, 120, 55, 14},
    }});
}

int iExecuteSiteDialog(TWindow* parent, VSiteFileLayerDocument& doc, const VSiteDialogOptions& options) {
    TModule& module = ProgramModule();
    if (!module.FindDialog(IDD_SITE))
        vAddSiteDialogResources(module);
    std::unique_ptr<VSiteDlg> dialog = options.newAt ? std::make_unique<VSiteDlg>(parent, doc, *options.newAt)
                                                     : std::make_unique<VSiteDlg>(parent, doc);
    dialog->SetInitialName(options.initialName);
    if (!options.caption.empty())
        dialog->SetCaption(options.caption);
    const int result = dialog->Execute();
    if (options.selectedByOk)
        *options.selectedByOk = result == IDOK ? dialog->Editor().SelectedByOk() : std::string();
    return result;
}
