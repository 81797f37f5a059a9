#pragma once
// The configuration window: detect the receiver's observation rate,
// elevation mask and alarm volume, apply new ones, reset the receiver,
// choose the PC port and open the help. Every receiver operation runs in a
// busy period that hides or disables whatever could start another.

#include <optional>
#include <string>

#include "platform/transport/transport.h"
#include "platform/ui/vcl/controls.h"
#include "zuvex/operations.h"

namespace zuvex {

class TFormZuvex : public vcl::TForm, private StatusBox {
public:
    TFormZuvex();
    ~TFormZuvex() override;

    // The window's fields and link state.
    int Brand() const { return link_.brand; }
    const ConfigValues& Values() const { return values_; }
    ReceiverLink& Link() { return link_; }
    bool Busy() const { return busy_; }

    // Controls, for the tests that drive the window.
    vcl::TComboBox& ComboObsRate() { return *comboObsRate_; }
    vcl::TComboBox& ComboElevMask() { return *comboElevMask_; }
    vcl::TRadioGroup& RadioGroupAlarm() { return *radioGroupAlarm_; }
    vcl::TMemo& MemoStatus() { return *memoStatus_; }
    vcl::TButton& ButtonDetect() { return *buttonDetect_; }
    vcl::TButton& ButtonReset() { return *buttonReset_; }
    vcl::TButton& ButtonApply() { return *buttonApply_; }
    vcl::TButton& ButtonVersion() { return *buttonVersion_; }
    vcl::TButton& ButtonTest() { return *buttonTest_; }
    vcl::TButton& ButtonCommSetup() { return *buttonCommSetup_; }
    vcl::TButton& ButtonClose() { return *buttonClose_; }
    vcl::TButton& ButtonHelp() { return *buttonHelp_; }
    // Cancel, shown while an operation runs.
    vcl::TButton& ButtonStop() { return *buttonStop_; }

    bool ValidateInputs();
    void ComboObsRateExit();
    void ComboElevMaskExit();

    void EvClose() override;
    void CmCancel() override;

protected:
    void FormCreate() override;
    void FormDestroy() override;
    bool FormKeyDown(int key, vcl::TShiftState shift) override;

private:
    // StatusBox over the memo.
    int AddLine(const std::string& line) override;
    void AppendTo(int index, const std::string& text) override;
    void Clear() override;

    void ApplyBrandTexts();
    void LoadPortSettings();
    void SavePortSettings();
    void ShowSettings(const ConfigValues& values);
    void BeginBusy();
    void EndBusy();
    // Hides or disables what starts an operation, or shows and enables it again.
    void ShowBusy(bool busy);

    void ButtonDetectClick();
    void ButtonApplyClick();
    void ButtonResetClick();
    void ButtonVersionClick();
    void ButtonTestClick();
    void ButtonCommSetupClick();
    void ButtonCloseClick();
    void ButtonHelpClick();

    transport::WaitContext waits_;
    ReceiverLink link_;
    ConfigOperations operations_;
    ConfigValues values_;
    bool busy_ = false;
    std::optional<vcl::TBusyCursor> cursor_;
    bool saved_ = false;

    vcl::TGroupBox* groupBoxSettings_;
    vcl::TLabel* labelObsRate_;
    vcl::TComboBox* comboObsRate_;
    vcl::TLabel* label1_;
    vcl::TLabel* labelMaskAngle_;
    vcl::TComboBox* comboElevMask_;
    vcl::TLabel* label3_;
    vcl::TRadioGroup* radioGroupAlarm_;
    vcl::TMemo* memoStatus_;
    vcl::TButton* buttonDetect_;
    vcl::TButton* buttonReset_;
    vcl::TButton* buttonApply_;
    vcl::TButton* buttonTest_;
    vcl::TButton* buttonVersion_;
    vcl::TButton* buttonCommSetup_;
    vcl::TButton* buttonClose_;
    vcl::TButton* buttonHelp_;
    vcl::TButton* buttonStop_;
};

}  // namespace zuvex
