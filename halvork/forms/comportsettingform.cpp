/*
 * Offers the choices for one serial port in five lists, shows the caller's record in them and
 * writes the selections back on OK. The constructor builds the controls and their items,
 * FormCreate selects what the record holds, and OKButtonClick stores through the same pointer, so
 * the record must outlive the window. Speed, stop bits and data bits travel as the number in the
 * item's text, parity and flow control as the item's position. Cancel leaves the record as it was.
 */
#include "halvork/forms/comportsettingform.h"

#include <wx/window.h>

#include "halvork/forms/groupaccess.h"

namespace halvork {

namespace {

enum : int {
    IDC_LABELSPEED = 701,
    IDC_LABELPARITY,
    IDC_LABELFLOW,
    IDC_LABELSTOP,
    IDC_LABELDATA,
    IDC_SPEED,
    IDC_PARITY,
    IDC_FLOW,
    IDC_STOP,
    IDC_DATA,
    IDC_OK,
    IDC_CANCEL,
};

// The number is matched by its decimal text, so 19200 finds the item "19200" wherever it stands in
// the list.
void SelectNumber(vcl::TComboBox& list, int value) { list.SetItemIndex(list.FindExactString(std::to_string(value))); }

// An index outside the list selects nothing rather than a wrong item. Flow 2 in a list of two
// items gives -1, and StoreIndex then leaves the 2 in the record.
void SelectIndex(vcl::TComboBox& list, int index)
{
    list.SetItemIndex(index >= 0 && index < list.ItemCount() ? index : -1);
}

// The selection's number; the old value when nothing is selected.
template <class T>
void StoreNumber(vcl::TComboBox& list, T& field)
{
    // std::stoi throws on a text that does not begin with a number, so the items of a list stored
    // this way must stay numeric.
    if (const int i = list.ItemIndex(); i >= 0)
        field = static_cast<T>(std::stoi(list.Item(i)));
}

// The position itself is the stored value, so the order in which the constructor adds the items
// fixes the record's codes: "None" is 0, "Even" is 1 and "Odd" is 2.
template <class T>
void StoreIndex(vcl::TComboBox& list, T& field)
{
    if (const int i = list.ItemIndex(); i >= 0)
        field = static_cast<T>(i);
}

}  // namespace

TComPortSettingForm::TComPortSettingForm(ComPortSettings* settings, const std::string& portName)
    : vcl::TForm("Port Configuration", 444, 192),
      settings_(settings),
      cbSpeed_(new vcl::TComboBox(this, IDC_SPEED, 121, 8, 135, 30, false)),
      cbParity_(new vcl::TComboBox(this, IDC_PARITY, 121, 49, 135, 30, false)),
      cbFlowControl_(new vcl::TComboBox(this, IDC_FLOW, 121, 91, 135, 30, false)),
      cbStopBits_(new vcl::TComboBox(this, IDC_STOP, 359, 8, 64, 30, false)),
      cbDataBits_(new vcl::TComboBox(this, IDC_DATA, 359, 49, 64, 30, false)),
      okButton_(new vcl::TButton(this, IDC_OK, "OK", 103, 144, 96, 32)),
      cancelButton_(new vcl::TButton(this, IDC_CANCEL, "Cancel", 257, 144, 97, 32))
{
    new vcl::TLabel(this, IDC_LABELSPEED, "Baud rate:", 18, 15, 100, 18);
    new vcl::TLabel(this, IDC_LABELPARITY, "Parity:", 18, 57, 100, 18);
    new vcl::TLabel(this, IDC_LABELFLOW, "Flow control:", 18, 98, 100, 18);
    new vcl::TLabel(this, IDC_LABELSTOP, "Stop bits:", 280, 15, 76, 18);
    new vcl::TLabel(this, IDC_LABELDATA, "Data bits:", 280, 57, 76, 18);
    for (const char* item : {"9600", "19200", "38400"})
        cbSpeed_->AddItem(item);
    for (const char* item : {"None", "Even", "Odd"})
        cbParity_->AddItem(item);
    // "Hardware" comes last, so leaving it out does not shift the codes 0 and 1 of the items
    // before it.
    cbFlowControl_->AddItem("None");
    cbFlowControl_->AddItem("Xon/Xoff");
    // On a HalvorE DX only COM1 has hardware flow control.
    if (GetConfigurationModel() != 1 || portName == "COM1")
        cbFlowControl_->AddItem("Hardware");
    for (const char* item : {"1", "2"})
        cbStopBits_->AddItem(item);
    for (const char* item : {"7", "8"})
        cbDataBits_->AddItem(item);
    okButton_->OnClick = [this] { OKButtonClick(); };
    cancelButton_->OnClick = [this] { SetModalResult(vcl::mrCancel); };
}

void TComPortSettingForm::FormCreate()
{
    // Tab order: parity, flow control, stop bits, data bits, baud rate, OK, Cancel.
    wxWindow* order[] = {cbParity_->GetHandle(),   cbFlowControl_->GetHandle(), cbStopBits_->GetHandle(),
                         cbDataBits_->GetHandle(), cbSpeed_->GetHandle(),       okButton_->GetHandle(),
                         cancelButton_->GetHandle()};
    // Each control is put behind the one before it, so the loop starts at the second and parity
    // stays as the anchor.
    for (size_t i = 1; i < std::size(order); ++i)
        order[i]->MoveAfterInTabOrder(order[i - 1]);
    // The tab order needs no record but the selections below do, so a null pointer must leave
    // here.
    if (!settings_) {
        PostClose();
        return;
    }
    SelectNumber(*cbStopBits_, settings_->StopBits);
    SelectNumber(*cbDataBits_, settings_->DataBits);
    SelectNumber(*cbSpeed_, settings_->Speed);
    SelectIndex(*cbParity_, settings_->Parity);
    SelectIndex(*cbFlowControl_, settings_->Flow);
}

// A list without a selection keeps the record's value.
void TComPortSettingForm::OKButtonClick()
{
    StoreNumber(*cbStopBits_, settings_->StopBits);
    StoreNumber(*cbDataBits_, settings_->DataBits);
    StoreNumber(*cbSpeed_, settings_->Speed);
    StoreIndex(*cbParity_, settings_->Parity);
    StoreIndex(*cbFlowControl_, settings_->Flow);
    // The record is complete before the result is set, so a caller that sees mrOk reads the new
    // values.
    SetModalResult(vcl::mrOk);
}

}  // namespace halvork
