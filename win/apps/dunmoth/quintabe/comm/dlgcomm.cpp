/*
 * Moves schedule files and named configurations between this PC and a connected receiver, and lets
 * the user rename local ones and delete on either side. Command handlers check the selection and
 * the session's state, then call ReceiverSession, which calls back through the sink methods near
 * the end to write status rows, fill the receiver tree, ask questions and poll for a cancel. The
 * item data stored with a tree row decides what a command does with that row. GoToFolder keeps the
 * recent list, the local tree and the session's folder in step. The dialog templates must be
 * registered before a dialog is constructed.
 */
#include "win/apps/dunmoth/quintabe/comm/dlgcomm.h"

#include <filesystem>
#include <system_error>

#include <wx/settings.h>

#include "indep/strutil/strutil.h"
#include "platform/os/registry.h"
#include "platform/transport/transport.h"
#include "platform/ui/application.h"
#include "platform/ui/commondialog.h"
#include "platform/ui/messagebox.h"
#include "win/apps/dunmoth/quintabe/comm/commrules.h"
#include "win/apps/dunmoth/quintabe/comm/commset.h"
#include "win/apps/dunmoth/quintabe/editors/editui.h"
#include "win/owlext/centrdlg/centrdlg.h"
#include "win/owlext/validatr/valtexts.h"
#include "win/winext/regist.h"

using namespace owl;
namespace fs = std::filesystem;

namespace {

constexpr unsigned long kCommHelpContext = 26;

const char* const kTypeKey = "Software\\Travek\\Orbelle";
// The position in this array is what gets stored as ConfigType and read back as the row to select,
// so reordering the names changes what saved values mean. A new name also needs the limit of 7 in
// SetupWindow raised.
const char* const kReceiverTypes[] = {"Corvale", "Corvale Q", "HalvorJ", "ZEZ3-AV", "ZID4-AR", "Tavarin 61Q",
                                      "Tavarin 62"};
struct TFilter {
    const char* text;
    const char* pattern;
};
// Row order matters: SetupWindow selects row 0 or 1 by mode, and the handlers take row 1 to be the
// one that shows configurations only.
const TFilter kFilters[] = {{"Schedule Files (*.SCH)", "*.SCH"}, {"Configurations", "*.CON"}, {"Show All", "*.*"}};

// The two Frame entries hold the places of the trees, which the dialog's constructor attaches by
// the same ids. Labels and group boxes carry -1 because no code addresses them.
TDialogRes CommTemplate() {
    using K = TControlKind;
    TDialogRes res;
    res.Caption = "Receiver Communication";
    res.Cx = 380;
    res.Cy = 262;
    res.Controls = {
        {K::GroupBox, -1, "Local System", 6, 4, 170, 178},
        {K::ComboList, IDC_QCOMM_FOLDERS, "", 12, 16, 158, 14},
        {K::Frame, IDC_QCOMM_LOCALTREE, "", 12, 34, 158, 104},
        {K::Button, IDC_QCOMM_CHGDIR, "Chg Dir", 12, 142, 37, 14},
        {K::Button, IDC_QCOMM_MKDIR, "Mk Dir", 52, 142, 37, 14},
        {K::Button, IDC_QCOMM_RENAME, "Rename", 92, 142, 37, 14},
        {K::Button, IDC_QCOMM_DELETE, "Delete", 132, 142, 38, 14},
        {K::Static, -1, "File Filter", 12, 164, 40, 9},
        {K::ComboList, IDC_QCOMM_FILTER, "", 54, 162, 116, 14},
        {K::Button, IDC_QCOMM_SEND, "-->", 180, 70, 20, 14},
        {K::Button, IDC_QCOMM_RECEIVE, "<--", 180, 90, 20, 14},
        {K::GroupBox, -1, "Receiver", 204, 4, 170, 178},
        {K::Frame, IDC_QCOMM_RXTREE, "", 210, 16, 158, 122},
        {K::Button, IDC_QCOMM_RXDELETE, "Delete", 210, 142, 50, 14},
        {K::Button, IDC_QCOMM_RXDELALL, "Del All", 264, 142, 50, 14},
        {K::Button, IDC_QCOMM_RESET, "Reset", 318, 142, 50, 14},
        {K::Static, -1, "Type", 210, 164, 30, 9},
        {K::ComboList, IDC_QCOMM_TYPE, "", 242, 162, 126, 14},
        {K::ListBox, IDC_QCOMM_STATUS, "", 6, 188, 368, 48},
        {K::DefButton, IDC_QCOMM_CONNECT, "&Connect", 60, 242, 60, 14},
        {K::Button, IDC_QCOMM_SETUP, "&Setup", 126, 242, 60, 14},
        {K::Button, IDC_QCOMM_CLOSE, "C&lose", 192, 242, 60, 14},
        {K::Button, IDC_QCOMM_HELP, "&Help", 258, 242, 60, 14},
    };
    return res;
}

// No caption is set here, since the dialog is used for several questions and SetupWindow puts in
// the caller's.
TDialogRes SmallEditTemplate() {
    using K = TControlKind;
    TDialogRes res;
    res.Cx = 220;
    res.Cy = 52;
    res.Controls = {
        {K::Edit, IDC_SMALL_EDIT, "", 8, 8, 204, 13},
        {K::DefButton, IDOK, "OK", 44, 30, 40, 14},
        {K::Button, IDCANCEL, "Cancel", 90, 30, 40, 14},
        {K::Button, IDHELP, "Help", 136, 30, 40, 14},
    };
    return res;
}

TDialogRes FileExistsTemplate() {
    using K = TControlKind;
    TDialogRes res;
    res.Caption = "File Already Exists";
    res.Cx = 220;
    res.Cy = 56;
    res.Controls = {
        {K::Static, IDC_EXISTS_TEXT, "", 8, 8, 204, 18},
        {K::DefButton, IDC_EXISTS_OVERWRITE, "&Overwrite", 22, 34, 56, 14},
        {K::Button, IDC_EXISTS_RENAME, "&Rename...", 82, 34, 56, 14},
        {K::Button, IDCANCEL, "&Cancel", 142, 34, 56, 14},
    };
    return res;
}

// Called from the constructors' initializer lists, so that the templates are in the module before
// VDialog receives it. The three are added together, which is why finding the first one is enough
// to skip adding them again.
TModule* DialogsModule() {
    TModule& module = ProgramModule();
    if (!module.FindDialog(IDD_QUINTABE_COMM)) {
        module.AddDialog(IDD_QUINTABE_COMM, CommTemplate());
        module.AddDialog(IDD_SMALL_EDIT, SmallEditTemplate());
        module.AddDialog(IDD_FILE_EXISTS, FileExistsTemplate());
    }
    return &module;
}

// Folder and file name are joined by plain concatenation, as in TreeList::SetPattern, so a folder
// must end in a slash: "C:/data" becomes "C:/data/", and "C:/data/" stays as it is.
std::string WithSlash(std::string folder) {
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder;
}

unsigned StyleOf(SinkButtons buttons, SinkIcon icon) {
    unsigned style = buttons == SinkButtons::YesNo ? MB_YESNO : buttons == SinkButtons::YesNoCancel ? MB_YESNOCANCEL
                                                                                                   : MB_OK;
    switch (icon) {
    case SinkIcon::Information: return style | MB_ICONINFORMATION;
    case SinkIcon::Question: return style | MB_ICONQUESTION;
    case SinkIcon::Warning: return style | MB_ICONWARNING;
    case SinkIcon::Error: return style | MB_ICONERROR;
    }
    return style;
}

}  // namespace

