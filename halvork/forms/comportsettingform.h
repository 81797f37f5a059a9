#pragma once
// The serial settings of one receiver port of a configuration, written
// into the caller's record when the user presses OK.

#include <string>

#include "platform/ui/vcl/controls.h"

namespace halvork {

struct ComPortSettings;

class TComPortSettingForm : public vcl::TForm {
public:
    // `settings` may be null: the window then closes as soon as it shows.
    TComPortSettingForm(ComPortSettings* settings, const std::string& portName);

    vcl::TComboBox& CbSpeed() { return *cbSpeed_; }
    vcl::TComboBox& CbParity() { return *cbParity_; }
    vcl::TComboBox& CbFlowControl() { return *cbFlowControl_; }
    vcl::TComboBox& CbStopBits() { return *cbStopBits_; }
    vcl::TComboBox& CbDataBits() { return *cbDataBits_; }
    vcl::TButton& OKButton() { return *okButton_; }
    vcl::TButton& CancelButton() { return *cancelButton_; }

protected:
    void FormCreate() override;

private:
    void OKButtonClick();

    ComPortSettings* settings_;
    vcl::TComboBox* cbSpeed_;
    vcl::TComboBox* cbParity_;
    vcl::TComboBox* cbFlowControl_;
    vcl::TComboBox* cbStopBits_;
    vcl::TComboBox* cbDataBits_;
    vcl::TButton* okButton_;
    vcl::TButton* cancelButton_;
};

}  // namespace halvork
