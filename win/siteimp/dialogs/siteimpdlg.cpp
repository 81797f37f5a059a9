/*
 * Lets the user choose a source type and a file, lists the points found and passes the selected
 * ones to a destination. Choosing a type points the path tree at a mask or a single file; the tree
 * answers with WM_PATHTREE messages, which load the file into the point table or show an error
 * there as a message row. Import copies the selected candidates, has the driver settle their names
 * through vAskDuplicate, and calls the destination only if that run succeeds. The last type, file
 * and write time, with loading_ and reload_, decide whether an event causes new work.
 */
#include "win/siteimp/dialogs/siteimpdlg.h"

#include <cerrno>
#include <cstdio>
#include <system_error>

#include <wx/toplevel.h>

#include "indep/convert/hlpangle.h"
#include "indep/orlatec/singletn.h"
#include "indep/orlatec/srvdir.h"
#include "platform/ui/controls.h"
#include "platform/ui/module.h"
#include "win/owlext/centrdlg/centrdlg.h"
#include "win/siteimp/dialogs/sitedupdlg.h"
#include "win/siteimp/dialogs/siteimphelp.h"
#include "win/siteimp/dialogs/siteimptexts.h"
#include "win/winext/msgboxr.h"

using namespace owl;

namespace {

// Puts the hemisphere first: 10 degrees north becomes "N 10 00 00.00000".
std::string Degrees(double radians, int kind) {
    std::string d, m, s, h;
    vRadToDMSText(d, m, s, h, radians, kind, nullptr, 5, true);
    return h + " " + d + " " + m + " " + s;
}

// An empty folder stays empty, as a slash alone would mean the root directory.
std::string WithSlash(std::string folder) {
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

// The folder a mask's files are usually in: the projects of this program for
// its own projects, the survey program's projects (when installed) for those.
std::string MaskFolder(const std::string& mask) {
    // With a trailing slash on the projects directory, parent_path removes just that slash:
    // "/a/Projects/" gives "/a/Projects". Without the slash it would go up one folder.
    const std::filesystem::path projects =
        std::filesystem::path(VSingletonServerT<VDirectoryServer>()->GetProjectsDirectory()).parent_path();
    if (mask == "*.OVB") return WithSlash(projects.string());
    if (mask == "*.MWQ") {
        // The survey projects are looked for beside this program's projects folder. The error_code
        // overload makes a failed lookup count as "not there" instead of throwing, and the common
        // parent is used then.
        const std::filesystem::path survey = projects.parent_path() / "Meridane Projects";
        std::error_code ec;
        return WithSlash(std::filesystem::is_directory(survey, ec) ? survey.string()
                                                                   : projects.parent_path().string());
    }
    // For other masks there is no usual folder, and SetFileMask then passes the mask on alone.
    return {};
}

}  // namespace

// Point table

VSftTreeTableSiteImport::VSftTreeTableSiteImport(TWindow* parent, int resourceId)
    : VSftTreeTable(parent, resourceId) {
    SetMultipleSelection(true);
    // Each point row holds a pointer to its own heap candidate as item data, freed here. The
    // callback has to be in place before rows are added; for a null pointer delete does nothing.
    SetDeleteCallback([](uintptr_t value) { delete reinterpret_cast<VSiteImportData*>(value); });
    DefineColumns({kTextImportColumnName, kTextImportColumnLatitude, kTextImportColumnLongitude,
                   kTextImportColumnHeight});
    SetColumnAlignments({0, 1, 1, 1});
    // Longitude needs three digits for its degrees, latitude two.
    SetSampleTexts({"XXXXXXXXXXXXXXXX", "X 90 00 00.00000", "X 180 00 00.00000", "9999.000"});
}

VSftTreeTableSiteImport::~VSftTreeTableSiteImport() = default;

// Keeps the four-column layout, which Clear puts back when the table returns from message mode.
void VSftTreeTableSiteImport::InitTable() { tableColumns_ = GetColumnInfo(); }

void VSftTreeTableSiteImport::Clear(bool tableMode) {
    ResetContent();
    // The rows are gone in either case, but the columns are touched only on a change of mode, so
    // loading another file leaves the layout alone.
    if (tableMode == tableMode_) return;
    tableMode_ = tableMode;
    if (tableMode) {
        SetColumnInfo(tableColumns_);
        ShowColumnTitles(true);
    } else {
        // A message needs one column and no titles.
        SetColumnInfo({TSftColumn{-1, 0, 0, {}}});
        ShowColumnTitles(false);
    }
}

void VSftTreeTableSiteImport::ShowMessage(const std::string& text) {
    Clear(false);
    AddRow({text});
}

void VSftTreeTableSiteImport::AddCandidate(VSiteImportData candidate) {
    char height[32];
    // Padded to nine characters, so 10.5 becomes "10.500" with three spaces before it.
    std::snprintf(height, sizeof height, "%9.3lf", candidate.coordinate.z);
    const int row = AddRow({candidate.name, Degrees(candidate.coordinate.y, kAngleLatitude),
                            Degrees(candidate.coordinate.x, kAngleLongitude), height});
    // The candidate is allocated only once the row exists, so a failed AddRow leaves nothing to
    // free. The row texts were made above, before the move empties the candidate.
    if (row >= 0) SetItemData(row, reinterpret_cast<uintptr_t>(new VSiteImportData(std::move(candidate))));
}

// The row keeps ownership; the pointer is good until the row is deleted, as by Clear. It is null
// for a message row.
const VSiteImportData* VSftTreeTableSiteImport::Candidate(int row) const {
    return reinterpret_cast<const VSiteImportData*>(GetItemData(row));
}

bool VSftTreeTableSiteImport::HasCandidates() const {
    for (int row = 0; row < GetCount(); ++row)
        if (Candidate(row)) return true;
    return false;
}

// Path tree

VSftTreeSiteImportPath::VSftTreeSiteImportPath(TWindow* parent, int resourceId, const std::string& directory)
    : VSftTreeSinglePath(parent, resourceId, "*.*", directory) {}

// The flags and the path are set before Refill, which reads them. Refill(true) also reports the
// file to the dialog, so its points load at once.
void VSftTreeSiteImportPath::SetSingleFile(const std::string& path) {
    chosen_ = true;
    single_ = true;
    file_ = path;
    Refill(true);
}

void VSftTreeSiteImportPath::SetFileMask(const std::string& mask, const std::string& directory) {
    chosen_ = true;
    // Cleared before SetPath, so that a refill started there takes the base class's way.
    single_ = false;
    if (directory.empty())
        SetPath(mask, true);
    else
        SetPath(directory + mask, true);
}

// In single-file mode the tree is one row with the bare file name, while the message to the parent
// carries the full path. The pointer sent belongs to file_ and SendMessage returns only after the
// parent has handled it, so the receiver must copy the text if it keeps it.
void VSftTreeSiteImportPath::Refill(bool notify) {
    if (!single_) {
        VSftTreeSinglePath::Refill(notify);
        return;
    }
    ResetContent();
    const int at = AddString(std::filesystem::path(file_).filename().string());
    SetItemData(at, kFile);
    SetItemBitmap(at, TItemPicture::File);
    SetCurSel(at);
    if (notify && GetParent())
        GetParent()->SendMessage(WM_PATHTREE_FILE, 0, reinterpret_cast<TParam2>(file_.c_str()));
}

TResult VSftTreeSiteImportPath::DefaultProcessing(TMsgId msg, TParam1 p1, TParam2 p2) {
    // chosen_ is never reset, so from the first SetSingleFile or SetFileMask on this message is
    // dropped for as long as the tree lives.
    if (msg == WM_PATHTREE_REFILL && chosen_) return 0;
    return VSftTreeSinglePath::DefaultProcessing(msg, p1, p2);
}

void VSftTreeSiteImportPath::OpenSelection() {
    // A single file has no folder to open, so the call from Reactivated does nothing in this mode.
    if (!single_) VSftTreeSinglePath::OpenSelection();
}

// The single file was already reported by Refill; selecting its row must not load it again.
TResult VSftTreeSiteImportPath::NotifySelection() { return single_ ? 0 : VSftTreeSinglePath::NotifySelection(); }

// Dialog

VSiteImportDlg::VSiteImportDlg(TWindow* parent, VSiteImportDestinationAbstract& destination, bool offerProject,
                               TModule* module)
    : VDialog(parent, IDD_SITE_IMPORT, module), destination_(destination),
      rows_(SiteImportTypeTable(offerProject ? GetActiveProjectDocument() : nullptr, GetControlPointMode(),
                                VSingletonServerT<VDirectoryServer>()->GetProgramDirectory())),
      types_(new TComboBox(this, IDC_IMPORT_TYPE)), table_(new VSftTreeTableSiteImport(this, IDC_IMPORT_TABLE)),
      paths_(new VSftTreeSiteImportPath(this, IDC_IMPORT_PATH,
                                        WithSlash(VSingletonServerT<VDirectoryServer>()->GetSystemDirectory()))) {}

void VSiteImportDlg::SetupWindow() {
    VDialog::SetupWindow();
    VCentreDialog(this).Centre();
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        const int at = types_->AddString(rows_[i].name);
        // The item data ties each list entry to its index in rows_, which ChangeType and LoadFile
        // read back.
        types_->SetItemData(at, i);
    }
    types_->SetSelIndex(0);
    // Selecting by code sends no CBN_SELCHANGE, so the first source has to be shown by a direct
    // call.
    ChangeType();
    UpdateImportButton();
    // Bound last, so that an activation cannot open the tree's selection before a source is shown.
    GetHandle()->Bind(wxEVT_ACTIVATE, &VSiteImportDlg::EvActivate, this);
}

