/*
 * Asks one either-or question and keeps the answer in two flags for the caller to read after the
 * window closes. FormCreate preselects adding, OK copies the rebuild choice, and Cancel sets its
 * own flag.
 */
#include "halvork/forms/discoveryform.h"

namespace halvork {

namespace {
enum : int { IDC_GROUP = 301, IDC_REBUILD, IDC_ADDNEW, IDC_DISCOVERY_OK, IDC_DISCOVERY_CANCEL };
}  // namespace

// The option buttons lie in the group box's place on the form (the layer's
// controls are the form's children).
TDiscoveryForm::TDiscoveryForm()
    : vcl::TForm("Bluetooth Receiver Discovery", 353, 181),
      groupBox1_(new vcl::TGroupBox(this, IDC_GROUP, "Receiver list options", 38, 17, 281, 105)),
      radioButtonRebuild_(
          new vcl::TRadioButton(this, IDC_REBUILD, "Rebuild list with receivers found", 38 + 16, 17 + 32, 240, 20)),
      radioButtonAddNew_(
          new vcl::TRadioButton(this, IDC_ADDNEW, "Add new receivers to current list", 38 + 16, 17 + 63, 240, 20)),
      buttonOK_(new vcl::TButton(this, IDC_DISCOVERY_OK, "OK", 80, 134, 75, 25)),
      buttonCancel_(new vcl::TButton(this, IDC_DISCOVERY_CANCEL, "Cancel", 201, 134, 75, 25))
{
    buttonOK_->OnClick = [this] { ButtonOKClick(); };
    buttonCancel_->OnClick = [this] { ButtonCancelClick(); };
}

// With this preselection, pressing OK straight away leaves GetRebuild() false.
void TDiscoveryForm::FormCreate() { radioButtonAddNew_->SetChecked(true); }

void TDiscoveryForm::ButtonOKClick()
{
    rebuild_ = radioButtonRebuild_->Checked();
    SetModalResult(vcl::mrOk);
}

// rebuild_ is not touched here, so its false can mean "add" or "cancelled"; GetCancel() tells the
// two apart.
void TDiscoveryForm::ButtonCancelClick()
{
    cancelled_ = true;
    SetModalResult(vcl::mrCancel);
}

}  // namespace halvork