// --- one line of text ------------------------------------------------------

TDialogSmallEdit::TDialogSmallEdit(TWindow* parent, std::string caption, std::string text)
    : VDialog(parent, IDD_SMALL_EDIT, DialogsModule()), caption_(std::move(caption)), text_(text.substr(0, 260)) {}

// The table is static, so it is built once and shared by later instances. Events it does not hold,
// OK and Cancel among them, go on to VDialog.
bool TDialogSmallEdit::Find(TEventInfo& info) {
    static const TResponseTable table{OnCommand(IDHELP, &TDialogSmallEdit::CmHelp)};
    return table.Find(*this, info) || VDialog::Find(info);
}

void TDialogSmallEdit::CmHelp() { vEditorHelp(this, kCommHelpContext); }

void TDialogSmallEdit::SetupWindow() {
    VDialog::SetupWindow();
    SetCaption(caption_);
    SetDlgItemText(IDC_SMALL_EDIT, text_);
}

// An empty text counts as a cancel: the dialog then closes with IDCANCEL and Accepted() stays
// false, so callers need not test for empty text themselves. Longer input is cut to 260 bytes, as
// in the constructor.
void TDialogSmallEdit::CmOk() {
    text_ = GetDlgItemText(IDC_SMALL_EDIT).substr(0, 260);
    accepted_ = !text_.empty();
    CloseWindow(accepted_ ? IDOK : IDCANCEL);
}

// --- a file that exists -----------------------------------------------------

FileExists::FileExists(TWindow* parent, std::string path)
    : VDialog(parent, IDD_FILE_EXISTS, DialogsModule()), path_(path.substr(0, 260)) {}

void FileExists::SetupWindow() {
    VDialog::SetupWindow();
    SetDlgItemText(IDC_EXISTS_TEXT, sFillText(sCommText(kCommFileExists), {path_}));
}

