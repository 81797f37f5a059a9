/*
 * Runs the main window: a sorted list of stored configurations, a choice of serial port or
 * Bluetooth receiver, and the buttons that send, clear or download a configuration through
 * ReceiverAccess. The constructor only builds and wires the controls; FormCreate then loads
 * groups, ports and known receivers, and FormDestroy writes the groups and the port back. List
 * entries carry the number of their group in the group manager, because sorting separates list
 * position from group number. Adding, editing, deleting and downloading change the manager first,
 * then save to disk and then bring the list up to date. One combo box holds either ports or
 * receivers, so code that reads it asks BluetoothMode which of them it is.
 */
#include "halvork/forms/formselectconfiguration.h"

#include "halvork/forms/discoveryform.h"
#include "halvork/forms/formabout.h"
#include "halvork/forms/formeditconfiguration.h"
#include "halvork/forms/groupaccess.h"
#include "halvork/forms/namedialog.h"
#include "platform/serial/portlist.h"
#include "platform/ui/help.h"
#include "platform/ui/messagebox.h"

namespace halvork {

namespace {

// The ids run on without gaps from 601 to 618, so a new entry in the middle renumbers all that
// follow.
enum : int {
    IDC_GROUPBOX = 601,
    IDC_LABELCONNECTION,
    IDC_CONNECTIONTYPE,
    IDC_LABELRECEIVER,
    IDC_PORTNAME,
    IDC_DISCOVERY,
    IDC_CONFIGURATIONS,
    IDC_SEND,
    IDC_CLEAR,
    IDC_RECEIVE,
    IDC_ADD,
    IDC_EDIT,
    IDC_DELETE,
    IDC_SELECT_LABELDESCRIPTION,
    IDC_LONGDESC,
    IDC_CLOSE,
    IDC_ABOUT,
    IDC_SELECT_HELP,
};

constexpr int kGx = 10, kGy = 10;  // the group box's place: its controls are placed inside it
// The same file name is used in the user's settings folder and in the program folder.
constexpr char kSettingsFile[] = "setup.ini";
constexpr char kBluetooth[] = "Bluetooth";

}  // namespace

// Takes over the receiver access and the registry store and creates the controls. No groups or
// ports are read here; that waits for FormCreate.
TFormSelectConfiguration::TFormSelectConfiguration(char showAbout, std::filesystem::path programFolder,
                                                   os::RegistryStore registry,
                                                   std::unique_ptr<ReceiverAccess> receivers,
                                                   std::filesystem::path bluetoothFolder)
    : vcl::TForm("POWERUP Configuration Manager", 446, 538),
      groups_(std::make_unique<ISGroupManager>()),
      programFolder_(std::move(programFolder)),
      receivers_(std::move(receivers)),
      bluetoothFolder_(std::move(bluetoothFolder)),
      known_(std::move(registry)),
      groupBoxConfigurations_(new vcl::TGroupBox(this, IDC_GROUPBOX, "", kGx, kGy, 424, 471)),
      labelConnection_(new vcl::TLabel(this, IDC_LABELCONNECTION, "Connection:", kGx + 9, kGy + 30, 80, 18)),
      comboBoxConnectionType_(new vcl::TComboBox(this, IDC_CONNECTIONTYPE, kGx + 92, kGy + 24, 217, 30, true)),
      labelReceiver_(new vcl::TLabel(this, IDC_LABELRECEIVER, "Receiver:", kGx + 9, kGy + 62, 80, 18)),
      cbComPortName_(new vcl::TComboBox(this, IDC_PORTNAME, kGx + 92, kGy + 57, 217, 30, false)),
      bitBtnBluetoothDiscovery_(new vcl::TButton(this, IDC_DISCOVERY, "", kGx + 314, kGy + 57, 32, 30)),
      listBoxConfigurations_(new vcl::TListBox(this, IDC_CONFIGURATIONS, kGx + 10, kGy + 91, 296, 268)),
      buttonSend_(new vcl::TButton(this, IDC_SEND, "Send >>", kGx + 313, kGy + 91, 103, 32)),
      buttonClear_(new vcl::TButton(this, IDC_CLEAR, "Clear >>", kGx + 313, kGy + 128, 103, 31)),
      buttonReceive_(new vcl::TButton(this, IDC_RECEIVE, "Download <<", kGx + 313, kGy + 164, 103, 30)),
      buttonAdd_(new vcl::TButton(this, IDC_ADD, "Add", kGx + 9, kGy + 366, 98, 30)),
      buttonEdit_(new vcl::TButton(this, IDC_EDIT, "Edit", kGx + 111, kGy + 366, 98, 30)),
      buttonDelete_(new vcl::TButton(this, IDC_DELETE, "Delete", kGx + 213, kGy + 366, 97, 30)),
      labelConfigurationDescription_(
          new vcl::TLabel(this, IDC_SELECT_LABELDESCRIPTION, "Description:", kGx + 10, kGy + 406, 100, 18)),
      labelLongDesc_(new vcl::TLabel(this, IDC_LONGDESC, "", kGx + 10, kGy + 427, 405, 38, true)),
      buttonClose_(new vcl::TButton(this, IDC_CLOSE, "Close", 27, 494, 94, 30)),
      buttonAbout_(new vcl::TButton(this, IDC_ABOUT, "About", 178, 494, 93, 30)),
      helpButton_(new vcl::TButton(this, IDC_SELECT_HELP, "Help", 325, 494, 92, 30))
{
    // Bluetooth must stay item 0 and Serial item 1: BluetoothMode tests for position 0, and
    // FormCreate selects 1 to start with serial.
    comboBoxConnectionType_->AddItem(kBluetooth);
    comboBoxConnectionType_->AddItem("Serial");
    // From here on an entry's position says nothing about its group's number; use SelectedGroup to
    // get from one to the other.
    listBoxConfigurations_->Sorted = true;
    bitBtnBluetoothDiscovery_->SetStockGlyph("find");
    bitBtnBluetoothDiscovery_->SetHint("Find receivers by Bluetooth");

    comboBoxConnectionType_->OnChange = [this] { ComboBoxConnectionTypeChange(); };
    cbComPortName_->OnChange = [this] { CbComPortNameChange(); };
    bitBtnBluetoothDiscovery_->OnClick = [this] { BitBtnBluetoothDiscoveryClick(); };
    listBoxConfigurations_->OnClick = [this] { ListBoxConfigurationsClick(); };
    listBoxConfigurations_->OnDblClick = [this] { EditConfiguration(); };
    buttonSend_->OnClick = [this] { ButtonSendConfigurationClick(); };
    buttonClear_->OnClick = [this] { ButtonClearConfigurationClick(); };
    buttonReceive_->OnClick = [this] { ButtonReceiveConfigurationClick(); };
    buttonAdd_->OnClick = [this] { ButtonConfigurationAddClick(); };
    buttonEdit_->OnClick = [this] { EditConfiguration(); };
    buttonDelete_->OnClick = [this] { ButtonConfigurationDeleteClick(); };
    buttonClose_->OnClick = [this] { SetModalResult(vcl::mrCancel); };
    buttonAbout_->OnClick = [] {
        TFormAbout about;
        about.ShowModal();
    };
    helpButton_->OnClick = [this] { owl::WinHelp(this, HelpFile(), owl::HELP_CONTEXT, 1); };

    // Without the About button the other two move closer together: Close goes from 27 to 71 and
    // Help from 325 to 217.
    if (showAbout == 0) {
        buttonClose_->Attr.X = 71;
        helpButton_->Attr.X = 217;
        buttonAbout_->SetVisible(false);
    }
    groupBoxConfigurations_->SetCaption(IsHalvorEDx() ? "HalvorE DX Configurations" : "HalvorK R/RX Configurations");
}

TFormSelectConfiguration::~TFormSelectConfiguration() = default;

// The rest of the construction needs the controls' windows.
void TFormSelectConfiguration::FormCreate()
{
    groups_->LoadGroups();
    // A problem while loading is only reported; the window opens with the groups the manager has.
    if (!groups_->LoadProblem().empty())
        vcl::ShowMessageDlg(this, groups_->LoadProblem(), vcl::TMsgDlgType::Warning);
    FillConfigurationList();
    // The window starts in serial mode, and the lines below set up the caption, list and discovery
    // button for it directly.
    comboBoxConnectionType_->SetItemIndex(1);
    labelReceiver_->SetCaption("Port:");
    FillPortList();
    // Needs the port list already filled, since it looks the saved port up among the items.
    LoadPortSetting();
    labelLongDesc_->SetCaption("");
    labelConfigurationDescription_->SetVisible(false);
    UpdateButtons();
    bitBtnBluetoothDiscovery_->SetEnabled(false);
    LoadKnownReceivers();
    listBoxConfigurations_->SetItemIndex(listBoxConfigurations_->ItemCount() > 0 ? 0 : -1);
    // Called directly so that the description and buttons match the entry just selected, or are
    // cleared when the list is empty.
    ListBoxConfigurationsClick();
}

// However the window closes: the groups, then the port.
void TFormSelectConfiguration::FormDestroy()
{
    KeepGroupsOnDisk();
    SavePortSetting();
    // HELP_QUIT tells the help program that this window no longer needs it.
    owl::WinHelp(this, HelpFile(), owl::HELP_QUIT, 0);
}

// A failed write is reported and the groups stay as they are in memory. As this also runs when the
// window closes, a change that could not be written gets another attempt then.
void TFormSelectConfiguration::KeepGroupsOnDisk()
{
    vcl::TBusyCursor busy;
    if (!groups_->SaveGroups())
        vcl::ShowMessageDlg(this, groups_->SaveError(), vcl::TMsgDlgType::Error);
}

bool TFormSelectConfiguration::BluetoothMode() const
{
    // The connection box's text: a typed text that names no item is serial.
    return comboBoxConnectionType_->ItemCount() > 0 &&
           comboBoxConnectionType_->FindExactString(comboBoxConnectionType_->Text()) == 0;
}

void TFormSelectConfiguration::UpdateButtons()
{
    // An index of -1 means nothing is selected. Clearing and downloading need only a port, editing
    // and deleting only a configuration, and sending needs both.
    const bool configuration = listBoxConfigurations_->ItemIndex() >= 0;
    const bool port = cbComPortName_->ItemIndex() >= 0;
    buttonEdit_->SetEnabled(configuration);
    buttonDelete_->SetEnabled(configuration);
    buttonClear_->SetEnabled(port);
    buttonReceive_->SetEnabled(port);
    buttonSend_->SetEnabled(configuration && port);
}

void TFormSelectConfiguration::FillConfigurationList()
{
    listBoxConfigurations_->ClearItems();
    // Each entry carries its group number as its object. If group 0 is named Rover and group 1
    // Base, sorting puts Base first, yet its object is still 1.
    for (int i = 0; i < groups_->GetGroupCount(); ++i)
        listBoxConfigurations_->AddObject(GroupName(groups_->GetGroup(static_cast<unsigned>(i))), static_cast<uintptr_t>(i));
}

// Selects no port itself; FormCreate follows it with LoadPortSetting.
void TFormSelectConfiguration::FillPortList()
{
    cbComPortName_->ClearItems();
    for (const std::string& name : receivers_->PortNames(this))
        cbComPortName_->AddItem(name);
}

void TFormSelectConfiguration::FillReceiverList()
{
    cbComPortName_->ClearItems();
    receivers_->BindBluetooth(this);
    // Receivers are added in the order of known_, so a position in the box is also the receiver's
    // number there. CbComPortNameChange relies on this when it stores the selection.
    for (int i = 0; i < known_.Count(); ++i)
        cbComPortName_->AddItem(known_.Name(i));
    const int remembered = known_.Remembered();
    // A remembered number that no longer fits the list selects nothing: with three receivers, 0 to
    // 2 are accepted and 3 gives -1.
    cbComPortName_->SetItemIndex(remembered >= 0 && remembered < known_.Count() ? remembered : -1);
}

std::filesystem::path TFormSelectConfiguration::SettingsFile() const
{
    const std::filesystem::path file = SettingsFolder() / kSettingsFile;
    // An empty program folder is passed on as an empty path. Joined with the file name it would
    // become the relative path setup.ini, which points into whatever the current directory is.
    TakeOverSettingsFile(programFolder_.empty() ? programFolder_ : programFolder_ / kSettingsFile, file);
    return file;
}

// Tries the saved label first, then a port with the same number, and at last takes the first port.
// With no ports at all, nothing is selected.
void TFormSelectConfiguration::LoadPortSetting()
{
    const std::string port = ReadSetting(SettingsFile(), "Settings", "ComPort", 199);
    int found = port.empty() ? -1 : cbComPortName_->FindExactString(port);
    // The port keeps its number while its device may show under another name.
    if (const int number = serial::PortNumberOfLabel(port); found < 0 && number > 0)
        for (int i = 0; i < cbComPortName_->ItemCount() && found < 0; ++i)
            if (serial::PortNumberOfLabel(cbComPortName_->Item(i)) == number)
                found = i;
    if (found >= 0)
        cbComPortName_->SetItemIndex(found);
    else if (cbComPortName_->ItemCount() > 0)
        cbComPortName_->SetItemIndex(0);
}

void TFormSelectConfiguration::SavePortSetting()
{
    const int selected = cbComPortName_->ItemIndex();
    // With nothing selected the earlier setting stays in the file.
    if (selected < 0)
        return;
    std::string error;
    if (!WriteSetting(SettingsFile(), "Settings", "ComPort", cbComPortName_->Item(selected), &error))
        vcl::ShowMessageDlg(this, "The port " + cbComPortName_->Item(selected) + " will not be chosen the next time. " + error,
                            vcl::TMsgDlgType::Error);
}

// Gives the lowest free number: with Configuration1 and Configuration3 in the list the result is
// Configuration2. It checks the names in the list box, so a group just added but not yet listed
// has no influence. The loop ends because the list is finite.
std::string TFormSelectConfiguration::MakeDefaultName() const
{
    for (int n = 1;; ++n) {
        const std::string name = "Configuration" + std::to_string(n);
        if (listBoxConfigurations_->IndexOf(name) < 0)
            return name;
    }
}

// Translates the selected list position into the group's number, or -1 when nothing is selected.
// Calls to the group manager need this number and not the position.
int TFormSelectConfiguration::SelectedGroup() const
{
    const int entry = listBoxConfigurations_->ItemIndex();
    return entry < 0 ? -1 : static_cast<int>(listBoxConfigurations_->Object(entry));
}

// Finds an entry by group number after the list has been refilled, since its sorted position is
// not known beforehand. If no entry has the number, the selection stays as it was.
void TFormSelectConfiguration::SelectEntryWithTag(int tag)
{
    for (int i = 0; i < listBoxConfigurations_->ItemCount(); ++i)
        if (static_cast<int>(listBoxConfigurations_->Object(i)) == tag)
            listBoxConfigurations_->SetItemIndex(i);
    ListBoxConfigurationsClick();
}

// Collects the names that a configuration must not clash with. Pass the number of the group being
// edited to leave out its own name, or -1 to get all names.
std::vector<std::string> TFormSelectConfiguration::OtherNames(int except) const
{
    std::vector<std::string> names;
    for (int i = 0; i < groups_->GetGroupCount(); ++i)
        if (i != except)
            names.push_back(GroupName(groups_->GetGroup(static_cast<unsigned>(i))));
    return names;
}

void TFormSelectConfiguration::ListBoxConfigurationsClick()
{
    // Cleared first, so that with no selection the description of the previous entry does not
    // remain.
    labelLongDesc_->SetCaption("");
    labelConfigurationDescription_->SetVisible(false);
    if (const int group = SelectedGroup(); group >= 0) {
        const std::string description = GroupDescription(groups_->GetGroup(static_cast<unsigned>(group)));
        labelLongDesc_->SetCaption(description);
        labelConfigurationDescription_->SetVisible(!description.empty());
    }
    UpdateButtons();
}

// Refills the shared box for the new connection type. Discovery is available only for Bluetooth.
void TFormSelectConfiguration::ComboBoxConnectionTypeChange()
{
    if (BluetoothMode()) {
        labelReceiver_->SetCaption("Receiver:");
        FillReceiverList();
        bitBtnBluetoothDiscovery_->SetEnabled(true);
    } else {
        labelReceiver_->SetCaption("Port:");
        FillPortList();
        bitBtnBluetoothDiscovery_->SetEnabled(false);
    }
    UpdateButtons();
}

void TFormSelectConfiguration::CbComPortNameChange()
{
    UpdateButtons();
    // The selection is remembered only in Bluetooth mode, because in serial mode the position
    // belongs to a port and would point at an unrelated receiver.
    if (BluetoothMode() && cbComPortName_->ItemIndex() >= 0)
        known_.SetRemembered(cbComPortName_->ItemIndex());
}

void TFormSelectConfiguration::BitBtnBluetoothDiscoveryClick()
{
    // Declared outside the block because the answer is needed after the question dialog is gone;
    // the block ends that dialog before discovery starts.
    bool rebuild;
    {
        TDiscoveryForm question;
        if (question.ShowModal() != vcl::mrOk)
            return;
        rebuild = question.GetRebuild();
    }
    auto record = std::make_unique<lissomar::BtDiscoveryRecord>();
    // If discovery does not succeed, the known receivers and the list stay untouched.
    if (!RunDeviceDiscovery(this, bluetoothFolder_, *record))
        return;
    // Merge and save come before refilling, because FillReceiverList reads its names and selection
    // from known_.
    known_.MergeDiscovery(*record, rebuild);
    SaveKnownReceivers();
    FillReceiverList();
    UpdateButtons();
}

void TFormSelectConfiguration::ButtonConfigurationAddClick()
{
    // Taken before the group is added, so that the editor does not see the new group's own name
    // among the others.
    const std::vector<std::string> names = OtherNames(-1);
    // The count before adding is the number the new group will get: with three groups, 0 to 2, the
    // new one is 3.
    const int index = groups_->GetGroupCount();
    ISGroup& group = groups_->AddGroup();
    SetGroupName(group, MakeDefaultName());
    // The editor is given the group inside the manager, so the group has to exist before the user
    // confirms it.
    TFormEditConfiguration editor(false, names, group);
    if (editor.ShowModal() == vcl::mrOk) {
        KeepGroupsOnDisk();
        FillConfigurationList();
        SelectEntryWithTag(index);
    } else {
        // Takes back the group added above. This works only as long as nothing else adds a group
        // while the editor is open.
        groups_->RemoveLastGroup();
    }
}

void TFormSelectConfiguration::EditConfiguration()
{
    // Both are needed: the list position to replace the shown name, the group number to reach the
    // data.
    const int entry = listBoxConfigurations_->ItemIndex();
    const int index = SelectedGroup();
    if (index < 0)
        return;
    ISGroup& group = groups_->GetGroup(static_cast<unsigned>(index));
    TFormEditConfiguration editor(true, OtherNames(index), group);
    if (editor.ShowModal() == vcl::mrOk) {
        KeepGroupsOnDisk();
        // Editing leaves the group's number as it was, so only the text of this entry is replaced
        // and the list is not refilled.
        listBoxConfigurations_->SetItem(entry, GroupName(group));
        ListBoxConfigurationsClick();
    }
}

void TFormSelectConfiguration::ButtonConfigurationDeleteClick()
{
    const int entry = listBoxConfigurations_->ItemIndex();
    if (entry >= 0 &&
        owl::MessageBox(this, "The selected configuration will be permanently deleted. Continue?", "Confirm",
                        owl::MB_OKCANCEL | owl::MB_ICONQUESTION) == owl::IDOK) {
        groups_->DeleteGroup(SelectedGroup());
        KeepGroupsOnDisk();
        // Removing a group can change the numbers of those after it, so the list is rebuilt to
        // give each entry its current number.
        FillConfigurationList();
        const int count = listBoxConfigurations_->ItemCount();
        // Keeps the selection at the same place where possible. Deleting entry 2 of three leaves
        // two entries and selects min(2, 1) = 1; deleting the only entry gives -1.
        listBoxConfigurations_->SetItemIndex(count == 0 ? -1 : std::min(entry, count - 1));
        ListBoxConfigurationsClick();
    }
    UpdateButtons();
}

void TFormSelectConfiguration::ButtonSendConfigurationClick()
{
    const int index = SelectedGroup();
    if (index < 0)
        return;
    const std::string port = cbComPortName_->Text();
    const ISGroup& group = groups_->GetGroup(static_cast<unsigned>(index));
    BluetoothAddress address{};
    bool sent;
    // The second argument tells the kind of connection, 1 for serial and 0 for Bluetooth. A serial
    // call passes the zeroed address along, as its port name identifies the target.
    if (!BluetoothMode())
        sent = receivers_->SendConfiguration(this, 1, port, address, group);
    else if (!GetBluetoothAddressFromName(port, address))
        return;
    else
        sent = receivers_->SendConfiguration(this, 0, port, address, group);
    if (sent)
        owl::MessageBox(buttonSend_, "Configuration sent.", "Send Configuration", owl::MB_OK);
}

void TFormSelectConfiguration::ButtonClearConfigurationClick()
{
    // Asked before anything else is done, so declining leaves the receiver alone.
    if (owl::MessageBox(this, "The POWERUP configuration on the receiver will be permanently deleted. Continue?",
                        "Clear Configuration", owl::MB_OKCANCEL | owl::MB_ICONQUESTION) != owl::IDOK)
        return;
    const std::string port = cbComPortName_->Text();
    BluetoothAddress address{};
    const bool bluetooth = BluetoothMode();
    if (bluetooth)
        GetBluetoothAddressFromName(port, address);
    if (receivers_->ClearConfiguration(this, bluetooth ? 0 : 1, port, address))
        owl::MessageBox(buttonClear_, "Configuration deleted.", "Clear Configuration", owl::MB_OK);
}

void TFormSelectConfiguration::ButtonReceiveConfigurationClick()
{
    // Downloaded into a group of its own. It joins the manager only after the transfer has
    // succeeded and a name has been confirmed, so giving up at either point leaves the stored
    // configurations unchanged.
    auto downloaded = std::make_unique<ISGroup>();
    const std::string port = cbComPortName_->Text();
    bool received;
    if (!BluetoothMode()) {
        received = receivers_->DownloadConfigurationSerial(this, port, *downloaded);
    } else {
        BluetoothAddress address{};
        if (!GetBluetoothAddressFromName(port, address))
            return;
        received = receivers_->DownloadConfigurationBluetooth(this, address, *downloaded);
    }
    if (!received)
        return;
    std::string name = MakeDefaultName();
    // The name check is handed in as a function, so the dialog can test a name against the
    // existing configurations without knowing the group manager.
    TFormDownloadedConfigurationName ask(name, [this](const std::string& n) { return RefuseName(n); });
    if (ask.ShowModal() != vcl::mrOk)
        return;
    SetGroupName(*downloaded, name);
    // AddGroup returns a reference to the new group in the manager, and the assignment copies the
    // whole downloaded group into it.
    groups_->AddGroup() = *downloaded;
    KeepGroupsOnDisk();
    FillConfigurationList();
    // The group was added at the end, so its number is the count less one.
    SelectEntryWithTag(groups_->GetGroupCount() - 1);
}

std::string TFormSelectConfiguration::RefuseName(const std::string& name) const
{
    // All existing names count as taken, because the downloaded group is not yet in the manager
    // while its name is being asked for.
    return NameRefusal(name, OtherNames(-1));
}

}  // namespace halvork
