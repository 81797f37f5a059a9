/*
 * Lets the user pick a serial port or an infrared device and keeps the pick in fields for the
 * caller to read once ShowModal returns mrOk. FormCreate fills the port box, ComboPortChange
 * searches for devices when the infrared entry is picked, and ButtonOKClick turns the controls
 * into a port index, or -1 with a device name. The last two share the device list's enabled state:
 * a disabled list has nothing in it to choose.
 */
#include "zuvex/formcommsetup.h"

#include <cctype>

#include "platform/serial/portlist.h"
#include "zuvex/link.h"
#include "zuvex/settings.h"
#include "zuvex/strings.h"

namespace zuvex {

namespace {

enum : int { IDC_GROUP = 201, IDC_LABELPORT, IDC_COMBOPORT, IDC_DEVICES, IDC_MESSAGE, IDC_OK, IDC_CANCEL };
constexpr int kMaxComPorts = 10;
constexpr char kIrdaEntry[] = "IrDA";

bool Blank(const std::string& name)
{
    // An empty name counts as blank. The casts are needed because isspace and iscntrl are
    // undefined for negative char values.
    for (char c : name)
        if (!std::isspace(static_cast<unsigned char>(c)) && !std::iscntrl(static_cast<unsigned char>(c)))
            return false;
    return true;
}

}  // namespace

// The designer's places; the port box is wide enough for a port's device
// beside its number, the device names below it, and the message taller for
// the toolkit's combo boxes and font.
TFormCommSetup::TFormCommSetup()
    : vcl::TForm("", 324, 192),
      groupPCSettings_(new vcl::TGroupBox(this, IDC_GROUP, "", 4, 8, 313, 146)),
      labelPort_(new vcl::TLabel(this, IDC_LABELPORT, "", 17, 31, 32, 17)),
      comboPort_(new vcl::TComboBox(this, IDC_COMBOPORT, 51, 27, 246, 21, false)),
      listDeviceNames_(new vcl::TListBox(this, IDC_DEVICES, 51, 54, 246, 46)),
      labelMessage_(new vcl::TLabel(this, IDC_MESSAGE, "", 16, 104, 277, 46, true)),
      buttonOK_(new vcl::TButton(this, IDC_OK, "", 61, 165, 75, 25)),
      buttonCancel_(new vcl::TButton(this, IDC_CANCEL, "", 189, 165, 75, 25))
{
    listDeviceNames_->SetVisible(false);
    comboPort_->OnChange = [this] { ComboPortChange(); };
    buttonOK_->OnClick = [this] { ButtonOKClick(); };
    buttonCancel_->OnClick = [this] { ButtonCancelClick(); };
}

void TFormCommSetup::ApplyBrandTexts()
{
    SetCaption(Text(10062));
    labelMessage_->SetCaption(BrandText(brand_, 10020, 10024));
    labelPort_->SetCaption(Text(10023));
    buttonCancel_->SetCaption(Text(10036));
    buttonOK_->SetCaption(Text(10037));
    groupPCSettings_->SetCaption(Text(10012));
}

void TFormCommSetup::FormCreate()
{
    brand_ = ReadBrand();
    ApplyBrandTexts();
    int com1 = -1;
    // An entry's position depends on which ports were found, so that of port 1 is remembered: if
    // ports 3 and 1 are listed in that order, com1 is 1. Without port 1 nothing is selected here,
    // and OK refuses an empty box.
    for (const serial::PortEntry& port : serial::ListPorts())
        if (port.number <= kMaxComPorts) {
            comboPort_->AddItem(port.Label());
            if (port.number == 1)
                com1 = comboPort_->ItemCount() - 1;
        }
    if (IrdaDevicePresent()) {
        comboPort_->AddItem(kIrdaEntry);
        irdaEntry_ = comboPort_->ItemCount() - 1;
    }
    if (comboPort_->ItemCount() == 0) {
        comboPort_->SetEnabled(false);
        buttonOK_->SetEnabled(false);
        labelMessage_->SetCaption(Text(4000));
    } else if (com1 >= 0) {
        comboPort_->SetItemIndex(com1);
    }
}

void TFormCommSetup::ComboPortChange()
{
    // Without an infrared entry irdaEntry_ stays -1, which must not be taken for a match with an
    // empty selection.
    if (irdaEntry_ < 0 || comboPort_->ItemIndex() != irdaEntry_) {
        listDeviceNames_->SetVisible(false);
        return;
    }
    vcl::TBusyCursor busy;
    listDeviceNames_->ClearItems();
    listDeviceNames_->SetVisible(true);
    std::vector<std::string> names;
    int added = 0;
    if (ListIrdaDeviceNames(names) == kSOk)
        for (const std::string& name : names)
            if (!Blank(name)) {
                listDeviceNames_->AddItem(name);
                ++added;
            }
    // ButtonOKClick relies on the enabled state, so the placeholder line must go with a disabled
    // list and real names with an enabled one, even when the previous search ended the other way.
    if (added > 0) {
        listDeviceNames_->SetEnabled(true);
        listDeviceNames_->SetItemIndex(0);
    } else {
        listDeviceNames_->AddItem(Text(4002));
        listDeviceNames_->SetEnabled(false);
        listDeviceNames_->SetItemIndex(-1);
    }
}

void TFormCommSetup::Refuse()
{
    vcl::ShowMessageDlg(this, Text(4001), vcl::TMsgDlgType::Error);
    comboPort_->SetFocus();
}

void TFormCommSetup::ButtonOKClick()
{
    const std::string text = comboPort_->Text();
    if (text.empty())
        return Refuse();
    // Labels carry port numbers from 1, the result counts from 0: port 3 is stored as 2. Text
    // without a positive port number goes on to the device list.
    if (const int number = serial::PortNumberOfLabel(text); number > 0) {
        chosenPortIndex_ = number - 1;
        SetModalResult(vcl::mrOk);
        return;
    }
    chosenPortIndex_ = -1;
    // A disabled list holds only the "no devices" line.
    if (listDeviceNames_->ItemIndex() < 0 || !listDeviceNames_->Enabled())
        return Refuse();
    chosenDeviceName_ = listDeviceNames_->Item(listDeviceNames_->ItemIndex()).substr(0, kIrdaNameSize);
    SetModalResult(vcl::mrOk);
}

void TFormCommSetup::ButtonCancelClick() { SetModalResult(vcl::mrCancel); }

}  // namespace zuvex