bool FileExists::Find(TEventInfo& info) {
    static const TResponseTable table{
        OnCommand(IDC_EXISTS_OVERWRITE, &FileExists::CmOverwrite),
        OnCommand(IDC_EXISTS_RENAME, &FileExists::CmRename),
    };
    return table.Find(*this, info) || VDialog::Find(info);
}

// The button's id is also the dialog's result, which TDialogQuintabeComm::FileExists translates
// into an answer.
void FileExists::CmOverwrite() { CloseWindow(IDC_EXISTS_OVERWRITE); }

// Cancelling the save dialog cancels the whole question instead of returning to it.
// OFN_OVERWRITEPROMPT makes the save dialog ask by itself when the new name is taken as well, so
// the chosen path is not checked again here.
void FileExists::CmRename() {
    TOpenSaveDialog::TData data;
    data.Filter = "SCH Files (*.sch)|*.sch";
    data.DefExt = "SCH";
    data.FileName = path_;
    data.Flags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_EXPLORER;
    TFileSaveDialog save(this, data);
    if (save.Execute() != IDOK) {
        CloseWindow(IDCANCEL);
        return;
    }
    path_ = data.FileName;
    CloseWindow(IDC_EXISTS_RENAME);
}

// --- the local tree --------------------------------------------------------

TreeList::TreeList(TWindow* parent, int resourceId, const std::string& pattern, const std::string& folder,
                   VQuintabeGroupHelper& store)
    : VSftTreeSinglePath(parent, resourceId, pattern == "*.CON" ? "*.SCH" : pattern, folder), store_(store),
      mode_(pattern) {}

// mode_ has to be set first because Refill chooses by it. For "*.CON" the base class keeps its
// earlier path, so GetDirectory still has a folder to combine with the pattern when a file filter
// is chosen again.
void TreeList::SetPattern(const std::string& pattern) {
    mode_ = pattern;
    if (pattern == "*.CON")
        Refill(true);
    else
        SetPath(GetDirectory() + pattern, true);
}

// With "*.CON" the base class is not asked at all, since configurations come from the store and
// not from a folder, and notify has no effect. With "*.*" the base class fills in the files first
// and the configurations are added after them; with "*.SCH" they are left out.
void TreeList::Refill(bool notify) {
    if (mode_ == "*.CON") {
        ResetContent();
        AddConfigurations();
        SetCurSel(0);
        return;
    }
    VSftTreeSinglePath::Refill(notify);
    if (mode_ == "*.*")
        AddConfigurations();
}

// Configurations go in at level 1 directly after their heading at level 0. CmSend relies on this
// order when it walks down from the heading.
void TreeList::AddConfigurations() {
    int heading = AddString("Configurations");
    SetItemLevel(heading, 0);
    // kHeading and kConfiguration are the highest item kinds, so the event handlers below
    // recognise both with a single ">= kHeading" test. A new kind for path rows must stay below 3.
    SetItemData(heading, kHeading);
    SetItemBitmap(heading, TItemPicture::OpenFolder);
    for (const std::string& name : vListConfigurations(store_)) {
        int at = AddString(name);
        SetItemLevel(at, 1);
        SetItemData(at, kConfiguration);
        SetItemBitmap(at, TItemPicture::File);
    }
}

// The heading and the configurations have no path, so the base class must not try to open them as
// folders.
void TreeList::EvOpenItem(unsigned how) {
    int current = GetCurSel();
    if (current >= 0 && GetItemData(current) >= kHeading)
        return;
    VSftTreeSinglePath::EvOpenItem(how);
    // Opening a folder can rebuild the list without the configurations. They are added again only
    // if the heading is gone, otherwise they would be listed twice.
    if (mode_ == "*.*" && FindItemData(0, kHeading) < 0)
        AddConfigurations();
}

void TreeList::EvSelChange() {
    int current = GetCurSel();
    if (current >= 0 && GetItemData(current) >= kHeading)
        return;
    VSftTreeSinglePath::EvSelChange();
}

// --- the dialog ------------------------------------------------------------

