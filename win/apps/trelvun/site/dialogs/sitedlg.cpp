/*
 * Turns the buttons of a point editing dialog into calls on its editor_ member, which holds the
 * document and decides whether an edit is accepted. The window closes on OK only after the editor
 * agrees. An import writes to the same document behind the editor's back, so the name list is
 * refilled afterwards. iExecuteSiteDialog registers the template, applies the options before the
 * modal run and copies the results out while the dialog object still exists.
 */
#include "win/apps/trelvun/site/dialogs/sitedlg.h"

#include <new>
#include <strings.h>

#include "platform/ui/controls.h"
#include "platform/ui/module.h"
#include "win/apps/trelvun/site/dialogs/obsdlg.h"
#include "win/apps/trelvun/site/dialogs/sitehelp.h"
#include "win/apps/trelvun/site/sitedoc.h"
#include "win/apps/trelvun/site/sitetexts.h"
#include "win/siteimp/dialogs/siteimpdlg.h"
#include "win/winext/msgboxr.h"

using namespace owl;

// entry_ belongs to the base class, so it is already built when editor_ takes it.
VSiteDlg::VSiteDlg(TWindow* parent, VSiteFileLayerDocument& doc, TModule* module)
    : VLocationDlg(parent, IDD_SITE, kSiteNameCapacity, module), editor_(doc, entry_, *this) {}

VSiteDlg::VSiteDlg(TWindow* parent, VSiteFileLayerDocument& doc, const VCoordinate& at, TModule* module)
    : VLocationDlg(parent, IDD_SITE, kSiteNameCapacity, at, module), editor_(doc, entry_, *this) {}

// The static table is built once and shared by all instances; passing *this picks the instance.
// Commands not listed here fall through to the base class.
bool VSiteDlg::Find(TEventInfo& info) {
    static const TResponseTable table{
        OnCommand(IDHELP, &VSiteDlg::CmHelp),
        OnCommand(IDC_SITE_OBSTRUCTIONS, &VSiteDlg::CmObstructions),
        OnCommand(IDC_SITE_IMPORT, &VSiteDlg::CmImport),
    };
    return table.Find(*this, info) || VLocationDlg::Find(info);
}

void VSiteDlg::CmObstructions() {
    // The editor supplies the list and the name; the callback returns true for IDOK only, so any
    // other way out counts as not accepted.
    editor_.EditObstructions([this](VObstructionListPtr list, const std::string& name) {
        return iExecuteObstructionDialog(this, std::move(list), name) == IDOK;
    });
}

void VSiteDlg::CmImport() {
    // A pending edit that cannot be committed stops the import before its dialog opens.
    if (!editor_.CommitCurrent()) return;
    // Read before the import and the refill, so the search below uses what the user had typed.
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
    // Only the first typed.size() characters are compared, ignoring case, so the first name that
    // starts with the typed text is chosen: "ab" finds "Abbey".
    for (std::size_t i = 0; i < names.size(); ++i)
        if (strncasecmp(names[i].c_str(), typed.c_str(), typed.size()) == 0) {
            editor_.NameChosen(static_cast<int>(i));
            break;
        }
}

void VSiteDlg::CmOk() {
    // The order counts: editor_.Ok() is not called unless CanClose() passes, and a refusal by
    // either leaves the dialog open.
    if (CanClose() && editor_.Ok())
        CloseWindow(IDOK);
}

void VSiteDlg::CmCancel() {
    editor_.Cancel();
    CloseWindow(IDCANCEL);
}

void VSiteDlg::CmHelp() { vShowSiteHelp(this, kSiteHelpContext); }

void vAddSiteDialogResources(TModule& module) {
    // Controls in the order the user reads them, which is the Tab order.
    module.AddDialog(IDD_SITE, TDialogRes{"Point Editor", 358, 222, false, {
        {TControlKind::GroupBox, 114, "Point Identification", 4, 2, 284, 30},
        {TControlKind::Static, -1, "Point Nam&e", 10, 15, 50, 8},
        {TControlKind::ComboBox, IDC_SITE_NAME, "", 62, 12, 150, 14},
        {TControlKind::GroupBox, 113, "Point Coordinates", 4, 36, 284, 182},
        {TControlKind::Frame, IDC_LOCATION_TABS, "", 10, 48, 272, 164},
        {TControlKind::Button, IDC_SITE_NEW, "&New", 296, 6, 58, 14},
        {TControlKind::Button, IDC_SITE_DELETE, "&Delete", 296, 24, 58, 14},
        {TControlKind::Button, IDC_SITE_OBSTRUCTIONS, "&Obstructions...", 296, 42, 58, 14},
        {TControlKind::Button, IDC_SITE_IMPORT, "&Import...", 296, 60, 58, 14},
        {TControlKind::DefButton, IDOK, "OK", 296, 168, 58, 14},
        {TControlKind::Button, IDCANCEL, "Cancel", 296, 186, 58, 14},
        {TControlKind::Button, IDHELP, "Help", 296, 204, 58, 14},
    }});
}

int iExecuteSiteDialog(TWindow* parent, VSiteFileLayerDocument& doc, const VSiteDialogOptions& options,
                       VSiteDialogProjection* projection) {
    TModule& module = ProgramModule();
    if (!module.FindDialog(IDD_SITE))
        vAddSiteDialogResources(module);
    std::unique_ptr<VSiteDlg> dialog = options.newAt ? std::make_unique<VSiteDlg>(parent, doc, *options.newAt)
                                                     : std::make_unique<VSiteDlg>(parent, doc);
    dialog->SetInitialName(options.initialName);
    dialog->Editor().SetSelectsWhenNone(options.caption != kControlPointEditor);
    if (!options.caption.empty())
        dialog->SetCaption(options.caption);
    const int result = dialog->Execute();
    // When asked for, the string is always written: any result but IDOK empties it. The projection
    // below is instead left untouched unless OK was pressed.
    if (options.selectedByOk)
        *options.selectedByOk = result == IDOK ? dialog->Editor().SelectedByOk() : std::string();
    if (projection && result == IDOK) *projection = {dialog->GetProjectionId(), dialog->IsProjectionChanged()};
    return result;
}
