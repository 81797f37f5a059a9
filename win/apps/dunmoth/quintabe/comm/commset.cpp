/*
 * Shows the serial settings in a dialog and stores them when OK is pressed. The dialog works with
 * list positions, while the settings hold values; ReadCommChoices and WriteCommChoices convert
 * between the two and must stay inverse to each other. SetupWindow fills the lists and selects the
 * stored entries, and CmOk collects the selections and writes them. The order of the entries in
 * each list is therefore part of the stored format.
 */
#include "win/apps/dunmoth/quintabe/comm/commset.h"

#include <string>

#include "platform/ui/defs.h"
#include "platform/ui/messagebox.h"

using namespace owl;

namespace {

// Each list's identifier here must match the one given to its TComboBox in the VCommDialog
// constructor. The labels share -1 because no code refers to them.
TDialogRes Template() {
    using K = TControlKind;
    TDialogRes res;
    res.Caption = "Communication Setup";
    res.Cx = 262;
    res.Cy = 128;
    res.Controls = {
        {K::GroupBox, 3710, "PC", 6, 4, 104, 100},
        {K::Static, -1, "Port:", 12, 18, 32, 9},
        {K::ComboList, IDC_COMM_PCPORT, "", 44, 16, 60, 14},
        {K::Static, -1, "Speed:", 12, 36, 32, 9},
        {K::ComboList, IDC_COMM_SPEED, "", 44, 34, 60, 14},
        {K::GroupBox, 3720, "External Unit", 114, 4, 142, 100},
        {K::Static, -1, "Port:", 120, 18, 50, 9},
        {K::ComboList, IDC_COMM_EXTPORT, "", 172, 16, 78, 14},
        {K::Static, -1, "Parity:", 120, 34, 50, 9},
        {K::ComboList, IDC_COMM_PARITY, "", 172, 32, 78, 14},
        {K::Static, -1, "FlowControl:", 120, 50, 50, 9},
        {K::ComboList, IDC_COMM_FLOW, "", 172, 48, 78, 14},
        {K::Static, -1, "Stop Bits:", 120, 66, 50, 9},
        {K::ComboList, IDC_COMM_STOPBITS, "", 172, 64, 78, 14},
        {K::Static, -1, "Data Bits:", 120, 82, 50, 9},
        {K::ComboList, IDC_COMM_DATABITS, "", 172, 80, 78, 14},
        {K::DefButton, IDOK, "OK", 78, 110, 50, 14},
        {K::Button, IDCANCEL, "Cancel", 134, 110, 50, 14},
    };
    return res;
}

// Runs while the arguments for the TDialog base are evaluated, so the template is registered
// before the base constructor starts. The lookup keeps a second dialog from adding it again.
TModule* CommModule() {
    TModule& module = ProgramModule();
    if (!module.FindDialog(IDD_RECEIVER_COMM))
        module.AddDialog(IDD_RECEIVER_COMM, Template());
    return &module;
}

int SpeedIndex(int speed) {
    for (size_t i = 0; i < kReceiverSpeeds.size(); ++i)
        if (kReceiverSpeeds[i] == speed)
            return static_cast<int>(i);
    // Does not arise for a value from GetSpeed, which returns only the three rates in the table.
    return -1;
}

void Fill(TComboBox& combo, std::initializer_list<const char*> entries) {
    for (const char* e : entries)
        combo.AddString(e);
}

}  // namespace

// Most settings already are list positions: a stored PcPort of 0 is COM1 and 9 is COM10. Stop bits
// 1 and 2 become 0 and 1, and data bits 7 and 8 become 0 and 1.
VCommChoices ReadCommChoices(VUtilityApplicationHelper& s) {
    VCommChoices c;
    c.pcPort = s.GetPcPort();
    c.speed = SpeedIndex(s.GetSpeed());
    c.externalPort = s.GetExternalPort();
    c.parity = s.GetParity();
    c.flowControl = s.GetFlowControl();
    c.stopBits = s.GetStopBits() - 1;
    c.dataBits = s.GetDataBits() - 7;
    return c;
}

