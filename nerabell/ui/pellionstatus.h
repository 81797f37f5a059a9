#pragma once
// The Pellion receiver's status window (dialog 350): the identity of the last
// connection and the memory summary, each field shown through its own text
// as format.

#include "nerabell/pellion/device.h"
#include "nerabell/ui/sdialog.h"

namespace nerabell {

class PellionStatusDialog final : public SDialog {
public:
    static constexpr int kDialog = 350;
    static constexpr int kFirstField = 351, kLastField = 357;

    PellionStatusDialog(owl::TWindow* parent, pellion::PellionDevice& device);
    // Reads the summary (zeros when it cannot) and fills the fields.
    void SetupWindow() override;

private:
    pellion::PellionDevice& device_;
};

// The model's status window, modal over `owner` (no owner when it is no
// window of this program).
void RunPellionStatus(os::HWND owner, pellion::PellionDevice& device);

}  // namespace nerabell
