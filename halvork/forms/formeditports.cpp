// The editor's port pages: their controls, loading from the group, the
// rules of which control enables which, the default log sets they show and
// writing them back at OK.

#include <type_traits>

#include "halvork/core/catalogue.h"
#include "halvork/forms/comportsettingform.h"
#include "halvork/forms/formeditconfiguration.h"
#include "halvork/forms/groupaccess.h"
#include "halvork/forms/numberfields.h"

namespace halvork {

namespace {

// The rates are kept as texts because they go straight into the lists; TextToNumber turns the
// chosen or typed text into a number when logs are built or a page is saved.
constexpr const char* kBaseRates[] = {"1.0", "2.0", "5.0", "10.0", "30.0", "60.0"};
constexpr const char* kRoverRates[] = {"0.1", "0.2", "0.5", "1.0", "2.0", "5.0", "10.0", "30.0", "60.0"};
// The order must match kRoverInbound, kRoverLogOutput and kRoverNotUsed: the position in this list
// is compared with them and is also stored as RoverPortUsage.
constexpr const char* kRoverUses[] = {"Inbound RTK corrections", "Output of data logs", "<not used>"};
// LoadBluetoothPage and BluetoothPortChoice rely on this order: 0 is XCOM2, 1 is XCOM3 and 2 is
// both.
constexpr const char* kBluetoothPorts[] = {"XCOM2", "XCOM3", "XCOM2 and XCOM3"};
constexpr const char* kInactive = "The receiver must be configured as an RTK base to send RTK corrections.";
// The area of a page under the tabs, in the form's pixels.
constexpr int kPageX = 12, kPageY = 174, kPageW = 478, kPageH = 302;

// Replaces the items of a list. The decay strips the reference and const from the loop variable's
// type, so that UTF-16 catalogue names are recognised and converted for display, while plain texts
// go in unchanged.
template <class Items>
void SetItems(vcl::TComboBox& list, const Items& items)
{
    list.ClearItems();
    for (const auto& item : items) {
        if constexpr (std::is_same_v<std::decay_t<decltype(item)>, const char16_t*>)
            list.AddItem(Ui(WideString(item)));
        else
            list.AddItem(item);
    }
}

// Goes by the text in the box and not by the list position, because the position counts only
// within the items the box holds at the moment, and a rover page changes those with its use.
int SetOfFormatList(const vcl::TComboBox& format) { return CorrectionFormatIndex(Wide(format.Text())); }

void Show(vcl::TTabSheet& sheet, std::initializer_list<owl::TWindow*> controls, bool show)
{
    for (owl::TWindow* c : controls)
        sheet.ShowControl(c, show);
}

void SetMark(vcl::TCheckBox& box, bool checked)
{
    box.SetCheck(checked ? vcl::TCheckBox::BF_CHECKED : vcl::TCheckBox::BF_UNCHECKED);
}

}  // namespace

// Builds one of two shapes. With a settings copy the page gets the check box, label and Edit
// button; without one it gets only the note. The rest of the editor tells the two apart by testing
// comm.box, so that pointer must be null on a page with a note.
void TFormEditConfiguration::BuildCommSettings(CommSettingControls& comm, vcl::TTabSheet* sheet, const char* port,
                                               ComPortSettings* copy, const char* note,
                                               const std::function<void()>& onClick)
{
    sheet->Add(new vcl::TGroupBox(this, nextId_++, "Comm settings", 22, 408, 462, 64));
    if (copy) {
        comm.copy = copy;
        comm.portName = port;
        comm.box = new vcl::TCheckBox(this, nextId_++, std::string("Configure ") + port + " port settings", 32, 432,
                                      220, 22);
        comm.label = new vcl::TLabel(this, nextId_++, "9600 N 8 1 ON OFF", 258, 435, 130, 18);
        comm.edit = new vcl::TButton(this, nextId_++, "Edit", 394, 428, 80, 30);
        comm.box->OnClick = onClick;
        // The handler keeps a reference to comm, so the page that holds it must stay at its
        // address for as long as the button can be clicked.
        comm.edit->OnClick = [this, &comm] { ButtonComSettingEditClick(comm); };
        for (owl::TWindow* c : std::initializer_list<owl::TWindow*>{comm.box, comm.label, comm.edit})
            sheet->Add(c);
    } else {
        comm.note = new vcl::TLabel(this, nextId_++, note, 32, 430, 440, 36, true);
        sheet->Add(comm.note);
    }
}

// Builds the base pages first and then the rover pages. Control ids are drawn from nextId_ as the
// controls are made, so adding or moving a control shifts the ids of those after it. Lists are
// filled before their handlers are attached.
void TFormEditConfiguration::BuildPortPages()
{
    struct BaseDesign {
        const char* tab;
        const char* output;
        const char* port;
        const char* note;
        int8_t code;
    };
    // Row i describes basePages_[i], so there must be a row for each page. The first three pages
    // use the correction record of the same number; the Bluetooth page serves records 3 and 4. The
    // two rows without a port name are those that get a note in place of port settings.
    const BaseDesign base[] = {
        {"COM1", "Send RTK corrections to COM1", "COM1", "", kLogCom1},
        {"COM2", "Send RTK corrections to COM2", "COM2", "", kLogCom2},
        {"Internal Radio", "Send RTK corrections to the internal radio port", nullptr,
         "Communication parameters for internal radios are configured automatically.", kLogAux},
        {"Bluetooth", "Send RTK corrections to the internal Bluetooth port(s):", nullptr,
         "Communication parameters for internal Bluetooth are configured automatically.", kLogXCom2},
    };
    for (size_t i = 0; i < basePages_.size(); ++i) {
        BaseOutputPage& p = basePages_[i];
        // Handlers that need the page number capture this copy by value, since the loop variable
        // is gone by the time they run.
        const int page = static_cast<int>(i);
        p.portCode = base[i].code;
        p.sheet = pageControl_->AddSheet(base[i].tab);
        const bool bluetooth = i == 3;
        p.output = new vcl::TCheckBox(this, nextId_++, base[i].output, 22, 178, bluetooth ? 366 : 440, 22);
        p.sheet->Add(p.output);
        if (bluetooth) {
            p.bluetoothPorts = new vcl::TComboBox(this, nextId_++, 390, 174, 94, 30, true);
            SetItems(*p.bluetoothPorts, kBluetoothPorts);
            p.bluetoothPorts->OnChange = [this] { UpdateLogCount(); };
            p.sheet->Add(p.bluetoothPorts);
        }
        auto* group = new vcl::TGroupBox(this, nextId_++, "RTK corrections", 22, 206, 462, 196);
        p.formatLabel = new vcl::TLabel(this, nextId_++, "Format:", 32, 232, 60, 18);
        p.format = new vcl::TComboBox(this, nextId_++, 96, 226, 120, 30, false);
        p.rateLabel = new vcl::TLabel(this, nextId_++, "Data rate (s):", 250, 232, 100, 18);
        p.rate = new vcl::TComboBox(this, nextId_++, 354, 226, 90, 30, false);
        p.dgps = new vcl::TCheckBox(this, nextId_++, "Include DGPS corrections", 32, 262, 200, 22);
        p.glonass = new vcl::TCheckBox(this, nextId_++, "Include GLONASS corrections", 250, 262, 224, 22);
        p.logs = new vcl::TListView(this, nextId_++, 32, 290, 442, 104,
                                    {{"Name", 75}, {"Trigger", 100}, {"Description", 250}});
        SetItems(*p.format, kTransmitFormats);
        SetItems(*p.rate, kBaseRates);
        for (owl::TWindow* c : std::initializer_list<owl::TWindow*>{group, p.formatLabel, p.format, p.rateLabel,
                                                                     p.rate, p.dgps, p.glonass, p.logs})
            p.sheet->Add(c);
        p.format->OnChange = [this, page] { ComboBoxTxFormatChange(page); };
        // Capturing p by reference is valid after the loop because p names the element of
        // basePages_ itself and not a local object.
        p.rate->OnChange = [this, &p] { BuildPortLogList(*p.logs); };
        p.dgps->OnClick = [this, &p] { BuildPortLogList(*p.logs); };
        p.glonass->OnClick = [this, &p] { BuildPortLogList(*p.logs); };
        p.output->OnClick = [this, page] { UpdateOutputPage(page); };
        // Only the first two pages, COM1 and COM2, have settings to edit; the others pass a null
        // copy and so get the note.
        BuildCommSettings(p.comm, p.sheet, base[i].port, i < 2 ? &baseSettings_[i] : nullptr, base[i].note,
                          [this, page] { UpdateOutputPage(page); });
        // Last on the sheet, so that it comes over the page's other controls.
        p.inactive = new vcl::TPanel(this, nextId_++, kInactive, kPageX, kPageY, kPageW, kPageH);
        p.sheet->Add(p.inactive);
        // Hidden until UpdateInactivePanels decides from the RTK base check box whether the page
        // is to be covered.
        p.sheet->ShowControl(p.inactive, false);
    }

    // The tabs and port codes are read with the same index, so both lists must keep the same
    // order. Here XCOM2 and XCOM3 have a page each, where the base side shares one.
    const char* roverTabs[] = {"COM1", "COM2", "Internal Radio", "Bluetooth XCOM2", "Bluetooth XCOM3"};
    const int8_t roverCodes[] = {kLogCom1, kLogCom2, kLogAux, kLogXCom2, kLogXCom3};
    for (size_t i = 0; i < roverPages_.size(); ++i) {
        RoverPortPage& p = roverPages_[i];
        const int page = static_cast<int>(i);
        p.portCode = roverCodes[i];
        p.sheet = pageControl_->AddSheet(roverTabs[i]);
        auto* useLabel = new vcl::TLabel(this, nextId_++, "Use this port for:", 22, 182, 120, 18);
        p.use = new vcl::TComboBox(this, nextId_++, 146, 176, 240, 30, false);
        SetItems(*p.use, kRoverUses);
        p.group = new vcl::TGroupBox(this, nextId_++, "Not used", 22, 212, 462, 190);
        p.formatLabel = new vcl::TLabel(this, nextId_++, "Format:", 32, 238, 60, 18);
        p.format = new vcl::TComboBox(this, nextId_++, 96, 232, 150, 30, false);
        p.rateLabel = new vcl::TLabel(this, nextId_++, "Data rate (s):", 264, 238, 100, 18);
        p.rate = new vcl::TComboBox(this, nextId_++, 368, 232, 90, 30, false);
        p.logs = new vcl::TListView(this, nextId_++, 32, 270, 442, 124,
                                    {{"Name", 75}, {"Trigger", 100}, {"Description", 250}});
        SetItems(*p.rate, kRoverRates);
        for (owl::TWindow* c : std::initializer_list<owl::TWindow*>{useLabel, p.use, p.group, p.formatLabel, p.format,
                                                                     p.rateLabel, p.rate, p.logs})
            p.sheet->Add(c);
        p.use->OnChange = [this, page] { RoverUsePortComboBoxChange(page); };
        p.format->OnChange = [this, &p] { BuildPortLogList(*p.logs); };
        p.rate->OnChange = [this, &p] { BuildPortLogList(*p.logs); };
        // Only pages without port settings show this text; for pages 0 and 1 it is passed but not
        // used.
        const char* note = i == 2 ? "Communication parameters for internal radio are configured automatically."
                                  : "Communication parameters for internal Bluetooth are configured automatically.";
        BuildCommSettings(p.comm, p.sheet, roverTabs[i], i < 2 ? &roverSettings_[i] : nullptr, note,
                          [this, page] { UpdateRoverSettings(page); });
    }
}

// --- base output pages ---

void TFormEditConfiguration::LoadOutputControls(int page, const ComPortCorrections& record)
{
    BaseOutputPage& p = BasePage(page);
    SelectByValue(*p.rate, record.TraDataRate);
    // A stored format that the list does not hold falls back to the first item, so the box is not
    // left without a choice.
    const int format = p.format->FindExactString(Ui(record.TraFormat));
    p.format->SetItemIndex(format >= 0 ? format : 0);
    FillLogListView(record.Logs, *p.logs, p.shown);
    SetMark(*p.dgps, record.TraDGPS);
    SetMark(*p.glonass, record.TraGLOCorr);
    if (p.comm.box) {
        SetMark(*p.comm.box, record.CustomSetting);
        // The caption is made from the editor's working copy and not from the record, so the copy
        // must be filled before the page is loaded.
        p.comm.label->SetCaption(ComPortSettingsText(*p.comm.copy));
    }
    // Any value but 0 counts as output switched on; SaveOutputPage writes 2 for it.
    SetMark(*p.output, record.CorrType != 0);
    // Must come last, as it reads the marks and lists set above. With output on it rebuilds the
    // log list from format, rate and options; with output off it clears the list.
    UpdateOutputPage(page);
}

void TFormEditConfiguration::LoadOutputPage(int page)
{
    LoadOutputControls(page, edited_->CorrectionPorts.at(static_cast<size_t>(page)));
}

void TFormEditConfiguration::LoadBluetoothPage()
{
    // One page stands for two records, and which of them hold logs decides the choice. Logs only
    // in record 3 give 0, logs only in record 4 give 1, and logs in both or in neither give 2. The
    // controls are loaded from record 4 for choice 1 and otherwise from record 3.
    const bool xcom2 = !edited_->CorrectionPorts[3].Logs.empty();
    const bool xcom3 = !edited_->CorrectionPorts[4].Logs.empty();
    const int choice = xcom2 && !xcom3 ? 0 : (xcom3 && !xcom2 ? 1 : 2);
    BasePage(3).bluetoothPorts->SetItemIndex(choice);
    LoadOutputControls(3, edited_->CorrectionPorts[choice == 1 ? 4 : 3]);
}

// Brings the whole page in line with its output check box. It serves as the click handler of that
// box and of the port settings box, and as the last step of loading.
void TFormEditConfiguration::UpdateOutputPage(int page)
{
    BaseOutputPage& p = BasePage(page);
    const bool output = p.output->Checked();
    for (auto* c : {p.formatLabel, p.rateLabel})
        c->SetEnabled(output);
    p.format->SetEnabled(output);
    p.rate->SetEnabled(output);
    p.logs->SetEnabled(output);
    if (!output) {
        // The check marks stay for when the output is switched on again.
        p.dgps->SetEnabled(false);
        p.glonass->SetEnabled(false);
        ClearLogListView(*p.logs, p.shown);
    } else {
        // The option boxes must be enabled or disabled before the list is built, because
        // BuildPortLogList counts a mark only while its box is enabled.
        const int set = SetOfFormatList(*p.format);
        p.dgps->SetEnabled(FormatHasDgpsOption(set));
        p.glonass->SetEnabled(FormatHasGlonassOption(set));
        BuildPortLogList(*p.logs);
    }
    if (p.comm.box) {
        p.comm.box->SetEnabled(output);
        // Editing needs both marks: output switched on and the page's own port settings chosen.
        p.comm.label->SetEnabled(output && p.comm.box->Checked());
        p.comm.edit->SetEnabled(output && p.comm.box->Checked());
    } else {
        p.comm.note->SetEnabled(output);
    }
    if (p.bluetoothPorts)
        p.bluetoothPorts->SetEnabled(output);
    UpdateLogCount();
}

void TFormEditConfiguration::ComboBoxTxFormatChange(int page)
{
    BaseOutputPage& p = BasePage(page);
    BuildPortLogList(*p.logs);
    const int set = SetOfFormatList(*p.format);
    const bool dgps = FormatHasDgpsOption(set);
    const bool glonass = FormatHasGlonassOption(set);
    p.dgps->SetEnabled(dgps && p.output->Checked());
    // The two options are treated differently on a change of format. A DGPS mark is only ever
    // removed here, when the new format lacks the option, whereas the GLONASS mark is set or
    // removed to follow the format, whatever the user had chosen before.
    if (!dgps)
        p.dgps->SetChecked(false);
    p.glonass->SetEnabled(glonass && p.output->Checked());
    p.glonass->SetChecked(glonass);
}

// Page and record are separate arguments because the Bluetooth page can be written to record 3 or
// record 4, each with its own port code.
void TFormEditConfiguration::SaveOutputPage(int page, int record, int8_t portCode)
{
    BaseOutputPage& p = BasePage(page);
    ComPortCorrections& r = edited_->CorrectionPorts.at(static_cast<size_t>(record));
    // With output off only CorrType changes; format, rate, logs and settings in the record keep
    // their earlier values.
    if (!p.output->Checked()) {
        r.CorrType = 0;
        return;
    }
    // In these records CorrType is 2 for a port that sends, 1 for a rover port that receives
    // corrections and 0 for a port not in use.
    r.CorrType = 2;
    r.TraFormat = Wide(p.format->Text());
    r.TraDataRate = TextToNumber(p.rate->Text());
    r.TraDGPS = p.dgps->Checked();
    r.TraGLOCorr = p.glonass->Checked();
    if (p.comm.box) {
        // The working copy reaches the record only when the box is marked; otherwise the settings
        // already stored there remain.
        r.CustomSetting = p.comm.box->Checked();
        if (r.CustomSetting)
            r.Settings = *p.comm.copy;
    }
    // The shown logs carry the page's port code, which for Bluetooth is kLogXCom2. Stamping each
    // stored log with the caller's code lets the same list serve XCOM3 as well.
    r.Logs = p.shown;
    for (Log& log : r.Logs)
        log.Port = portCode;
}

// The position of the Bluetooth choice; a typed text of no item counts as both ports.
int TFormEditConfiguration::BluetoothPortChoice() const
{
    const int choice = ListIndexOfText(*basePages_[3].bluetoothPorts);
    return choice == 0 || choice == 1 ? choice : 2;
}

// Covers the base output pages with their notice while the receiver is not configured as an RTK
// base. A shown panel must also be raised, or the controls beneath could lie over it.
void TFormEditConfiguration::UpdateInactivePanels()
{
    const bool inactive = !rtkBase_.configure->Checked();
    for (BaseOutputPage& p : basePages_) {
        p.sheet->ShowControl(p.inactive, inactive);
        if (p.inactive->Visible())
            p.inactive->BringToFront();
    }
}

// Restores only the stacking order; which panels are shown is left as UpdateInactivePanels set it.
void TFormEditConfiguration::InactivePanelsToFront()
{
    for (BaseOutputPage& p : basePages_)
        if (p.inactive->Visible())
            p.inactive->BringToFront();
}

// --- rover pages ---

void TFormEditConfiguration::LoadRoverPage(int page)
{
    RoverPortPage& p = RoverPage(page);
    const ComPortRoverSettings& r = edited_->RoverPorts.at(static_cast<size_t>(page));
    p.use->SetItemIndex(r.RoverPortUsage);
    // Has to run before the rate and format are set: it fills the format list that belongs to this
    // use and resets both boxes to their first items, which would otherwise overwrite the stored
    // choice.
    RoverUsePortComboBoxChange(page);
    SelectByValue(*p.rate, r.TraDataRate);
    p.format->SetItemIndex(r.RoverLogType);
    // A rover page shows its stored logs as they are.
    FillLogListView(r.Logs, *p.logs, p.shown);
    if (p.comm.box) {
        SetMark(*p.comm.box, r.CustomSetting);
        p.comm.label->SetCaption(ComPortSettingsText(*p.comm.copy));
        // The call made through RoverUsePortComboBoxChange came before the box had its stored
        // mark, so the label and button are brought up to date again.
        UpdateRoverSettings(page);
    }
}

// Reshapes the page for the chosen use: inbound corrections need only a format, log output needs
// everything, and an unused port shows neither. A text that matches no use leaves the controls as
// they were.
void TFormEditConfiguration::RoverUsePortComboBoxChange(int page)
{
    RoverPortPage& p = RoverPage(page);
    switch (ListIndexOfText(*p.use)) {
    case kRoverInbound:
        Show(*p.sheet, {p.logs, p.rateLabel, p.rate}, false);
        Show(*p.sheet, {p.formatLabel, p.format}, true);
        p.group->SetCaption("RTK corrections");
        // The same box lists station id formats here and NMEA sets for log output, so a stored
        // position has meaning only together with the use.
        SetItems(*p.format, kStationIdFormats);
        p.format->SetItemIndex(0);
        break;
    case kRoverLogOutput:
        // Rate and format are set first because BuildPortLogList reads both boxes. The first rate
        // is 0.1, so the default set starts at that interval.
        p.rate->SetItemIndex(0);
        SetItems(*p.format, kNmeaSets);
        p.format->SetItemIndex(0);
        Show(*p.sheet, {p.logs, p.rateLabel, p.rate, p.formatLabel, p.format}, true);
        p.group->SetCaption("Data logs");
        BuildPortLogList(*p.logs);
        break;
    case kRoverNotUsed:
        Show(*p.sheet, {p.logs, p.rateLabel, p.rate, p.formatLabel, p.format}, false);
        p.group->SetCaption("Not used");
        break;
    default:
        break;
    }
    UpdateRoverSettings(page);
    UpdateLogCount();
}

void TFormEditConfiguration::UpdateRoverSettings(int page)
{
    RoverPortPage& p = RoverPage(page);
    if (!p.comm.box)
        return;
    // Any text but the entry for an unused port counts as used.
    const bool used = ListIndexOfText(*p.use) != kRoverNotUsed;
    p.comm.box->SetEnabled(used);
    p.comm.label->SetEnabled(used && p.comm.box->Checked());
    p.comm.edit->SetEnabled(used && p.comm.box->Checked());
}

void TFormEditConfiguration::SaveRoverPage(int page)
{
    RoverPortPage& p = RoverPage(page);
    ComPortRoverSettings& r = edited_->RoverPorts.at(static_cast<size_t>(page));
    const int use = ListIndexOfText(*p.use);
    // Use and format are stored as list positions, so reordering either list would change the
    // meaning of records already saved.
    r.RoverPortUsage = use;
    r.RoverLogType = ListIndexOfText(*p.format);
    // An unused port keeps its other stored values; only the use, the format position and CorrType
    // are written.
    if (use == kRoverNotUsed) {
        r.CorrType = 0;
        return;
    }
    if (use == kRoverLogOutput) {
        // Each direction stores what it needs: sending takes the rate, receiving takes the name of
        // the format.
        r.CorrType = 2;
        r.TraDataRate = TextToNumber(p.rate->Text());
    } else {
        r.CorrType = 1;
        r.RecFormat = Wide(p.format->Text());
    }
    if (p.comm.box) {
        r.CustomSetting = p.comm.box->Checked();
        if (r.CustomSetting)
            r.Settings = *p.comm.copy;
    }
    // No port is stamped here, unlike on the base pages, since a rover page stands for a single
    // port and its lists are built with that port's code.
    r.Logs = p.shown;
}

// --- shared ---

void TFormEditConfiguration::BuildPortLogList(vcl::TListView& view)
{
    // The page is found by the address of its list view, so one method serves the handlers of both
    // kinds of page. A view that belongs to no page changes nothing.
    for (BaseOutputPage& p : basePages_) {
        if (p.logs != &view)
            continue;
        LogList logs;
        // A mark counts only while its box is enabled. If DGPS is still marked but the format has
        // no such option, the box is disabled and false is passed.
        AppendFormatLogs(logs, SetOfFormatList(*p.format), TextToNumber(p.rate->Text()), p.portCode,
                         p.dgps->Enabled() && p.dgps->Checked(), p.glonass->Enabled() && p.glonass->Checked(), true);
        FillLogListView(logs, view, p.shown);
        return;
    }
    for (RoverPortPage& p : roverPages_) {
        if (p.logs != &view)
            continue;
        LogList logs;
        // Rover pages have no option boxes, so both options are passed as false.
        AppendFormatLogs(logs, SetOfFormatList(*p.format), TextToNumber(p.rate->Text()), p.portCode, false, false, true);
        FillLogListView(logs, view, p.shown);
        return;
    }
}

void TFormEditConfiguration::ButtonComSettingEditClick(CommSettingControls& comm)
{
    // The dialog is given the working copy itself. What it changes there reaches the record only
    // when the page is saved with its port settings box marked.
    TComPortSettingForm settings(comm.copy, comm.portName);
    settings.SetCaption(comm.portName);
    // Any result but mrNone refreshes the label, so that it agrees with the copy however the
    // dialog was closed.
    if (settings.ShowModal() != vcl::mrNone)
        comm.label->SetCaption(ComPortSettingsText(*comm.copy));
}

}  // namespace halvork
