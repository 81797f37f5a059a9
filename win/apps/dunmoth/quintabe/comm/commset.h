#pragma once
// The receiver session's serial settings dialog: the PC's port and speed and
// the receiver's port, parity, flow control, stop bits and data bits, kept in
// section COMMUNICATION of the utility settings (DUNMOTH.INI).

#include <array>

#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "win/apps/dunmoth/params/apputsh.h"

inline constexpr int IDD_RECEIVER_COMM = 3699;

enum : int {
    IDC_COMM_PCPORT = 3711,
    IDC_COMM_SPEED = 3712,
    IDC_COMM_EXTPORT = 3721,
    IDC_COMM_STOPBITS = 3722,
    IDC_COMM_PARITY = 3723,
    IDC_COMM_DATABITS = 3724,
    IDC_COMM_FLOW = 3725,
};

// The entry each list shows (-1: none).
struct VCommChoices {
    int pcPort = 0;
    int speed = 2;
    int externalPort = 0;
    int parity = 0;
    int flowControl = 0;
    int stopBits = 0;
    int dataBits = 1;
    bool operator==(const VCommChoices&) const = default;
};

inline constexpr std::array<int, 3> kReceiverSpeeds = {9600, 19200, 38400};

VCommChoices ReadCommChoices(VUtilityApplicationHelper& settings);
// Stores every value in the dialog's order; false when a write failed.
bool WriteCommChoices(VUtilityApplicationHelper& settings, const VCommChoices& choices);

class VCommDialog : public owl::TDialog {
public:
    // The settings stay the caller's.
    VCommDialog(owl::TWindow* parent, VUtilityApplicationHelper& settings);
    void SetupWindow() override;
    void CmOk() override;

private:
    VUtilityApplicationHelper& settings_;
    owl::TComboBox* pcPort_;
    owl::TComboBox* speed_;
    owl::TComboBox* externalPort_;
    owl::TComboBox* parity_;
    owl::TComboBox* flowControl_;
    owl::TComboBox* stopBits_;
    owl::TComboBox* dataBits_;
};