void VSiteImportDlg::CleanupWindow() {
    // The window is deleted later, when this object may be gone.
    GetHandle()->Unbind(wxEVT_ACTIVATE, &VSiteImportDlg::EvActivate, this);
    VDialog::CleanupWindow();
}

void VSiteImportDlg::EvActivate(wxActivateEvent& e) {
    // Skip lets wxWidgets carry on with its own handling of the activation.
    e.Skip();
    if (e.GetActive()) Reactivated();
}

void VSiteImportDlg::Reactivated() {
    const auto* top = dynamic_cast<const wxTopLevelWindow*>(GetHandle());
    // A minimized window can be activated as well, and the list is empty until SetupWindow fills
    // it; in both cases there is nothing to list.
    if ((top && top->IsIconized()) || types_->GetCount() == 0) return;
    // With loading_ cleared, a source of kind 1 that has vanished in the meantime is reported as
    // not found.
    loading_ = false;
    paths_->OpenSelection();
}

TResult VSiteImportDlg::EvCommand(unsigned id, HWND control, unsigned notifyCode) {
    if (id == IDC_IMPORT_TYPE && notifyCode == CBN_SELCHANGE) {
        ChangeType();
        return 0;
    }
    if (id == IDC_IMPORT_TABLE && notifyCode == TSftTree::ntSelChange) {
        UpdateImportButton();
        return 0;
    }
    if (notifyCode == BN_CLICKED) {
        switch (id) {
        case IDC_IMPORT_IMPORT: CmImport(); return 0;
        case IDC_IMPORT_CLOSE: CmClose(); return 0;
        case IDHELP: vShowSiteImportHelp(this); return 0;
        default: break;
        }
    }
    return VDialog::EvCommand(id, control, notifyCode);
}

