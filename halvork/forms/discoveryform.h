#pragma once
// The question before a Bluetooth discovery: rebuild the known-receivers
// list from the receivers found, or only add the new ones.

#include "platform/ui/vcl/controls.h"

namespace halvork {

class TDiscoveryForm : public vcl::TForm {
public:
    TDiscoveryForm();

    bool GetRebuild() const { return rebuild_; }
    bool GetCancel() const { return cancelled_; }

    vcl::TRadioButton& RadioButtonRebuild() { return *radioButtonRebuild_; }
    vcl::TRadioButton& RadioButtonAddNew() { return *radioButtonAddNew_; }
    vcl::TButton& ButtonOK() { return *buttonOK_; }
    vcl::TButton& ButtonCancel() { return *buttonCancel_; }

protected:
    void FormCreate() override;

private:
    void ButtonOKClick();
    void ButtonCancelClick();

    bool cancelled_ = false;
    bool rebuild_ = false;
    vcl::TGroupBox* groupBox1_;
    vcl::TRadioButton* radioButtonRebuild_;
    vcl::TRadioButton* radioButtonAddNew_;
    vcl::TButton* buttonOK_;
    vcl::TButton* buttonCancel_;
};

}  // namespace halvork