TDialogQuintabeComm::TDialogQuintabeComm(TWindow* parent, Mode mode, VQuintabeGroupHelper& store,
                                         VUtilityApplicationHelper& settings, const std::string& folder)
    : VDialog(parent, IDD_QUINTABE_COMM, DialogsModule()), mode_(mode), store_(store), settings_(settings),
      folderList_(new TComboBox(this, IDC_QCOMM_FOLDERS)), filter_(new TComboBox(this, IDC_QCOMM_FILTER)),
      type_(new TComboBox(this, IDC_QCOMM_TYPE)), status_(new TListBox(this, IDC_QCOMM_STATUS)),
      local_(new TreeList(this, IDC_QCOMM_LOCALTREE, mode == kSchedules ? "*.SCH" : "*.CON", WithSlash(folder),
                          store)),
      receiver_(new TSftTree(this, IDC_QCOMM_RXTREE)) {
    // The serial settings are passed as a function, so the session reads them from settings_ when
    // it calls it and not from a copy made here.
    session_ = std::make_unique<ReceiverSession>(*this, [this] { return ReadReceiverSerialSettings(settings_); });
    session_->SetLocalFolder(WithSlash(folder));
    session_->SetGroupStore(&store_);
    // From here on folders_ is not empty, which CmChangeDir, CmMakeDir and CmReceive need when
    // they take folders_.front() as the current folder.
    vPushRecentFolder(folders_, WithSlash(folder));
    store_.EnsureDefaultGroups();
}

TDialogQuintabeComm::~TDialogQuintabeComm() = default;

std::string TDialogQuintabeComm::Caption() const { return "Orbelle"; }

void TDialogQuintabeComm::SetupWindow() {
    // The base class goes first because the controls have to exist before they are filled.
    VDialog::SetupWindow();
    for (const TFilter& f : kFilters)
        filter_->AddString(f.text);
    filter_->SetSelIndex(mode_ == kSchedules ? 0 : 1);
    ShowFolders();
    receiver_->SetItemBitmaps(TItemPicture::ClosedFolder, TItemPicture::OpenFolder, TItemPicture::File);
    // This blank row is not counted in statusRows_. If RemoveLastStatus is called before any
    // status was added, this is the row it takes away.
    status_->AddString("");
    const bool folders = mode_ == kSchedules;
    // Configurations do not live in folders, so the folder controls are off while only
    // configurations are shown. CbnFilterChange applies the same rule when the filter changes.
    for (int id : {IDC_QCOMM_FOLDERS, IDC_QCOMM_MKDIR, IDC_QCOMM_CHGDIR})
        if (HWND w = GetDlgItem(id))
            w->Enable(folders);
    ConnectionChanged(false);
    for (const char* t : kReceiverTypes)
        type_->AddString(t);
    int32_t configType = PRegistryHelper(os::UserRegistry(), kTypeKey).GetDWord("ConfigType");
    // A stored value outside 0 to 6 selects the first type: 6 selects "Tavarin 62", while 7 or -1
    // selects "Corvale".
    type_->SetSelIndex(configType >= 0 && configType < 7 ? configType : 0);
    VCentreDialog(this).Centre();
}

// IDCANCEL is routed to CmClose too, so leaving that way also disconnects first and is refused
// while the session is busy.
bool TDialogQuintabeComm::Find(TEventInfo& info) {
    static const TResponseTable table{
        OnCommand(IDC_QCOMM_CLOSE, &TDialogQuintabeComm::CmClose),
        OnCommand(IDCANCEL, &TDialogQuintabeComm::CmClose),
        OnCommand(IDC_QCOMM_HELP, &TDialogQuintabeComm::CmHelp),
        OnCommand(IDC_QCOMM_CONNECT, &TDialogQuintabeComm::CmConnect),
        OnCommand(IDC_QCOMM_SETUP, &TDialogQuintabeComm::CmSetup),
        OnCommand(IDC_QCOMM_CHGDIR, &TDialogQuintabeComm::CmChangeDir),
        OnCommand(IDC_QCOMM_MKDIR, &TDialogQuintabeComm::CmMakeDir),
        OnCommand(IDC_QCOMM_RENAME, &TDialogQuintabeComm::CmRename),
        OnCommand(IDC_QCOMM_DELETE, &TDialogQuintabeComm::CmDeleteLocal),
        OnCommand(IDC_QCOMM_SEND, &TDialogQuintabeComm::CmSend),
        OnCommand(IDC_QCOMM_RECEIVE, &TDialogQuintabeComm::CmReceive),
        OnCommand(IDC_QCOMM_RXDELETE, &TDialogQuintabeComm::CmDeleteOnReceiver),
        OnCommand(IDC_QCOMM_RXDELALL, &TDialogQuintabeComm::CmDeleteAllOnReceiver),
        OnCommand(IDC_QCOMM_RESET, &TDialogQuintabeComm::CmResetReceiver),
        OnChildNotify(IDC_QCOMM_FOLDERS, CBN_SELCHANGE, &TDialogQuintabeComm::CbnFolderChange),
        OnChildNotify(IDC_QCOMM_FILTER, CBN_SELCHANGE, &TDialogQuintabeComm::CbnFilterChange),
        OnChildNotify(IDC_QCOMM_TYPE, CBN_SELCHANGE, &TDialogQuintabeComm::CbnReceiverTypeChange),
    };
    return table.Find(*this, info) || VDialog::Find(info);
}

