#pragma once
// What the manager window asks of the receiver side: the computer's serial
// ports and the three receiver operations, each shown in the transmission
// window and telling its own failures. Tests put a fake in its place.

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace owl {
class TWindow;
}

namespace halvork {

class ISGroup;

using BluetoothAddress = std::array<uint8_t, 6>;

class ReceiverAccess {
public:
    virtual ~ReceiverAccess() = default;

    // The serial ports' names in the port object's order; constructing the
    // port object binds the Bluetooth library, which tells when it is missing.
    virtual std::vector<std::string> PortNames(owl::TWindow* owner) = 0;
    // Binds the Bluetooth library as a port object does, for the time of a
    // filling of the receiver box.
    virtual void BindBluetooth(owl::TWindow* owner) = 0;

    // Connection kind 1 is a serial port (by name), 0 Bluetooth (by address).
    virtual bool SendConfiguration(owl::TWindow* owner, uint8_t kind, const std::string& port,
                                   const BluetoothAddress& address, const ISGroup& group) = 0;
    virtual bool ClearConfiguration(owl::TWindow* owner, uint8_t kind, const std::string& port,
                                    const BluetoothAddress& address) = 0;
    virtual bool DownloadConfigurationSerial(owl::TWindow* owner, const std::string& port, ISGroup& group) = 0;
    virtual bool DownloadConfigurationBluetooth(owl::TWindow* owner, const BluetoothAddress& address,
                                                ISGroup& group) = 0;
};

// The library's own: the port object and the transmission window, with
// the Bluetooth library looked for in `libraryFolder` (the program's
// folder when empty).
std::unique_ptr<ReceiverAccess> MakeReceiverAccess(std::filesystem::path libraryFolder = {});

// The link's message boxes shown as the windows' own (owned by the active window).
void ShowLinkNoticesInWindows();

}  // namespace halvork
