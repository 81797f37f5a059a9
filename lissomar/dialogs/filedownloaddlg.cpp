/*
 * Runs the window that connects to a receiver by Bluetooth or serial port, lists its files, and
 * downloads, deletes or formats. The connection type decides what fills the receiver box and how
 * connecting works; after that the file commands get their ReceiverLink from Link() without caring
 * which type made it. The listing lives in directory_, and each row carries its index there as
 * item data, so rows may be sorted freely but directory_ may change only together with them.
 * Discovery and the serial search run on the window's thread and pump messages while they wait,
 * while a download runs in engine_ behind a progress window.
 */
#include "lissomar/dialogs/filedownloaddlg.h"

#include <filesystem>
#include <cstdlib>
#include <cstring>

#include "lissomar/core/filecommands.h"
#include "lissomar/core/strings.h"
#include "lissomar/core/vori.h"
#include "lissomar/dialogs/progressdlg.h"
#include "lissomar/dialogs/resources.h"
#include "win/owlext/wait/waitowl.h"
#include "platform/com/bstr.h"
#include "platform/os/paths.h"
#include "platform/ui/commondialog.h"
#include "platform/ui/defs.h"
#include "platform/ui/eventhandler.h"
#include "platform/ui/help.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/msgthread.h"

namespace lissomar {

namespace {

constexpr const char* kNotDownloaded = "Not downloaded";
constexpr size_t kShownFolderChars = 70;
// What the window waits for an engine to end once its progress window has
// closed (which it does only at the end): a bound, not an expected time.
constexpr std::chrono::seconds kEndingWait{30};

// Fills only the first %s, so nested calls fill a text's placeholders from left to right. A text
// without one comes back unchanged.
std::string Replace(std::string pattern, const std::string& value) {
    const size_t at = pattern.find("%s");
    return at == std::string::npos ? pattern : pattern.replace(at, 2, value);
}

// A three-way comparison that needs only <, so it serves texts and numbers alike and cannot
// overflow as a subtraction could.
template <class T>
int Order(const T& a, const T& b) {
    return a < b ? -1 : b < a ? 1 : 0;
}

}  // namespace

int CompareFileEntries(const DirectoryEntry& a, const DirectoryEntry& b, int column) {
    switch (column) {
    case 0: return Order(EntryName(a), EntryName(b));
    // The time decides only between entries of the same date.
    case 1: return a.date != b.date ? Order(a.date, b.date) : Order(a.time, b.time);
    case 2: return Order(a.size, b.size);
    // Any other column makes all entries equal, so callers should not sort by it.
    default: return 0;
    }
}

std::string DefaultDownloadFolder() {
    // Where the users' own folders are: the home folder.
    const char* home = std::getenv("HOME");
    // HOME counts only as an absolute path; when it is unset, empty or relative, the user data
    // folder is taken.
    return home && *home == '/' ? home : os::FolderText(os::UserDataFolder());
}

std::string DiscoveryProblemText(const std::string& reason) {
    std::string text = Text(kTextDiscoveryProblem);
    if (reason.empty())
        return text;
    // The reason comes after the first sentence, before the general advice.
    const size_t advice = text.find("\r\n\r\n");
    // With the text "A\r\n\r\nB" and the reason "R" the result is "A\r\n\r\nR\r\n\r\nB". A text
    // without a blank line gets the reason at its end.
    return advice == std::string::npos ? text + "\r\n\r\n" + reason
                                       : text.insert(advice, "\r\n\r\n" + reason);
}

std::string ShortenedFolder(const std::string& folder) {
    const std::u16string wide = com::Utf8ToWide(folder);
    if (wide.size() <= kShownFolderChars)
        return folder;
    // Keeps the end of the path, which tells folders apart better than its start. For 100
    // characters, 100 - 70 + 3 = 33 are cut and the last 67 stay, which makes 70 with the dots.
    // The length is measured in UTF-16 units, so a multi-byte UTF-8 character is not cut in the
    // middle.
    return "..." + com::WideToUtf8(wide.substr(wide.size() - kShownFolderChars + 3));
}

// --- the discovery options ---

CDeviceListOptions::CDeviceListOptions(owl::TWindow* parent)
    : owl::TDialog(parent, IDD_DEVICELISTOPTIONS, &LissomarModule()),
      rebuild_(new owl::TRadioButton(this, IDC_REBUILD)), addNew_(new owl::TRadioButton(this, IDC_ADDNEW)) {}

void CDeviceListOptions::SetupWindow() {
    owl::TDialog::SetupWindow();
    // Adding is the preset, so the remembered receivers are dropped only when the user picks the
    // rebuild.
    addNew_->Check();
}

void CDeviceListOptions::CmOk() {
    // The button is read before the base class closes the dialog, because the caller asks for the
    // choice only after Execute has returned.
    choice_ = rebuild_->GetCheck() == owl::TCheckBox::BF_CHECKED ? 1 : 0;
    owl::TDialog::CmOk();
}

// --- the download window ---

CFileDownloadDlg::CFileDownloadDlg(owl::TWindow* parent, os::RegistryStore registry)
    : owl::TDialog(parent, IDD_FILEDOWNLOAD, &LissomarModule()), settings_(std::move(registry)),
      known_(settings_.ReadDeviceList()), port_(waits_),
      connection_(new owl::TComboBox(this, IDC_CONNECTION)), receiver_(new owl::TComboBox(this, IDC_RECEIVER)),
      receiverLabel_(new owl::TStatic(this, IDC_RECEIVER_LABEL)), discovery_(new owl::TButton(this, IDC_DISCOVERY)),
      connect_(new owl::TButton(this, IDC_CONNECT)), model_(new owl::TStatic(this, IDC_MODEL)),
      format_(new owl::TButton(this, IDC_FORMAT)), delete_(new owl::TButton(this, IDC_DELETE)),
      files_(new owl::TListView(this, IDC_FILELIST)), folderLabel_(new owl::TStatic(this, IDC_FOLDER)),
      download_(new owl::TButton(this, owl::IDOK)), close_(new owl::TButton(this, owl::IDCANCEL)) {}

CFileDownloadDlg::~CFileDownloadDlg() {
    engine_.Join();  // no worker outlives the window (or the library)
    // This must follow the Join: the worker uses the link that is destroyed here.
    Disconnect();
}

int CFileDownloadDlg::Message(uint32_t textId, uint32_t captionId, unsigned style) {
    return owl::MessageBox(this, Text(textId), Text(captionId), style);
}

void CFileDownloadDlg::SetupWindow() {
    owl::TDialog::SetupWindow();
    SetConnectedControls(false);
    files_->InsertColumn(0, "File name", 130);
    files_->InsertColumn(1, "Date", 130);
    files_->InsertColumn(2, "Size", 130);
    files_->InsertColumn(3, "Status", 160);
    files_->OnColumnClick = [this](int column) { OnHdnItemclickList(column); };
    // The order of these two items carries meaning: the selected index is compared with kBluetooth
    // and kSerialPort, and is stored as the connect mode.
    connection_->AddString("Bluetooth");
    connection_->AddString("Serial Port");
    const std::optional<uint8_t> mode = settings_.ReadConnectMode();
    // A stored mode is used only when it is 0 or 1; a missing or larger one selects the first
    // item.
    connection_->SetSelIndex(mode && *mode < 2 ? *mode : 0);
    // Fills the receiver box for the chosen type, which must happen before the remembered entry is
    // looked up in it.
    OnCbnSelchangeConnection();
    // SaveSettings stores whatever the box shows, so this may be a receiver's name as well as a
    // port. If it is no longer listed, the first entry is selected.
    const std::optional<std::string> last = settings_.ReadComPortSetting();
    const int item = last ? receiver_->FindExactString(*last) : -1;
    receiver_->SetSelIndex(item >= 0 ? item : 0);
    if (folder_.empty())
        folder_ = DefaultDownloadFolder();
    ShowFolderLabel();
    model_->SetText(Text(kTextNotConnected));
}

void CFileDownloadDlg::ShowFolderLabel() {
    folderLabel_->SetText(Replace(Text(kTextDownloadTo), ShortenedFolder(folder_)));
}

void CFileDownloadDlg::SetConnectedControls(bool connected) {
    delete_->EnableWindow(connected);
    format_->EnableWindow(connected);
    download_->EnableWindow(connected);
}

void CFileDownloadDlg::OnCbnSelchangeConnection() {
    // An open connection of the other type ends first, so no socket or port is left behind.
    if (connected_)
        Disconnect();
    if (connection_->GetSelIndex() == kSerialPort) {
        connect_->SetWindowText(Text(kTextSerialConnect));
        discovery_->ShowWindow(owl::SW_HIDE);
        receiverLabel_->SetText(Text(kTextComPortLabel));
        FillPortList();
    } else {
        connect_->SetWindowText(Text(kTextBluetoothConnect));
        discovery_->ShowWindow(owl::SW_SHOW);
        receiverLabel_->SetText(Text(kTextReceiverLabel));
        FillReceiverList();
    }
}

void CFileDownloadDlg::FillReceiverList() {
    receiver_->ClearList();
    for (size_t i = 0; i < known_.entries.size(); ++i) {
        const int item = receiver_->AddString(com::WideToUtf8(known_.entries[i].name));
        // The item data is the index in known_.entries, so it stays valid only until that list
        // changes and the box is filled again.
        receiver_->SetItemData(item, i);
    }
    receiver_->SetSelIndex(known_.selected);
}

void CFileDownloadDlg::FillPortList() {
    receiver_->ClearList();
    // The ports are listed afresh at each fill, so one added since then appears when the type is
    // chosen again.
    port_.EnumeratePorts();
    for (size_t i = 0; i < port_.PortNames().size(); ++i)
        receiver_->SetItemData(receiver_->AddString(port_.PortNames()[i]), i);
    receiver_->SetSelIndex(0);
}

void CFileDownloadDlg::OnCbnSelchangeReceiver() {
    // With a serial port chosen, the index counts ports and would overwrite the remembered
    // receiver with an unrelated number.
    if (connection_->GetSelIndex() != kBluetooth)
        return;
    known_.selected = receiver_->GetSelIndex();
    settings_.WriteDeviceList(known_);
}

void CFileDownloadDlg::OnBnClickedDiscovery() {
    CDeviceListOptions options(this);
    if (options.Execute() != owl::IDOK)
        return;
    // The connection ends only after the options were confirmed; cancelling them leaves it open.
    if (connected_)
        Disconnect();
    auto record = std::make_unique<BtDiscoveryRecord>();
    SetConnectedControls(false);
    // The inquiry runs on this thread: the windows keep painting and the
    // wait window's Cancel ends it within one slice (it keeps the other
    // windows disabled meanwhile).
    VWaitMaster wait(this, Text(kTextBluetoothDownload).c_str(), 0, true, VWaitMaster::kSmall);
    transport::WaitContext waits;
    waits.SetIdle([&wait] {
        // Messages are handled first, so a click on Cancel that is already queued is seen by the
        // check right after.
        owl::PumpWaitingMessages();
        const VWaitDlg* dialog = wait.GetDialog();
        return dialog && dialog->IsCancelled() ? transport::WaitContext::kCancelled : 0;
    });
    std::string reason;
    wait.Begin(0);
    // The flag 1 leaves out the service lists, which this window does not use.
    const int failed = DeviceDiscovery(GetHandle(), record.get(), 1, &reason, &waits);
    // Both signs of a cancel are read before End, while the wait dialog can still be asked.
    const bool cancelled = waits.Cancelled() || (wait.GetDialog() && wait.GetDialog()->IsCancelled());
    wait.End(0);
    // Cancel counts only together with a failure: if the discovery finished in spite of it, its
    // result is used.
    if (failed && cancelled)
        return;  // the user's own choice: the list stays as it was, without a box
    if (failed) {
        // The list stays as it was: a rebuild happens only after a discovery that worked.
        owl::MessageBox(this, DiscoveryProblemText(reason), Text(kTextError), owl::MB_OK);
        return;
    }
    // Another program may have changed the list since this window read it.
    KnownReceivers list = settings_.ReadDeviceList();
    // The selection of this window replaces the stored one, while the entries come from the
    // settings.
    list.selected = known_.selected;
    if (options.Choice() == 1)
        list.entries.clear();
    for (int i = 0; i < std::min(record->count, kMaxDiscovered); ++i) {
        const BtDeviceEntry& device = record->devices[i];
        // Only devices whose name contains "Hv", in exactly this case, are taken as receivers; a
        // device without a name is left out.
        if (FieldText(device.name, std::size(device.name)).find(u"Hv") != std::u16string::npos)
            list.AddKnownReceiver(device);
    }
    known_ = std::move(list);
    settings_.WriteDeviceList(known_);
    FillReceiverList();
}

void CFileDownloadDlg::OnBnClickedConnect() {
    if (connection_->GetSelIndex() == kSerialPort)
        ConnectSerial();
    else
        ConnectBluetooth();
}

// Gives null without a connection, which the callers must check. The link stays owned by this
// window or its port, so the pointer must not be kept past Disconnect.
ReceiverLink* CFileDownloadDlg::Link() {
    if (!connected_)
        return nullptr;
    return connectedType_ == kBluetooth ? socketLink_.get() : port_.Link();
}

void CFileDownloadDlg::Disconnect() {
    // The link was built on the transport and the transport on the socket, so they are taken down
    // in the opposite order.
    socketLink_.reset();
    socketTransport_.reset();
    if (socket_ >= 0)
        CloseBTClient(socket_);
    // Disconnect may run more than once. Without this reset a second call would close the same
    // number again, which could by then belong to another open file.
    socket_ = -1;
    port_.Close();
    // The controls are touched only when a connection really ended. The destructor's call after an
    // earlier Disconnect therefore stops here.
    if (!connected_)
        return;
    connected_ = false;
    connect_->SetWindowText(Text(kTextConnect));
    SetConnectedControls(false);
    ClearFileList();
    model_->SetText(Text(kTextNotConnected));
}

void CFileDownloadDlg::ConnectBluetooth() {
    // The same button connects and disconnects, so a click during a connection only ends it.
    if (connected_)
        return Disconnect();
    const std::u16string name = com::Utf8ToWide(receiver_->GetText());
    // The receiver is looked up by the shown name and not by the box's index, so the text alone
    // decides which address is used.
    const int index = known_.FindKnownReceiverByName(name);
    if (index < 0)
        return void(owl::MessageBox(this, Text(kTextNotInList) + "\r\n\r\nRun Discovery to find the receiver, then choose it in the list.",
                                    Text(kTextConnectionError), owl::MB_OK));
    if (index >= static_cast<int>(known_.entries.size()))
        return void(Message(kTextListTooSmall, kTextConnectionError, owl::MB_OK));
    const auto& stored = known_.entries[static_cast<size_t>(index)].address;
    uint8_t connectOrder[6];
    // The address is stored in the reverse of the order that connecting expects: 01 02 03 04 05 06
    // is passed as 06 05 04 03 02 01.
    std::reverse_copy(stored.begin(), stored.end(), connectOrder);
    const auto cursor = SetCursorShape(WaitCursor);
    socket_ = ConnectToBluetoothDevice(GetHandle(), connectOrder);
    // The connect function has already shown the detailed reason in its own box; this general
    // message follows it. The cursor is restored first, so the message does not appear under the
    // wait cursor.
    if (socket_ < 0) {
        SetCursorShape(cursor);
        return void(Message(kTextNotConnected, kTextConnectionError, owl::MB_OK));
    }
    socketTransport_ = std::make_unique<transport::RfcommTransport>(socket_);
    socketLink_ = std::make_unique<ReceiverLink>(*socketTransport_, waits_, LinkKind::Bluetooth);
    connected_ = true;
    connectedType_ = kBluetooth;
    connect_->SetWindowText(Text(kTextDisconnect));
    // The session is opened before the first listing; the serial path has no such step.
    OpenBluetoothSession(*socketLink_);
    ShowDirectory(ListDirectory(*socketLink_));
    SetConnectedControls(true);
    // The model is derived from the receiver's name here, while the serial path asks the receiver
    // itself.
    model_->SetText(Text(ModelTextFromName(name)));
    SetCursorShape(cursor);
}

void CFileDownloadDlg::ConnectSerial() {
    if (connected_)
        return Disconnect();
    const std::string portName = receiver_->GetText();
    // The search may take half a minute for a silent receiver: a wait
    // window says where it looks at which speed, and its Cancel ends the
    // search at the next slice of its waits, the windows answering meanwhile.
    CComPort::Search found = CComPort::Search::NoAnswer;
    {
        VWaitMaster wait(this, Text(kTextBluetoothDownload).c_str(), CComPort::kSearchRateCount, true, VWaitMaster::kProgress);
        // waits_ is shared with the port and the links, so a cancel left over from earlier use
        // would end this search at once.
        waits_.ClearCancel();
        waits_.SetIdle([this, &wait] {
            owl::PumpWaitingMessages();
            const VWaitDlg* dialog = wait.GetDialog();
            if (dialog && dialog->IsCancelled())
                waits_.Cancel();
            // The cancel is passed on through waits_ itself, so the handler always returns 0,
            // unlike the one used for discovery.
            return 0;
        });
        wait.Begin(0);
        int tried = 0;
        found = port_.DetectBaudRate(portName, [&](uint32_t rate) {
            wait.SetPartText(("Searching on " + portName + " at " + std::to_string(rate) + " baud").c_str(), 0);
            // Reports the rates tried before this one: 0 at the first, 1 at the second.
            wait.Progress(tried++, 0);
            // Lets the windows paint the new text, and notices a cancel, before the next rate is
            // tried.
            waits_.Idle();
        });
        wait.End(0);
        // The handler refers to the wait window, which ends with this block, so it must be removed
        // here. The cancel is cleared as well, or the next transfer over waits_ would start
        // cancelled.
        waits_.SetIdle({});
        waits_.ClearCancel();
    }
    if (found == CComPort::Search::Cancelled)
        return;  // the user's own choice, without a box
    if (found == CComPort::Search::PortFailed) {
        owl::MessageBox(this, port_.LastError(), Text(kTextConnectionError), owl::MB_OK | owl::MB_ICONERROR);
        return;
    }
    if (found == CComPort::Search::NoAnswer)
        return void(Message(kTextNoReceiverFound, kTextConnectionError, owl::MB_OK));
    if (found != CComPort::Search::Found)
        return;
    // The search only finds the receiver; the port still has to be opened for the connection. If
    // that fails, connected_ stays false.
    if (!port_.OpenConnection(portName))
        return void(Message(kTextPortInUse, kTextConnectionError, owl::MB_OK));
    connected_ = true;
    connectedType_ = kSerialPort;
    connect_->SetWindowText(Text(kTextDisconnect));
    const auto cursor = SetCursorShape(WaitCursor);
    ShowDirectory(ListDirectory(*port_.Link()));
    SetConnectedControls(true);
    SetCursorShape(cursor);
    model_->SetText(Text(ModelTextFromToken(QueryModelSerial(*port_.Link()))));
}

void CFileDownloadDlg::OnHdnItemclickList(int column) {
    // The status column leaves the order as it is (a sort by an all-equal
    // key would shuffle the rows).
    if (column < 0 || column > 2)
        return;
    // The two values are the rows' item data, that is, indexes into directory_. Sorting moves only
    // the rows, always into ascending order, and the indexes stay right.
    files_->SortItems([this, column](uintptr_t a, uintptr_t b) {
        return CompareFileEntries(directory_[a], directory_[b], column);
    });
}

void CFileDownloadDlg::ClearFileList() {
    files_->DeleteAllItems();
    directory_.clear();
}

void CFileDownloadDlg::ShowDirectory(std::vector<DirectoryEntry> entries) {
    // The old rows go before directory_ is replaced, because their item data points into the old
    // listing.
    ClearFileList();
    directory_ = std::move(entries);
    for (size_t i = 0; i < directory_.size(); ++i)
        AddFileRow(i);
}

void CFileDownloadDlg::AddFileRow(size_t entry) {
    const DirectoryEntry& e = directory_[entry];
    // The returned row number is used below instead of `entry`, since a row's position need not
    // match its place in directory_.
    const int row = files_->InsertItem(0, com::WideToUtf8(Widen8(EntryName(e))));
    files_->SetItemText(row, 1, DateText(e));
    files_->SetItemText(row, 2, SizeText(e));
    files_->SetItemText(row, 3, kNotDownloaded);
    files_->SetItemData(row, entry);
}

void CFileDownloadDlg::SetRowStatus(const std::string& name, const std::string& text) {
    for (int row = 0; row < files_->GetItemCount(); ++row)
        if (files_->GetItemText(row, 0) == name)
            files_->SetItemText(row, 3, text);
}

void CFileDownloadDlg::MarkSelectedNotDownloaded() {
    // Called without a row, GetNextSelected starts at the first selected one; a negative result
    // ends the loop.
    for (int row = files_->GetNextSelected(); row >= 0; row = files_->GetNextSelected(row))
        files_->SetItemText(row, 3, kNotDownloaded);
}

std::vector<std::vector<std::string>> CFileDownloadDlg::Rows() const {
    std::vector<std::vector<std::string>> rows;
    for (int row = 0; row < files_->GetItemCount(); ++row)
        rows.push_back({files_->GetItemText(row, 0), files_->GetItemText(row, 1), files_->GetItemText(row, 2),
                        files_->GetItemText(row, 3)});
    return rows;
}

void CFileDownloadDlg::OnBnClickedDownload() {
    if (folder_.empty())
        return void(Message(kTextSetPathFirst, kTextError, owl::MB_OK));
    if (files_->GetNextSelected() < 0)
        return void(Message(kTextSelectFilesFirst, kTextError, owl::MB_OK));
    ReceiverLink* link = Link();
    if (!link)
        return;
    // Clears the results of earlier runs, so that after an early stop only the files fetched this
    // time show as successful.
    MarkSelectedNotDownloaded();
    for (int row = files_->GetNextSelected(); row >= 0; row = files_->GetNextSelected(row)) {
        // The name comes from directory_ by item data, as sorting may have moved the rows.
        const std::string name = EntryName(directory_[files_->GetItemData(row)]);
        engine_.Start(*link, folder_, name);
        CDialogDLProgress progress(this, engine_);
        const int ended = progress.Execute();
        // The progress window closes only once the engine has ended; an
        // engine that has not within a bound is cancelled, and ends within
        // one slice of its waits.
        DownloadState s = engine_.WaitUntil([](const DownloadState& st) { return st.Ended(); }, link->Waits(),
                                            link->Waits().After(kEndingWait));
        if (!s.Ended())
            engine_.RequestCancel();
        // After the Join the worker has ended, so the snapshot below is final and the next file
        // can start the engine again.
        engine_.Join();
        s = engine_.Snapshot();
        if (!s.message.empty())
            owl::MessageBox(this, s.message, Text(kTextError), owl::MB_OK | owl::MB_ICONERROR);
        // A cancel ends the whole batch, not just this file. Files already fetched keep their
        // status.
        if (s.state == kCancelled) {
            Message(kTextUserCancelled, kTextDownloadCancelled, owl::MB_OK);
            return;
        }
        // Both must be right for a success: the progress window closed with OK and the engine
        // reported no error. A failure also stops the remaining files.
        if (ended != owl::IDOK || s.error != kNoError) {
            const std::string why = com::WideToUtf8(s.status);
            owl::MessageBox(this, Replace(Replace(Text(kTextDownloadFailed), name), why), Text(kTextError),
                            owl::MB_OK | owl::MB_ICONERROR);
            return;
        }
        SetRowStatus(name, Text(kTextDownloadSuccessful));
    }
}

void CFileDownloadDlg::OnBnClickedDelete() {
    ReceiverLink* link = Link();
    if (files_->GetNextSelected() < 0)
        return void(Message(kTextSelectForDeletion, kTextError, owl::MB_OK));
    if (Message(kTextConfirmDelete, kTextBluetoothDownload, owl::MB_YESNO) != owl::IDYES || !link)
        return;
    // directory_ stays unchanged until all selected files are handled, since the rows index into
    // it. The fresh listing then replaces both.
    for (int row = files_->GetNextSelected(); row >= 0; row = files_->GetNextSelected(row))
        DeleteReceiverFile(*link, EntryName(directory_[files_->GetItemData(row)]));
    // What the card holds now, rather than what was asked.
    ShowDirectory(ListDirectory(*link));
}

void CFileDownloadDlg::OnBnClickedFormat() {
    ReceiverLink* link = Link();
    if (Message(kTextConfirmFormat, kTextFormatCaption, owl::MB_YESNO) != owl::IDYES || !link)
        return;
    // FormatCard itself returns the listing to show, so no separate listing is requested.
    ShowDirectory(FormatCard(*link));
}

void CFileDownloadDlg::OnBnClickedBrowse() {
    std::string chosen = folder_;
    owl::TFolderDialog chooser(this, chosen, Text(kTextSelectFolder));
    if (chooser.Execute() != owl::IDOK || chosen.empty())
        return;
    std::error_code ec;
    // With the error code, a path that cannot be examined counts as no folder instead of throwing,
    // and the earlier folder_ is kept.
    if (!std::filesystem::is_directory(chosen, ec))
        return void(Message(kTextFolderMissing, kTextError, owl::MB_OK));
    folder_ = chosen;
    ShowFolderLabel();
}

void CFileDownloadDlg::OnBnClickedHelp() {
    // The help file is looked for beside the library's module, whatever the working directory is.
    const std::string file = (std::filesystem::path(LissomarModule().GetModuleFileName()).parent_path() /
                              "Wendrix.HLP").string();
    owl::WinHelp(this, file, owl::HELP_CONTEXT, 1);
}

void CFileDownloadDlg::SaveSettings() {
    // Without a selection the index is -1, which would be stored as 255 in a uint8_t; the lower
    // bound makes it 0.
    settings_.WriteConnectMode(static_cast<uint8_t>(std::max(connection_->GetSelIndex(), 0)));
    settings_.WriteComPortSetting(receiver_->GetSelIndex() >= 0 ? receiver_->GetText() : "");
}

void CFileDownloadDlg::OnBnClickedClose() {
    // The settings are read from the boxes, so they are saved before the window is destroyed.
    SaveSettings();
    Disconnect();
    Destroy(owl::IDCANCEL);
}

bool CFileDownloadDlg::Find(owl::TEventInfo& info) {
    static const owl::TResponseTable table{
        owl::OnChildNotify(IDC_CONNECTION, owl::CBN_SELCHANGE, &CFileDownloadDlg::OnCbnSelchangeConnection),
        owl::OnChildNotify(IDC_RECEIVER, owl::CBN_SELCHANGE, &CFileDownloadDlg::OnCbnSelchangeReceiver),
        owl::OnCommand(IDC_DISCOVERY, &CFileDownloadDlg::OnBnClickedDiscovery),
        owl::OnCommand(IDC_CONNECT, &CFileDownloadDlg::OnBnClickedConnect),
        owl::OnCommand(IDC_DELETE, &CFileDownloadDlg::OnBnClickedDelete),
        owl::OnCommand(IDC_FORMAT, &CFileDownloadDlg::OnBnClickedFormat),
        owl::OnCommand(IDC_BROWSE, &CFileDownloadDlg::OnBnClickedBrowse),
        owl::OnCommand(IDC_HELP, &CFileDownloadDlg::OnBnClickedHelp),
    };
    // Events that the table does not list go to TDialog. That includes the download and close
    // buttons, which carry IDOK and IDCANCEL.
    return table.Find(*this, info) || owl::TDialog::Find(info);
}

}  // namespace lissomar