void TDialogQuintabeComm::CmHelp() { vEditorHelp(this, kCommHelpContext); }

void TDialogQuintabeComm::EvClose() { CmClose(); }

// Closing is refused while a transfer or search runs, because the session's calls are still on the
// stack and would return into a closed dialog. On a connected session CmConnect means disconnect,
// so the line is given up before the window goes.
void TDialogQuintabeComm::CmClose() {
    if (session_->Busy())
        return;
    if (session_->Connected())
        session_->CmConnect();
    CloseWindow(IDCANCEL);
}

void TDialogQuintabeComm::CmConnect() {
    // Disconnecting needs no search, and a busy session decides for itself what the button means,
    // so neither opens a wait window.
    if (session_->Connected() || session_->Busy())
        return session_->CmConnect();
    // A silent receiver is searched for at every speed: a wait window says
    // on which port, and its Cancel ends each wait of the search at once.
    VWaitMaster wait(this, ("Searching for the receiver on " + session_->NextPortLabel()).c_str(), 0, true,
                     VWaitMaster::kSmall);
    wait.Begin(0);
    // Idle, which runs while the session waits, looks at search_ to learn whether Cancel was
    // pressed. It must be cleared before this method ends, because it points to a local object.
    search_ = &wait;
    session_->CmConnect();
    search_ = nullptr;
    // The flag is read while the wait window is still up, before End.
    const bool cancelled = wait.GetDialog() && wait.GetDialog()->IsCancelled();
    wait.End(0);
    // A Cancel pressed just as the receiver answered is not reported, because the connection
    // stands.
    if (cancelled && !session_->Connected())
        AppendStatus("Connecting cancelled.");
}

void TDialogQuintabeComm::CmSetup() { VCommDialog(this, settings_).Execute(); }

void TDialogQuintabeComm::Warn(const std::string& text, const std::string& caption) {
    MessageBox(this, text, caption, MB_OK | MB_ICONWARNING);
}

// The text comes back even when it was not accepted, so callers must check *accepted before using
// it.
std::string TDialogQuintabeComm::Ask(uint32_t captionId, const std::string& text, bool* accepted) {
    TDialogSmallEdit edit(this, sCommText(captionId), text);
    edit.Execute();
    *accepted = edit.Accepted();
    return edit.Text();
}

void TDialogQuintabeComm::ShowFolders() {
    folderList_->ClearList();
    for (const std::string& f : folders_)
        folderList_->AddString(f);
    folderList_->SetSelIndex(0);
}

// Commands that change the working folder come through here. If one of the three were left out,
// the list, the tree and the folder the session uses would disagree.
void TDialogQuintabeComm::GoToFolder(const std::string& folder) {
    vPushRecentFolder(folders_, WithSlash(folder));
    ShowFolders();
    local_->SetDirectory(WithSlash(folder));
    session_->SetLocalFolder(WithSlash(folder));
}

void TDialogQuintabeComm::CbnFolderChange() {
    int index = folderList_->GetSelIndex();
    if (index >= 0)
        GoToFolder(folderList_->GetString(index));
}

// The range check protects the index into kFilters, which has three rows; no selection gives a
// negative index.
void TDialogQuintabeComm::CbnFilterChange() {
    int index = filter_->GetSelIndex();
    if (index < 0 || index > 2)
        return;
    const bool folders = index != 1;
    for (int id : {IDC_QCOMM_FOLDERS, IDC_QCOMM_MKDIR, IDC_QCOMM_CHGDIR})
        if (HWND w = GetDlgItem(id))
            w->Enable(folders);
    local_->SetPattern(kFilters[index].pattern);
}

void TDialogQuintabeComm::CbnReceiverTypeChange() {
    int index = type_->GetSelIndex();
    if (index < 0)
        return;
    // Stored at once and not on closing, so the choice survives however the dialog ends.
    PRegistryHelper(os::UserRegistry(), kTypeKey).SetDWord("ConfigType", index);
    // The other dialect keeps its own configurations.
    store_.EnsureDefaultGroups();
    local_->Refill(false);
}

void TDialogQuintabeComm::CmChangeDir() {
    bool accepted = false;
    std::string folder = Ask(kCommChangeFolder, folders_.front(), &accepted);
    if (!accepted)
        return;
    std::error_code ec;
    // With an error_code the test returns false instead of throwing, so a missing folder, a plain
    // file and an unreadable path all end in the same warning.
    if (!fs::is_directory(folder, ec)) {
        Warn(sFillText(sCommText(kCommInvalidFolder), {folder}), Caption());
        return;
    }
    GoToFolder(folder);
}

