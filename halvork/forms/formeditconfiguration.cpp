/*
 * Builds the dialog for one configuration and moves its values between an ISGroup and the
 * controls. The constructor creates the controls, FormCreate and LoadGroup fill them from edited_,
 * and ButtonOKClick checks the entries, runs the page saves and copies edited_ into the caller's
 * group. Between load and OK most entries live just in the controls, so a mode change, which
 * reloads the pages, first stores the general fields. The File page also keeps fileLogs_ in step
 * with its list, and loading_ and keepStoredLogs_ decide whether that list holds stored logs or a
 * freshly built default set.
 */
#include "halvork/forms/formeditconfiguration.h"

#include <algorithm>

#include "halvork/core/catalogue.h"
#include "halvork/forms/groupaccess.h"
#include "halvork/forms/namedialog.h"
#include "halvork/forms/numberfields.h"
#include "platform/ui/help.h"

namespace halvork {

namespace {

// Control IDs run on from 801 in declaration order, so IDC_HELP is 831. That keeps them below
// nextId_, which starts at 900. Inserting an entry shifts the ones after it.
enum : int {
    IDC_LABELNAME = 801,
    IDC_NAME,
    IDC_LABELDESCRIPTION,
    IDC_DESCRIPTION,
    IDC_LABELELEV,
    IDC_ELEV,
    IDC_LABELMODE,
    IDC_MODE,
    IDC_LABELCOUNT,
    IDC_COUNT,
    IDC_PAGES,
    IDC_RECORD,
    IDC_GLONASS,
    IDC_GROUPLOGGING,
    IDC_STANDARD,
    IDC_CUSTOM,
    IDC_LABELMINSAT,
    IDC_MINSAT,
    IDC_LABELRATE,
    IDC_RATE,
    IDC_FILELOGS,
    IDC_GROUPPOINT,
    IDC_POINT,
    IDC_LABELPOINTNAME,
    IDC_POINTNAME,
    IDC_ANTMODEL,
    IDC_ANTHEIGHT,
    IDC_ANTSN,
    IDC_OK,
    IDC_CANCEL,
    IDC_HELP,
};

constexpr int kFileSet = 2;  // the file log set


// SaveFilePage cuts the antenna model to this many characters before storing it.
constexpr size_t kAntennaModelChars = 49;

// Selects the item whose text matches exactly, or the first item when there is none. An elevation
// mask of 12 is not among the multiples of 5 on its list, so the list then shows "0".
void SelectText(vcl::TComboBox& list, const std::string& text)
{
    const int found = list.FindExactString(text);
    list.SetItemIndex(found >= 0 ? found : 0);
}

}  // namespace

// `group` is held by reference until OK, so it has to outlive the form, while edited_ is a copy
// made here. The stored values are not put into the controls yet; that is left to FormCreate.
TFormEditConfiguration::TFormEditConfiguration(bool editing, std::vector<std::string> otherNames, ISGroup& group)
    : vcl::TForm("Edit Configuration", 502, 533),
      editing_(editing),
      otherNames_(std::move(otherNames)),
      group_(group),
      edited_(std::make_unique<ISGroup>(group)),
      editName_(new vcl::TEdit(this, IDC_NAME, "", 150, 10, 200, 26)),
      editDescription_(new vcl::TEdit(this, IDC_DESCRIPTION, "", 150, 42, 340, 26)),
      comboElevMask_(new vcl::TComboBox(this, IDC_ELEV, 150, 74, 80, 30, false)),
      comboBoxMode_(new vcl::TComboBox(this, IDC_MODE, 360, 74, 130, 30, false)),
      labelLogCount_(new vcl::TLabel(this, IDC_COUNT, "(0/20):", 150, 112, 80, 18)),
      pageControl_(new vcl::TPageControl(this, IDC_PAGES, 8, 136, 486, 346)),
      tabSheetFile_(pageControl_->AddSheet("File")),
      checkRecord_(new vcl::TCheckBox(this, IDC_RECORD, "Record data to file", 22, 180, 200, 22)),
      checkGlonass_(new vcl::TCheckBox(this, IDC_GLONASS, "Include GLONASS data", 250, 180, 220, 22)),
      groupLogging_(new vcl::TGroupBox(this, IDC_GROUPLOGGING, "Data logging", 22, 208, 210, 56)),
      radioStandard_(new vcl::TRadioButton(this, IDC_STANDARD, "Default", 32, 230, 90, 22)),
      radioCustom_(new vcl::TRadioButton(this, IDC_CUSTOM, "Custom", 130, 230, 90, 22)),
      labelMinSat_(new vcl::TLabel(this, IDC_LABELMINSAT, "Minimum satellite filter:", 250, 214, 150, 18)),
      comboMinSat_(new vcl::TComboBox(this, IDC_MINSAT, 404, 208, 80, 30, false)),
      labelRate_(new vcl::TLabel(this, IDC_LABELRATE, "Data rate (s):", 250, 246, 150, 18)),
      comboRate_(new vcl::TComboBox(this, IDC_RATE, 404, 240, 80, 30, false)),
      listFileLogs_(new vcl::TListView(this, IDC_FILELOGS, 22, 276, 462, 120,
                                       {{"Name", 96}, {"Trigger", 110}, {"Description", 250}})),
      groupPoint_(new vcl::TGroupBox(this, IDC_GROUPPOINT, "Point information", 22, 404, 462, 66)),
      checkPoint_(new vcl::TCheckBox(this, IDC_POINT, "Create point record", 32, 430, 170, 22)),
      labelPointName_(new vcl::TLabel(this, IDC_LABELPOINTNAME, "Point ID:", 222, 433, 70, 18)),
      editPointName_(new vcl::TEdit(this, IDC_POINTNAME, "", 296, 428, 180, 26)),
      labelAntennaModel_(new vcl::TLabel(this, IDC_ANTMODEL, "", 0, 0, 10, 10)),
      editAntennaHeight_(new vcl::TEdit(this, IDC_ANTHEIGHT, "", 0, 0, 10, 10)),
      editAntennaSN_(new vcl::TEdit(this, IDC_ANTSN, "", 0, 0, 10, 10)),
      buttonOK_(new vcl::TButton(this, IDC_OK, "OK", 120, 494, 90, 30)),
      buttonCancel_(new vcl::TButton(this, IDC_CANCEL, "Cancel", 220, 494, 90, 30)),
      buttonHelp_(new vcl::TButton(this, IDC_HELP, "Help", 320, 494, 90, 30))
{
    // These captions are not touched after creation, so no member keeps a pointer to them.
    new vcl::TLabel(this, IDC_LABELNAME, "Name:", 10, 14, 130, 18);
    new vcl::TLabel(this, IDC_LABELDESCRIPTION, "Description:", 10, 46, 130, 18);
    new vcl::TLabel(this, IDC_LABELELEV, "Elevation mask (deg):", 10, 80, 136, 18);
    new vcl::TLabel(this, IDC_LABELMODE, "POWERUP mode:", 246, 80, 110, 18);
    new vcl::TLabel(this, IDC_LABELCOUNT, "Log count:", 10, 112, 130, 18);
    editPointName_->LimitText(32);
    editDescription_->LimitText(94);
    editAntennaSN_->LimitText(16);
    // The texts have to match what std::to_string yields, because LoadGroup looks the stored mask
    // up by text. The satellite list below depends on the same rule.
    for (int m = 0; m <= 40; m += 5)
        comboElevMask_->AddItem(std::to_string(m));
    // The order is fixed: an item's index is used directly as GroupType, both when the list is set
    // from the group and when OK stores the mode.
    for (const char* mode : {"File only", "RTK Base", "RTK Rover"})
        comboBoxMode_->AddItem(mode);
    for (int n = 0; n <= 12; ++n)
        comboMinSat_->AddItem(std::to_string(n));
    for (const char* rate : {"0.1", "0.2", "0.5", "1.0", "2.0", "5.0", "10.0", "15.0", "30.0", "60.0"})
        comboRate_->AddItem(rate);
    radioStandard_->SetChecked(true);
    radioCustom_->SetEnabled(false);
    // The antenna information is never shown; its values are kept.
    for (owl::TWindow* hidden : std::initializer_list<owl::TWindow*>{labelAntennaModel_, editAntennaHeight_, editAntennaSN_})
        hidden->Attr.Style &= ~owl::WS_VISIBLE;
    // The controls were created on the form and are now handed to the File sheet. The three hidden
    // antenna controls are left out.
    for (owl::TWindow* c : std::initializer_list<owl::TWindow*>{
             checkRecord_, checkGlonass_, groupLogging_, radioStandard_, radioCustom_, labelMinSat_, comboMinSat_,
             labelRate_, comboRate_, listFileLogs_, groupPoint_, checkPoint_, labelPointName_, editPointName_})
        tabSheetFile_->Add(c);

    editName_->OnChange = [this] { EditConfigurationNameChange(); };
    comboBoxMode_->OnChange = [this] { ComboBoxModeChange(true); };
    // A click made by the user gives up the stored logs in favour of the default set. The loading_
    // test keeps a click raised while LoadFilePage sets the boxes from doing the same.
    const auto fileClick = [this] {
        if (!loading_)
            keepStoredLogs_ = false;
        UpdateFilePage();
    };
    checkRecord_->OnClick = fileClick;
    checkGlonass_->OnClick = fileClick;
    checkPoint_->OnClick = fileClick;
    // There is no loading_ test here: LoadFilePage assigns keepStoredLogs_ after it has selected
    // the rate, so its decision stands in either case.
    comboRate_->OnChange = [this] {
        keepStoredLogs_ = false;
        BuildFileLogList(checkGlonass_->Checked());
    };
    editAntennaHeight_->OnChange = [this] { EditNumericTextChange(*editAntennaHeight_); };
    buttonOK_->OnClick = [this] { ButtonOKClick(); };
    buttonCancel_->OnClick = [this] { SetModalResult(vcl::mrCancel); };
    buttonHelp_->OnClick = [this] { owl::WinHelp(this, HelpFile(), owl::HELP_CONTEXT, static_cast<unsigned long>(HelpContext())); };
    pageControl_->OnChange = [this] { UpdateInactivePanels(); };
    // The sheets hidden below are created by these two calls, so they have to come first.
    // ComboBoxModeChange later shows the sheets that belong to the chosen mode.
    BuildBasePage();
    BuildPortPages();
    rtkBase_.sheet->SetTabVisible(false);
    for (BaseOutputPage& p : basePages_)
        p.sheet->SetTabVisible(false);
    for (RoverPortPage& p : roverPages_)
        p.sheet->SetTabVisible(false);
    SetWindowCaption(editing);
}

TFormEditConfiguration::~TFormEditConfiguration() = default;

// With `editing` true on a HalvorE DX the caption reads "Edit HalvorE DX Configuration". The
// argument is not stored; HelpContext goes by editing_.
void TFormEditConfiguration::SetWindowCaption(bool editing)
{
    const char* series = IsHalvorEDx() ? "HalvorE DX" : "HalvorK R/RX";
    SetCaption(std::string(editing ? "Edit " : "New ") + series + " Configuration");
}

// Fills the form from edited_. The COM1 and COM2 settings are copied out first, then the mode list
// is set, because ComboBoxModeChange takes the mode from that list and not from the group.
void TFormEditConfiguration::FormCreate()
{
    const ISGroup& g = *edited_;
    for (size_t i = 0; i < 2; ++i) {
        baseSettings_[i] = g.CorrectionPorts[i].Settings;
        roverSettings_[i] = g.RoverPorts[i].Settings;
    }
    UpdateInactivePanels();
    // A default for groups that do not record: LoadFilePage sets this box from the group only when
    // recording is on, and otherwise leaves it as it finds it.
    checkGlonass_->SetChecked(true);
    comboBoxMode_->SetItemIndex(edited_->GroupType);
    ComboBoxModeChange(false);
    if (edited_->GroupType == kGroupRtkBase) {
        // The stored base switch, which the mode change has checked.
        UpdateBasePage();
        // The mode change for a base clears the record switch after its own load, so this second
        // load also brings back the stored File.Enabled.
        LoadGroup();
        pageControl_->SetActivePage(rtkBase_.sheet);
        InactivePanelsToFront();
    }
}

// Has to run while the controls still exist, because each ClearLogListView call recounts the logs
// through them.
void TFormEditConfiguration::FormDestroy()
{
    ClearLogListView(*listFileLogs_, fileLogs_);
    for (BaseOutputPage& p : basePages_)
        ClearLogListView(*p.logs, p.shown);
    for (RoverPortPage& p : roverPages_)
        ClearLogListView(*p.logs, p.shown);
    owl::WinHelp(this, HelpFile(), owl::HELP_QUIT, 0);
}

// Applies the mode shown in the list: picks the visible tabs, stores GroupType and reloads the
// pages from edited_. `fromUser` is false for the initial call in FormCreate, when the edits do
// not hold the group's values yet and must not be written into it.
void TFormEditConfiguration::ComboBoxModeChange(bool fromUser)
{
    ISGroup& g = *edited_;
    if (fromUser) {
        // Kept across the reload below.
        SetGroupName(g, editName_->Text());
        g.SetDescription(Wide(editDescription_->Text()).c_str());
        ReadIntegerText(comboElevMask_->Text(), g.ElevationMask);
    }
    const int mode = ListIndexOfText(*comboBoxMode_);
    // Without a recognised mode the tabs stay as they are, and the switch below leaves the group
    // untouched too.
    if (mode >= 0 && mode <= 2) {
        rtkBase_.sheet->SetTabVisible(mode == kGroupRtkBase);
        // The internal radio is no port of the HalvorE DX.
        for (size_t i = 0; i < basePages_.size(); ++i)
            basePages_[i].sheet->SetTabVisible(mode == kGroupRtkBase && !(i == 2 && IsHalvorEDx()));
        for (size_t i = 0; i < roverPages_.size(); ++i)
            roverPages_[i].sheet->SetTabVisible(mode == kGroupRtkRover && !(i == 2 && IsHalvorEDx()));
    }
    // In each case GroupType is set before LoadGroup, since LoadGroup sets the mode list from it
    // and would otherwise put the user's choice back to the old mode.
    switch (mode) {
    case 0:
        g.GroupType = kGroupFileOnly;
        LoadGroup();
        // A file-only configuration has to record, so the box is checked and locked. This follows
        // the load, which would otherwise restore a stored "off".
        checkRecord_->SetChecked(true);
        checkRecord_->SetEnabled(false);
        if (fromUser)
            checkGlonass_->SetChecked(true);
        UpdateFilePage();
        break;
    case 1:
        g.GroupType = kGroupRtkBase;
        LoadGroup();
        // Cleared after the load, so choosing the base mode turns recording off whatever the group
        // has stored.
        checkRecord_->SetChecked(false);
        checkRecord_->SetEnabled(true);
        // The base switch is locked on in this mode. Its click handler is called directly so that
        // the page follows even if the box was already checked.
        rtkBase_.configure->SetEnabled(false);
        rtkBase_.configure->SetChecked(true);
        CheckBoxBaseConfigureClick();
        break;
    case 2:
        // Unlike in the base case, the load comes afterwards, so the stored File.Enabled decides
        // whether the box ends up checked.
        checkRecord_->SetChecked(false);
        checkRecord_->SetEnabled(true);
        g.GroupType = kGroupRtkRover;
        LoadGroup();
        break;
    default:
        break;
    }
    InactivePanelsToFront();
    UpdateLogCount();
}

// Loads every page whatever the mode, hidden ones included, because OK runs the saves of hidden
// pages as well and these need the group's values in their controls.
void TFormEditConfiguration::LoadGroup()
{
    const ISGroup& g = *edited_;
    editName_->SetText(GroupName(g));
    editDescription_->SetText(GroupDescription(g));
    SelectText(*comboElevMask_, std::to_string(g.ElevationMask));
    comboBoxMode_->SetItemIndex(g.GroupType);
    LoadFilePage();
    LoadCom1Page();
    LoadCom2Page();
    LoadRadioPage();
    LoadBluetoothPage();
    LoadBasePage();
    LoadRoverCom1Page();
    LoadRoverCom2Page();
    LoadRoverAuxPage();
    LoadRoverXCom2Page();
    LoadRoverXCom3Page();
}

// Shows the File record. Loading_ stays set for the whole call, and the log list is filled before
// the switches are set, with UpdateFilePage last to bring the enabling and the list into line.
void TFormEditConfiguration::LoadFilePage()
{
    const FileLog& file = edited_->File;
    loading_ = true;
    checkPoint_->SetChecked(file.PtOnStartup);
    editPointName_->SetText(Ui(file.PtName));
    labelAntennaModel_->SetCaption(Ui(file.AntModel));
    editAntennaHeight_->SetText(FormatWithDot("%.15g", file.AntHgt));
    editAntennaSN_->SetText(Ui(file.AntSN));
    SelectByValue(*comboRate_, file.DataRate);
    SelectText(*comboMinSat_, std::to_string(file.MinSat));
    // Stored logs (a download's among them) are shown and kept until the
    // user changes what the default set is built from.
    keepStoredLogs_ = !file.Logs.empty();
    // The default set takes GLONASS from the record, because the check box does not show the
    // stored value yet.
    if (keepStoredLogs_)
        FillLogListView(file.Logs, *listFileLogs_, fileLogs_);
    else
        BuildFileLogList(file.Glonass);
    // With recording off the GLONASS box keeps its earlier state; SaveFilePage stores Glonass as
    // false in that case, so the record has no choice to show.
    checkRecord_->SetChecked(file.Enabled);
    if (checkRecord_->Checked()) {
        checkGlonass_->SetEnabled(true);
        checkGlonass_->SetChecked(file.Glonass);
    }
    UpdateFilePage();
    loading_ = false;
}

// Derives the enabled states and the log list from the switches. With recording off the list and
// fileLogs_ are emptied, so OK stores no file logs. With it on, stored logs are left alone while
// keepStoredLogs_ is set, and otherwise the default set is rebuilt.
void TFormEditConfiguration::UpdateFilePage()
{
    const bool recording = checkRecord_->Checked();
    labelMinSat_->SetEnabled(recording);
    labelRate_->SetEnabled(recording);
    checkGlonass_->SetEnabled(recording);
    radioStandard_->SetEnabled(recording);
    radioCustom_->SetEnabled(false);
    comboMinSat_->SetEnabled(recording);
    comboRate_->SetEnabled(recording);
    listFileLogs_->SetEnabled(recording);
    if (!recording)
        ClearLogListView(*listFileLogs_, fileLogs_);
    else if (!keepStoredLogs_)
        BuildFileLogList(checkGlonass_->Checked());
    checkPoint_->SetEnabled(recording);
    labelPointName_->SetEnabled(recording && checkPoint_->Checked());
    editPointName_->SetEnabled(recording && checkPoint_->Checked());
    editAntennaHeight_->SetEnabled(recording);
    editAntennaSN_->SetEnabled(recording);
    UpdateLogCount();
}

// Replaces the list with the default file set for the selected rate, for example 0.5 for the item
// "0.5". An empty rate text counts as 0.
void TFormEditConfiguration::BuildFileLogList(bool glonassData)
{
    const std::string rateText = comboRate_->Text();
    const double rate = rateText.empty() ? 0 : TextToNumber(rateText);
    LogList logs;
    AppendFormatLogs(logs, kFileSet, rate, kLogFile, false, false, glonassData);
    FillLogListView(logs, *listFileLogs_, fileLogs_);
}

// Fills `view` and `shown` in the same order, so row i stands for shown[i]. `logs` must not be the
// same vector as `shown`, which is emptied before `logs` is read.
void TFormEditConfiguration::FillLogListView(const std::vector<Log>& logs, vcl::TListView& view,
                                             std::vector<Log>& shown)
{
    ClearLogListView(view, shown);
    for (const Log& log : logs) {
        view.Add(LogMessageName(log), {LogTriggerText(log), LogDescription(log.Message)});
    }
    shown = logs;
    UpdateLogCount();
}

void TFormEditConfiguration::ClearLogListView(vcl::TListView& view, std::vector<Log>& shown)
{
    view.Clear();
    shown.clear();
    UpdateLogCount();
}

// Counts from the controls, not from edited_, so unsaved choices are included. File logs count in
// every mode while recording is on. A Bluetooth page that serves both ports counts twice: 5 file
// logs and 3 Bluetooth logs give 5 + 3 * 2 = 11.
int TFormEditConfiguration::CountLogs() const
{
    int count = checkRecord_->Checked() ? listFileLogs_->Count() : 0;
    const int mode = ListIndexOfText(*comboBoxMode_);
    if (mode == kGroupRtkBase) {
        for (size_t i = 0; i < basePages_.size(); ++i) {
            const BaseOutputPage& p = basePages_[i];
            // Pages still being built have no list yet.
            if (p.logs && p.output->Checked())
                count += p.logs->Count() * (i == 3 && BluetoothPortChoice() == 2 ? 2 : 1);
        }
    }
    if (mode == kGroupRtkRover) {
        for (const RoverPortPage& p : roverPages_)
            if (p.logs && ListIndexOfText(*p.use) == kRoverLogOutput)
                count += p.logs->Count();
    }
    return count;
}

// The 20 is fixed text here and in the OK message, while the check itself uses kMaxLogs, so all
// three have to change together.
void TFormEditConfiguration::UpdateLogCount()
{
    labelLogCount_->SetCaption(std::to_string(CountLogs()) + "/20");
}

void TFormEditConfiguration::EditConfigurationNameChange() { DropBlankBeforeCaret(*editName_); }

// Finds the field by the address of `sender` and limits it. Heights have a fixed range; the parts
// of an angle depend on each other.
void TFormEditConfiguration::EditNumericTextChange(vcl::TEdit& sender)
{
    const RtkBasePage& b = rtkBase_;
    if (&sender == editAntennaHeight_ || &sender == b.ellHeight) {
        const LimitedField field = &sender == b.ellHeight ? LimitedField::EllHeight : LimitedField::AntennaHeight;
        LimitNumericField(sender, field, false, -1000, 20000000);
        return;
    }
    // A position field's maximum follows from the whole angle its three
    // edits show: within 90 (360) degrees, nothing past it.
    struct Angle {
        vcl::TEdit *degrees, *minutes, *seconds;
        double limit;
        LimitedField fields[3];
    };
    const Angle angles[] = {
        {b.latDegrees, b.latMinutes, b.latSeconds, 90,
         {LimitedField::LatDegrees, LimitedField::LatMinutes, LimitedField::LatSeconds}},
        {b.lonDegrees, b.lonMinutes, b.lonSeconds, 360,
         {LimitedField::LonDegrees, LimitedField::LonMinutes, LimitedField::LonSeconds}},
    };
    for (const Angle& a : angles) {
        // With 30 minutes already entered, typing 90 latitude degrees makes 90.5, which is past
        // 90, so the degrees are limited to 89. Had the minutes been typed last, their maximum
        // would be 0. Exactly 90 with zero minutes and seconds is accepted.
        const bool beyond = DmsTextToDegrees(a.degrees->Text(), a.minutes->Text(), a.seconds->Text()) > a.limit;
        if (&sender == a.degrees)
            LimitNumericField(sender, a.fields[0], true, 0, beyond ? a.limit - 1 : a.limit);
        else if (&sender == a.minutes)
            LimitNumericField(sender, a.fields[1], true, 0, beyond ? 0 : 59);
        else if (&sender == a.seconds)
            LimitNumericField(sender, a.fields[2], false, 0, beyond ? 0 : 59.99999);
    }
}

// The result is false in every case, so a check can show the message and fail in one statement.
// ButtonOKClick returns nothing and casts it away.
bool TFormEditConfiguration::Refuse(const std::string& text)
{
    vcl::ShowMessageDlg(this, text, vcl::TMsgDlgType::Warning, "Error");
    return false;
}

// The checks come before this method writes to edited_, and a refusal returns without setting a
// modal result, so the user can correct the entry and press OK again.
void TFormEditConfiguration::ButtonOKClick()
{
    const int mode = ListIndexOfText(*comboBoxMode_);
    if (checkRecord_->Checked() && checkPoint_->Checked() && editPointName_->Text().empty())
        return (void)Refuse("You have selected 'Create Point ID' in the file tab, but have not specified a Point ID.");
    if (CountLogs() > kMaxLogs)
        return (void)Refuse("Unable to save. You have exceeded the maximum log count of 20.");
    int inbound = 0;
    // COM1, COM2, XCOM2 and XCOM3 (the radio port is not counted).
    for (size_t i : {0u, 1u, 3u, 4u})
        inbound += ListIndexOfText(*roverPages_[i].use) == kRoverInbound ? 1 : 0;
    // Four ports are counted, so three inbound ones still pass and a fourth is refused. On a
    // HalvorE DX the third is already refused. The count matters just for a rover.
    if (mode == kGroupRtkRover && inbound > (IsHalvorEDx() ? 2 : 3))
        return (void)Refuse("Setting 'Inbound RTK corrections' on all available ports will prevent further "
                            "communication with the receiver.\r\nPlease deselect 'Inbound RTK corrections' on one "
                            "or more ports before proceeding.");
    // An empty reason means that the name is accepted.
    if (const std::string why = NameRefusal(editName_->Text(), otherNames_); !why.empty()) {
        Refuse(why);
        editName_->SetFocus();
        return;
    }
    if (RefuseShortRtcaId())
        return;
    ISGroup& g = *edited_;
    // All port logs are emptied before the saves, so a port that is not saved below, such as the
    // Bluetooth port left unselected, does not keep its old logs. The file logs survive in
    // fileLogs_.
    g.File.Logs.clear();
    for (size_t i = 0; i < kPortCount; ++i) {
        g.CorrectionPorts[i].Logs.clear();
        g.RoverPorts[i].Logs.clear();
    }
    // The switches are changed in the controls, so this has to stay ahead of the page saves.
    if (mode == kGroupFileOnly || mode == kGroupRtkRover) {
        // A file-only or rover configuration sends no corrections and is no base.
        for (BaseOutputPage& p : basePages_)
            p.output->SetChecked(false);
        rtkBase_.configure->SetChecked(false);
    }
    ReadIntegerText(comboElevMask_->Text(), g.ElevationMask);
    g.GroupType = static_cast<uint8_t>(mode);
    SetGroupName(g, editName_->Text());
    g.SetDescription(Wide(editDescription_->Text()).c_str());
    SaveFilePage();
    SaveCom1Page();
    SaveCom2Page();
    SaveRadioPage();
    // One Bluetooth page serves two port records: choice 0 saves XCOM2, 1 saves XCOM3 and 2 saves
    // both.
    const int bluetooth = BluetoothPortChoice();
    if (bluetooth != 1)
        SaveXCom2Output();
    if (bluetooth != 0)
        SaveXCom3Output();
    SaveBasePage();
    SaveRoverCom1Page();
    SaveRoverCom2Page();
    SaveRoverAuxPage();
    SaveRoverXCom2Page();
    SaveRoverXCom3Page();
    // The caller's group is assigned as a whole once every page is saved, so it does not hold a
    // half-saved state.
    group_ = g;
    SetModalResult(vcl::mrOk);
}

// Writes the File page into the working copy. GLONASS is stored as true only together with
// recording, whatever its disabled box shows.
void TFormEditConfiguration::SaveFilePage()
{
    FileLog& file = edited_->File;
    file.Enabled = checkRecord_->Checked();
    file.Glonass = file.Enabled && checkGlonass_->Checked();
    file.PtOnStartup = checkPoint_->Checked();
    file.PtName = Wide(editPointName_->Text());
    file.AntModel = Wide(labelAntennaModel_->Caption()).substr(0, kAntennaModelChars);
    file.AntSN = Wide(editAntennaSN_->Text());
    double height = 0;
    // Text that cannot be read as a number is stored as a height of 0.
    file.AntHgt = ReadRealText(editAntennaHeight_->Text(), height) ? height : 0;
    file.DataRate = TextToNumber(comboRate_->Text());
    ReadIntegerText(comboMinSat_->Text(), file.MinSat);
    // These are the logs as listed: the group's own if they were kept, the default set if it was
    // rebuilt, or none with recording off.
    file.Logs = fileLogs_;
}

}  // namespace halvork
