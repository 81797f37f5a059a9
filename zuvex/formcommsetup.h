#pragma once
// The communication settings window: the user picks one of the serial
// ports present now, or the infrared link with one of the devices in range.
// It only reports the choice; the configuration window adopts it.

#include <string>

#include "platform/ui/vcl/controls.h"

namespace zuvex {

class TFormCommSetup : public vcl::TForm {
public:
    TFormCommSetup();

    // After ShowModal ended with mrOk: COM(n + 1) as n, or -1 for infrared
    // with the chosen device's name (at most 22 bytes).
    int ChosenPortIndex() const { return chosenPortIndex_; }
    const std::string& ChosenDeviceName() const { return chosenDeviceName_; }

    vcl::TComboBox& ComboPort() { return *comboPort_; }
    vcl::TListBox& ListDeviceNames() { return *listDeviceNames_; }
    vcl::TLabel& LabelMessage() { return *labelMessage_; }
    vcl::TButton& ButtonOK() { return *buttonOK_; }
    vcl::TButton& ButtonCancel() { return *buttonCancel_; }

protected:
    void FormCreate() override;

private:
    void ApplyBrandTexts();
    void ComboPortChange();
    void ButtonOKClick();
    void ButtonCancelClick();
    void Refuse();

    int brand_ = 0;
    int irdaEntry_ = -1;
    int chosenPortIndex_ = 0;
    std::string chosenDeviceName_;

    vcl::TGroupBox* groupPCSettings_;
    vcl::TLabel* labelPort_;
    vcl::TComboBox* comboPort_;
    vcl::TListBox* listDeviceNames_;
    vcl::TLabel* labelMessage_;
    vcl::TButton* buttonOK_;
    vcl::TButton* buttonCancel_;
};

}  // namespace zuvex