bool WriteCommChoices(VUtilityApplicationHelper& s, const VCommChoices& c) {
    bool ok = s.WritePcPort(c.pcPort);
    // With no speed selected the index is -1. The stored speed then stays as it is, and this does
    // not count as a failure.
    if (c.speed >= 0 && c.speed < static_cast<int>(kReceiverSpeeds.size()))
        ok = s.WriteSpeed(kReceiverSpeeds[static_cast<size_t>(c.speed)]) && ok;
    // The write stands before "&& ok" so that it runs even after an earlier one failed; the other
    // way round, the first failure would skip the rest.
    ok = s.WriteExternalPort(c.externalPort) && ok;
    ok = s.WriteParity(c.parity) && ok;
    ok = s.WriteFlowControl(c.flowControl) && ok;
    ok = s.WriteDataBits(c.dataBits + 7) && ok;
    ok = s.WriteStopBits(c.stopBits + 1) && ok;
    return ok;
}

// The settings are kept by reference, so they must outlive the dialog.
VCommDialog::VCommDialog(TWindow* parent, VUtilityApplicationHelper& settings)
    : TDialog(parent, IDD_RECEIVER_COMM, CommModule()), settings_(settings),
      pcPort_(new TComboBox(this, IDC_COMM_PCPORT)), speed_(new TComboBox(this, IDC_COMM_SPEED)),
      externalPort_(new TComboBox(this, IDC_COMM_EXTPORT)), parity_(new TComboBox(this, IDC_COMM_PARITY)),
      flowControl_(new TComboBox(this, IDC_COMM_FLOW)), stopBits_(new TComboBox(this, IDC_COMM_STOPBITS)),
      dataBits_(new TComboBox(this, IDC_COMM_DATABITS)) {}

void VCommDialog::SetupWindow() {
    TDialog::SetupWindow();
    // Ten entries match the 0 to 9 that GetPcPort can return; a shorter list would leave some
    // stored ports without an entry.
    for (int n = 1; n <= 10; ++n)
        pcPort_->AddString("COM" + std::to_string(n));
    for (int speed : kReceiverSpeeds)
        speed_->AddString(std::to_string(speed));
    Fill(*externalPort_, {"COM1", "COM2"});
    // The position is what gets stored, so Odd is 1 and Even is 2; inserting an entry before them
    // would change the meaning of existing files.
    Fill(*parity_, {"None", "Odd", "Even"});
    Fill(*flowControl_, {"None", "Hardware", "Xon/Xoff"});
    Fill(*stopBits_, {"1", "2"});
    Fill(*dataBits_, {"7", "8"});
    // Read and selected only now, because a position can be selected only once its entry is in the
    // list.
    const VCommChoices c = ReadCommChoices(settings_);
    pcPort_->SetSelIndex(c.pcPort);
    speed_->SetSelIndex(c.speed);
    externalPort_->SetSelIndex(c.externalPort);
    parity_->SetSelIndex(c.parity);
    flowControl_->SetSelIndex(c.flowControl);
    stopBits_->SetSelIndex(c.stopBits);
    dataBits_->SetSelIndex(c.dataBits);
}

void VCommDialog::CmOk() {
    VCommChoices c;
    c.pcPort = pcPort_->GetSelIndex();
    c.speed = speed_->GetSelIndex();
    c.externalPort = externalPort_->GetSelIndex();
    c.parity = parity_->GetSelIndex();
    c.flowControl = flowControl_->GetSelIndex();
    c.stopBits = stopBits_->GetSelIndex();
    c.dataBits = dataBits_->GetSelIndex();
    // On failure the dialog stays open with the selections intact, so the user can try again or
    // cancel. Values are stored one by one, so those that succeeded remain in the file.
    if (!WriteCommChoices(settings_, c)) {
        std::string ini;
        MessageBox(this, "The settings could not be saved in " + settings_.GetIniFileName(ini) +
                   ".\nCheck that the file can be written, or press Cancel.",
                   GetCaption(), MB_OK | MB_ICONWARNING);
        return;
    }
    CloseWindow(IDOK);
}