void TDialogQuintabeComm::CmMakeDir() {
    bool accepted = false;
    std::string folder = Ask(kCommCreateFolder, folders_.front(), &accepted);
    if (!accepted)
        return;
    std::error_code ec;
    // create_directory makes one level only and returns false if the folder is already there. For
    // "D:/a/b" the folder "D:/a" must exist, otherwise the warning appears and the current folder
    // stays.
    if (!fs::create_directory(folder, ec)) {
        Warn(sFillText(sCommText(kCommCannotCreateFolder), {folder}), Caption());
        return;
    }
    GoToFolder(folder);
}

// Works on files and configurations; folders and the heading fall through both tests and nothing
// happens.
void TDialogQuintabeComm::CmRename() {
    int current = local_->GetCurSel();
    if (current < 0)
        return;
    const uintptr_t kind = local_->GetItemData(current);
    if (kind == VSftTreeSinglePath::kFile) {
        const std::string from = local_->GetItemPath(current);
        bool accepted = false;
        const std::string to = Ask(kCommRenameFile, from, &accepted);
        if (!accepted || to == from)
            return;
        std::error_code ec;
        // A rename would replace the other file without a word.
        if (fs::exists(to, ec) &&
            MessageBox(this, sFillText(sCommText(kCommFileExists), {to}) + "\nReplace it?", Caption(),
                       MB_YESNO | MB_ICONQUESTION) != IDYES)
            return;
        fs::rename(from, to, ec);
        if (ec) {
            Warn(sFillText(sCommText(kCommCannotRenameFile), {from, to}), Caption());
            return;
        }
        // The user can type a path in another folder, which moves the file, so the tree shows the
        // folder of the new name.
        local_->SetDirectory(WithSlash(fs::path(to).parent_path().string()));
        return;
    }
    if (kind != TreeList::kConfiguration)
        return;
    const std::string name = local_->GetColumnText(current, 0);
    VStoreChange change;
    // For this name, in any letter case, the user is not asked for a new one. The name is passed
    // as its own replacement with overwriting refused, and the message that comes back is shown
    // below like any other.
    if (iStrCmpI(name.c_str(), "powerup") == 0) {
        change = vRenameConfiguration(store_, name, name, [](const std::string&) { return false; });
    } else {
        bool accepted = false;
        const std::string text = Ask(kCommRenameFile, name, &accepted);
        if (!accepted)
            return;
        change = vRenameConfiguration(store_, name, text, [this](const std::string& existing) {
            return MessageBox(this, sFillText(sCommText(kCommOverwriteConfiguration), {existing}), Caption(),
                              MB_YESNO | MB_ICONQUESTION) == IDYES;
        });
    }
    // A message of 0 means there is nothing to tell, and a caption of 0 falls back to the dialog's
    // own.
    if (change.message)
        Warn(sCommText(change.message), change.caption ? sCommText(change.caption) : Caption());
    if (change.changed)
        local_->Refill(false);
}

void TDialogQuintabeComm::CmDeleteLocal() {
    int current = local_->GetCurSel();
    if (current < 0)
        return;
    const uintptr_t kind = local_->GetItemData(current);
    // Both No and Cancel keep the item. The same question serves files here and, passed as a
    // callback, configurations in the store.
    auto confirm = [this](const std::string& what) {
        return MessageBox(this, sFillText(sCommText(kCommSureToDelete), {what}), Caption(),
                          MB_YESNOCANCEL | MB_ICONQUESTION) == IDYES;
    };
    if (kind == VSftTreeSinglePath::kFile) {
        const std::string path = local_->GetItemPath(current);
        if (!confirm(path))
            return;
        std::error_code ec;
        fs::remove(path, ec);
        // The folder is read again whether or not the removal worked, so the tree shows what is
        // really on disk.
        local_->SetDirectory(WithSlash(fs::path(path).parent_path().string()));
        return;
    }
    if (kind != TreeList::kConfiguration)
        return;
    VStoreChange change = vDeleteConfiguration(store_, local_->GetColumnText(current, 0), confirm);
    if (change.message)
        Warn(sCommText(change.message), sCommText(change.caption));
    // Removing just this row leaves the rest of the tree as it is, without a refill.
    if (change.changed)
        local_->DeleteString(current);
}

