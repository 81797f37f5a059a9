#pragma once
// The communication settings of one instrument: a serial port with its baud
// rate, parity, data bits and stop bits, or the infrared link with the
// infrared device to use. It offers what the device's capability word allows
// and, on OK, hands the device a new settings word and port; it ends with OK
// only when they changed. Keeping them is the pane's work.

#include <cstdint>
#include <string>
#include <vector>

#include "nerabell/core/interfaces.h"
#include "nerabell/ui/sdialog.h"
#include "platform/com/ptr.h"

namespace irda {
struct IrdaDeviceEntry;
}

namespace nerabell {

// Cleared for good the first time an infrared discovery does not finish in
// time: the dialog then offers no infrared link.
bool IrdaUsable();
void SetIrdaUsable(bool usable);  // tests

// Discovery workers that have not finished yet (one that overran is left to
// finish on its own, its result dropped).
int DiscoveryWorkersRunning();

class CommsCfgDlg final : public SDialog {
public:
    CommsCfgDlg(owl::TWindow* parent, IDeviceInfo* device, IPrompt* prompt);
    ~CommsCfgDlg() override;

    static constexpr int32_t kDialog = 4200;
    enum Control : int {
        kName = 4201,
        kPorts = 4202,
        kBauds = 4203,
        kBaudLabel = 4204,
        kParityBox = 4205,
        kParityNone = 4206,
        kParityEven = 4207,
        kParityOdd = 4208,
        kDataBox = 4209,
        kData7 = 4210,
        kData8 = 4211,
        kStopBox = 4212,
        kStop1 = 4213,
        kStop2 = 4214,
        kIrdaDevices = 4215,
        kIrdaLabel = 4216,
    };

    // What the dialog shows (tests and the window's checks).
    std::vector<std::string> Rows(int listId) const;
    std::string Selected(int listId) const;
    bool Choose(int listId, const std::string& row);  // as a click on the row
    bool IsShown(int id) const;
    bool IsChecked(int id) const;
    bool IsEnabled(int id) const;

protected:
    void SetupWindow() override;
    owl::TResult EvCommand(unsigned id, owl::HWND control, unsigned notifyCode) override;

private:
    void PortSelected();
    void FillIrdaDevices();
    bool DiscoverIrdaDevices(irda::IrdaDeviceEntry* entries, uint32_t* count, uint32_t first);
    void Ok();
    void ShowSerialGroup(bool serial);
    void Check(int id, bool on);
    // The checked, enabled button of a group: its bit, 0 for none, -1 for several.
    int64_t CheckedBit(std::initializer_list<std::pair<int, uint32_t>> group) const;

    com::Ptr<IDeviceInfo> device_;
    com::Ptr<IPrompt> prompt_;
};

}  // namespace nerabell
