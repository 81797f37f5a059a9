#pragma once
// The serial ports of this machine under COM numbers. A port is a device that
// exists: a UART the kernel found (/dev/ttyS<k>, COM<k+1>), a USB adapter
// (/dev/ttyUSB*, /dev/ttyACM*) or a Bluetooth serial line (/dev/rfcomm*), or
// what the user set for COM<n> under Software\Travek\Orbelle\Ports. A device
// without a set number gets the lowest free one the first time it is seen;
// the registry store keeps it, so the device keeps its number while other
// devices come and go.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os/registry.h"

namespace serial {

struct PortEntry {
    int number = 0;    // COM<number>
    std::string path;  // the device
    // "COM3 (ttyUSB0)": the number, and the device beside it.
    std::string Label() const;
};

// The ports by number. `root` is the file system's top ("/"; a test's own
// folder holding dev/ and sys/). Numbers given to new devices are written
// into `store`.
std::vector<PortEntry> ListPorts(os::RegistryStore store, const std::filesystem::path& root = "/");
// The same for the user's store.
std::vector<PortEntry> ListPorts();
// The number's device as ListPorts gives it; nullopt when no such port exists.
std::optional<PortEntry> FindPort(int number);

// The number a port list's line (a Label or a bare "COM<n>") stands for, or 0.
int PortNumberOfLabel(std::string_view label);
// "COM<n> (device)" for a present port, "COM<n>" for one that is not there.
std::string PortLabel(int number);

}  // namespace serial