void TDialogQuintabeComm::CmSend() {
    const int current = local_->GetCurSel();
    if (!session_->Connected() || session_->Busy() || current < 0)
        return;
    const uintptr_t kind = local_->GetItemData(current);
    if (kind == VSftTreeSinglePath::kFile) {
        BeginWait({});
        const bool sent = session_->UploadSchedule(local_->GetItemPath(current));
        EndWait();
        if (!sent)
            Warn(sCommText(kCommScheduleNotSent), sCommText(kCommScheduleSendCaption));
        return;
    }
    // What is left at this point are path rows other than files, such as folders, which cannot be
    // sent.
    if (kind != TreeList::kHeading && kind != TreeList::kConfiguration) {
        Warn(sCommText(kCommOnlySchedules), Caption());
        return;
    }
    BeginWait({});
    // The heading sends every configuration shown below it (none while it is folded).
    for (int i = current; i < local_->GetCount(); ++i) {
        // With the heading in row 5 and configurations in rows 6 to 8, selecting row 5 sends
        // three, while selecting row 7 sends that one and leaves the loop. The heading itself
        // fails the kind test and is skipped.
        if (local_->GetItemData(i) == TreeList::kConfiguration && local_->IsItemVisible(i))
            session_->UploadConfiguration(local_->GetColumnText(i, 0));
        if (kind == TreeList::kConfiguration)
            break;
    }
    EndWait();
}

void TDialogQuintabeComm::CmReceive() {
    const int current = receiver_->GetCurSel();
    if (!session_->Connected() || session_->Busy() || current < 0)
        return;
    // Reverses the cast in AddReceiverItem, which stores the item's kind as the row's data.
    const auto kind = static_cast<ReceiverItemKind>(receiver_->GetItemData(current));
    if (kind == ReceiverItemKind::Schedule) {
        AppendStatus(sCommText(kCommReceivingSchedule));
        BeginWait({});
        const bool received = session_->DownloadSchedule(false);
        EndWait();
        if (!received)
            Warn(sCommText(kCommScheduleNotReceived), Caption());
        // "Schedule.sch" shows where schedule files are shown.
        if (filter_->GetSelIndex() != 1)
            local_->SetDirectory(folders_.front());
        return;
    }
    BeginWait({});
    // The heading fetches every configuration listed below it.
    std::vector<std::string> names;
    // The names are copied out before the first download, so the work does not depend on the
    // tree's rows staying put while the session calls back into this dialog. A selected
    // configuration ends the loop after its own name.
    for (int i = current; i < receiver_->GetCount(); ++i) {
        if (static_cast<ReceiverItemKind>(receiver_->GetItemData(i)) == ReceiverItemKind::Configuration)
            names.push_back(receiver_->GetColumnText(i, 0));
        if (kind == ReceiverItemKind::Configuration)
            break;
    }
    for (const std::string& name : names)
        session_->DownloadConfiguration(name);
    EndWait();
}

void TDialogQuintabeComm::CmDeleteOnReceiver() {
    int current = receiver_->GetCurSel();
    if (current >= 0)
        session_->CmDeleteOnReceiver(receiver_->GetColumnText(current, 0));
}

void TDialogQuintabeComm::CmDeleteAllOnReceiver() { session_->CmDeleteAllOnReceiver(); }

void TDialogQuintabeComm::CmResetReceiver() { session_->CmResetReceiver(); }

// --- the session's side ----------------------------------------------------

void TDialogQuintabeComm::AppendStatus(const std::string& line) {
    // A status wider than the list goes on in the rows below it, broken
    // between words, so that none is cut at the list's edge.
    std::vector<std::string> rows{line};
    // Without a window there is nothing to measure, and the line stays a single row.
    if (HWND list = status_->GetHandle()) {
        // Space for a vertical scroll bar and 8 pixels more is held back, so that a row that fits
        // now still fits when the list begins to scroll.
        const int width = list->GetClientSize().x - wxSystemSettings::GetMetric(wxSYS_VSCROLL_X) - 8;
        auto fits = [&](const std::string& text) { return list->GetTextExtent(wxString::FromUTF8(text)).x <= width; };
        rows.clear();
        std::string rest = line;
        while (!rest.empty() && !fits(rest)) {
            // Tries the spaces from the right. If "Receiver not found on port" has room for
            // "Receiver not found", the cut at 21 is too wide and the one at 18 fits, so "on port"
            // is left for the next pass.
            size_t cut = rest.rfind(' ');
            while (cut != std::string::npos && cut > 0 && !fits(rest.substr(0, cut)))
                cut = rest.rfind(' ', cut - 1);
            if (cut == std::string::npos || cut == 0)
                break;  // one word wider than the list: shown as it is
            rows.push_back(rest.substr(0, cut));
            // The spaces at the break are dropped so that the next row does not start with them.
            // If only spaces remain, the rest becomes empty and the loop ends.
            const size_t next = rest.find_first_not_of(' ', cut);
            rest.erase(0, next == std::string::npos ? rest.size() : next);
        }
        // An empty status still takes one blank row, so the count stored below is at least 1. A
        // rest emptied by trailing spaces adds no row.
        if (!rest.empty() || rows.empty())
            rows.push_back(rest);
    }
    int at = -1;
    for (const std::string& row : rows)
        at = status_->AddString(row);
    // One entry per status, however many rows it took; RemoveLastStatus needs it to take back a
    // wrapped status whole.
    statusRows_.push_back(static_cast<int>(rows.size()));
    status_->SetSelIndex(at);
}