TResult VSiteImportDlg::DefaultProcessing(TMsgId msg, TParam1 p1, TParam2 p2) {
    switch (msg) {
    // No file is an error only for a source of kind 1, whose path is fixed, and only if nothing
    // was loaded since the last ChangeType or Reactivated. For the other kinds it just means that
    // no file is chosen, so the table is emptied.
    case WM_PATHTREE_NOFILE:
        if (lastType_ >= 0 && rows_[static_cast<std::size_t>(lastType_)].kind == 1 && !loading_)
            ShowError(VXSiteBrowser::NotFound);
        else
            table_->Clear(true);
        UpdateImportButton();
        return 0;
    case WM_PATHTREE_FILE:
        LoadFile(reinterpret_cast<const char*>(p2));
        return 0;
    // The tree sends an errno value. A missing file or folder becomes NotFound and ENOMEM becomes
    // OutOfMemory; everything else, such as EACCES, is shown as AccessDenied.
    case WM_PATHTREE_ERROR: {
        const int error = static_cast<int>(p2);
        ShowError(error == ENOENT || error == ENOTDIR ? VXSiteBrowser::NotFound
                  : error == ENOMEM                   ? VXSiteBrowser::OutOfMemory
                                                      : VXSiteBrowser::AccessDenied);
        return 0;
    }
    default: return VDialog::DefaultProcessing(msg, p1, p2);
    }
}