// Undoes the latest AppendStatus: if that status took three rows, three rows go from the end. With
// nothing recorded one row is removed, and an empty list is left alone.
void TDialogQuintabeComm::RemoveLastStatus() {
    int rows = 1;
    if (!statusRows_.empty()) {
        rows = statusRows_.back();
        statusRows_.pop_back();
    }
    for (; rows > 0 && status_->GetCount() > 0; --rows)
        status_->DeleteString(status_->GetCount() - 1);
}

SinkAnswer TDialogQuintabeComm::Message(const std::string& text, const std::string& caption, SinkButtons buttons,
                                        SinkIcon icon) {
    switch (MessageBox(this, text, caption, StyleOf(buttons, icon))) {
    case IDYES: return SinkAnswer::Yes;
    case IDNO: return SinkAnswer::No;
    case IDOK: return SinkAnswer::Ok;
    // Covers the Cancel button and any other result, so a question that got no clear reply is not
    // taken as consent.
    default: return SinkAnswer::Cancel;
    }
}

void TDialogQuintabeComm::ClearReceiverTree() { receiver_->ResetContent(); }

void TDialogQuintabeComm::AddReceiverItem(const ReceiverItem& item) {
    int at = receiver_->AddString(item.text);
    receiver_->SetItemLevel(at, item.level);
    receiver_->SetItemData(at, static_cast<uintptr_t>(item.kind));
    receiver_->SetItemBitmap(at, item.kind == ReceiverItemKind::Configurations ? TItemPicture::OpenFolder
                                                                             : TItemPicture::File);
}

// Transfer and receiver commands work only while connected. The receiver type is locked for that
// time, so it cannot change under a running session.
void TDialogQuintabeComm::ConnectionChanged(bool connected) {
    SetDlgItemText(IDC_QCOMM_CONNECT, connected ? "&Disconnect" : "&Connect");
    for (int id : {IDC_QCOMM_RXDELETE, IDC_QCOMM_RXDELALL, IDC_QCOMM_RESET, IDC_QCOMM_SEND, IDC_QCOMM_RECEIVE})
        if (HWND w = GetDlgItem(id))
            w->Enable(connected);
    if (HWND w = GetDlgItem(IDC_QCOMM_TYPE))
        w->Enable(!connected);
}

// Waits nest, since both the commands here and the session can start one. If CmSend begins a wait
// and the session another, the count goes 1, 2, 1, 0 and the arrow returns only at the last step.
// The text is not shown.
void TDialogQuintabeComm::BeginWait(const std::string&) {
    if (waits_++ == 0)
        SetCursorShape(WaitCursor);
}

void TDialogQuintabeComm::EndWait() {
    // An EndWait without a matching BeginWait is ignored, so the count cannot go negative and
    // upset the next wait.
    if (waits_ > 0 && --waits_ == 0)
        SetCursorShape(ArrowCursor);
}

// *path changes only when the answer is Rename. The leading :: on the class is needed because this
// method's own name hides it.
FileExistsAnswer TDialogQuintabeComm::FileExists(std::string* path) {
    ::FileExists exists(this, *path);
    switch (exists.Execute()) {
    case IDC_EXISTS_OVERWRITE: return FileExistsAnswer::Overwrite;
    case IDC_EXISTS_RENAME:
        *path = exists.Path();
        return FileExistsAnswer::Rename;
    default: return FileExistsAnswer::Cancel;
    }
}

// The new configuration is already in the store when the tree is filled again, so reading the
// whole list is enough and the name is not used.
void TDialogQuintabeComm::ConfigurationReceived(const std::string&) { local_->Refill(false); }

// Messages have to be handled before the flag is read, otherwise a click on Cancel would go
// unnoticed while the session waits. Outside a search search_ is null and the result is 0, which
// lets the wait go on.
int TDialogQuintabeComm::Idle() {
    PumpWaitingMessages();
    const VWaitDlg* dialog = search_ ? search_->GetDialog() : nullptr;
    return dialog && dialog->IsCancelled() ? transport::WaitContext::kCancelled : 0;
}

// The dialog keeps references to the store and the settings, so both are declared before it and
// outlive it. Any mode other than 0 opens it on configurations.
int iRunReceiverCommDialog(TWindow* parent, int mode) {
    VQuintabeGroupHelper store;
    VUtilityApplicationHelper settings;
    const auto kind = mode == 0 ? TDialogQuintabeComm::kSchedules : TDialogQuintabeComm::kConfigurations;
    TDialogQuintabeComm dialog(parent, kind, store, settings, store.GetDirectoryServer()->GetScheduleDirectory());
    return dialog.Execute();
}