void VSiteImportDlg::ChangeType() {
    const int index = types_->GetSelIndex();
    // Choosing the same entry again keeps the loaded points and their selection.
    if (index < 0 || index == lastType_) return;
    // Both members are set before the tree is touched, because SetSingleFile sends its message at
    // once and DefaultProcessing and LoadFile then run inside this call.
    lastType_ = index;
    loading_ = false;
    const VSiteImportTypeTable& row = rows_[static_cast<std::size_t>(types_->GetItemData(index))];
    // Kind 2 is one given file, kind 1 a fixed path in a tree the user cannot operate, and the
    // rest are masks opened in their usual folder.
    if (row.kind == 2) {
        paths_->SetSingleFile(row.path);
    } else if (row.kind == 1) {
        paths_->SetFileMask(row.path);
    } else {
        paths_->SetFileMask(row.path, MaskFolder(row.path));
    }
    paths_->EnableWindow(row.kind != 1);
}

void VSiteImportDlg::LoadFile(const std::string& path) {
    if (types_->GetSelIndex() < 0) return;
    loading_ = true;
    const TCursorShape previous = SetCursorShape(WaitCursor);
    try {
        const int type = static_cast<int>(types_->GetItemData(types_->GetSelIndex()));
        // Constructed before the comparison below, so a VXSiteBrowser thrown here is shown even if
        // the file looks unchanged.
        VSiteBrowser source(type, path, rows_);
        std::error_code ec;
        const std::filesystem::file_time_type time = std::filesystem::last_write_time(path, ec);
        // A file counts as unchanged when its path and write time match, its time could be read,
        // no error came in between and the points are still shown. The rows and their selection
        // then survive a new listing, for instance after the window is activated again.
        const bool same = !ec && path == lastFile_ && time == lastTime_ && !reload_ && table_->InTableMode();
        if (!same) {
            // Remembered before reading. Should the loop fail, ShowError sets reload_, so the
            // half-read file is not taken for a loaded one.
            lastFile_ = path;
            lastTime_ = ec ? std::filesystem::file_time_type{} : time;
            reload_ = false;
            table_->Clear(true);
            // Next both returns the current point and steps on, so the loop header has no step of
            // its own.
            for (source.First(); source.IsValid();) {
                VSiteImportData candidate = source.Next();
                std::string valid;
                // Names are adapted to the destination before they are shown, so the user sees
                // what would be stored: for a site table "Pier-(2)" is listed as "Pier2".
                destination_.MakeValidName(candidate.name, valid);
                candidate.name = valid;
                table_->AddCandidate(std::move(candidate));
            }
            table_->SortColumn(0);
        }
    } catch (const VXSiteBrowser& e) {
        ShowError(e.Code());
    }
    SetCursorShape(previous);
    UpdateImportButton();
}

// The message replaces the points and frees their candidates. reload_ makes the next LoadFile read
// the file even if path and time are the same.
void VSiteImportDlg::ShowError(int code) {
    table_->ShowMessage(lpszSiteBrowserMessage(code));
    reload_ = true;
    UpdateImportButton();
}

// Both tests are needed: a message row can be selected too, but has no candidate.
void VSiteImportDlg::UpdateImportButton() {
    if (HWND button = GetDlgItem(IDC_IMPORT_IMPORT))
        owl::EnableWindow(button, table_->HasCandidates() && table_->GetSelCount() > 0);
}

// Works on copies, so the names settled by the driver do not alter the rows in the table. Selected
// rows without a candidate are passed over.
void VSiteImportDlg::CmImport() {
    const std::vector<int> selected = table_->GetSelItems();
    std::vector<VSiteImportData> list;
    for (int row : selected)
        if (const VSiteImportData* candidate = table_->Candidate(row)) list.push_back(*candidate);
    if (list.empty()) return;
    // A false result, as after Cancel All, means that the destination is not called at all, even
    // for points already renamed.
    const bool run = vRunSiteImportDriver(list, destination_, [this](const VSiteImportData& c, bool) {
        return vAskDuplicate(this, c, destination_);
    });
    if (run) {
        const int count = destination_.Import(list);
        char text[128];
        // The text is a printf format, so a replacement in the string table must keep exactly one
        // %d. snprintf cuts a text longer than the buffer.
        std::snprintf(text, sizeof text, sSiteImportText(kTextImportDone).c_str(), count);
        iMessageBox(GetHandle(), text, sSiteImportText(kTextImportCaption).c_str(),
                    os::MB_OK | os::MB_ICONINFORMATION, nullptr);
    }
    // Row -1 stands for all rows. With nothing selected, CmClose does not ask about points that
    // were just dealt with.
    table_->SetSel(false, -1);
    UpdateImportButton();
}

void VSiteImportDlg::CmClose() {
    if (table_->HasCandidates() && table_->GetSelCount() > 0) {
        const int answer = iMessageBox(GetHandle(), sSiteImportText(kTextImportSelectedLeft).c_str(),
                                       sSiteImportText(kTextImportCaption).c_str(),
                                       os::MB_YESNOCANCEL | os::MB_ICONQUESTION, nullptr);
        // Cancel keeps the dialog open. Yes imports first and No does not, but both go on to
        // close.
        if (answer == IDCANCEL) return;
        if (answer == IDYES) CmImport();
    }
    CloseWindow(1);
}

void vAddSiteImportDialogResources(TModule& module) {
    using K = TControlKind;
    // The two Frame entries give the places of the path tree and the point table, which the
    // constructor attaches by the same ids.
    module.AddDialog(IDD_SITE_IMPORT, TDialogRes{"Point Import", 500, 220, false, {
        {K::Static, -1, "&Type", 6, 8, 24, 9},
        {K::ComboList, IDC_IMPORT_TYPE, "", 32, 5, 150, 14},
        {K::Static, -1, "&Files", 6, 26, 60, 9},
        {K::Frame, IDC_IMPORT_PATH, "", 6, 36, 124, 178},
        {K::Static, -1, "&Points", 136, 26, 60, 9},
        {K::Frame, IDC_IMPORT_TABLE, "", 136, 36, 300, 178},
        {K::DefButton, IDC_IMPORT_IMPORT, "&Import", 442, 36, 54, 14},
        {K::Button, IDC_IMPORT_CLOSE, "Close", 442, 54, 54, 14},
        {K::Button, IDHELP, "Help", 442, 78, 54, 14},
    }});
    for (const os::StringEntry& entry : SiteImportStringEntries()) {
        std::string present;
        // A text the module already has is kept; the built-in one only fills a gap.
        if (!module.LoadString(entry.id, present)) module.AddString(entry.id, entry.text);
    }
    vAddSiteDuplicateDialogResource(module);
}

int iExecuteSiteImportDialog(TWindow* parent, VSiteImportDestinationAbstract& destination, bool offerProject) {
    TModule& module = ProgramModule();
    if (!module.FindDialog(IDD_SITE_IMPORT)) vAddSiteImportDialogResources(module);
    VSiteImportDlg dialog(parent, destination, offerProject);
    // The rows are known once the dialog object is constructed, so an empty list is noticed before
    // a window is shown.
    return dialog.TypeRows().empty() ? IDCANCEL : dialog.Execute();
}
