/*
 * Turns port and speed list entries into numbers and checks a typed receive folder. Ports count
 * from 0 in the code and from 1 in their names, so index 2 is COM3. Entries that cannot be read
 * give port 0 or the default speed instead of an error.
 */
#include "win/transf/commsetup.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "platform/serial/portlist.h"

namespace {

// The list names a port by one digit.
constexpr int kListedPorts = 9;
constexpr int kDefaultSpeed = 38400;

bool CanEnter(const std::string& folder) {
    // With an error code, a missing folder gives false instead of an exception.
    std::error_code ec;
    return std::filesystem::is_directory(folder, ec) && ::access(folder.c_str(), X_OK) == 0;
}

}  // namespace

std::vector<int> PresentTransferPorts() {
    std::vector<int> ports;
    for (const serial::PortEntry& port : serial::ListPorts())
        if (port.number <= kListedPorts)
            ports.push_back(port.number - 1);
    return ports;
}

int FirstPresentTransferPort() {
    const std::vector<int> present = PresentTransferPorts();
    return present.empty() ? -1 : present.front();
}

std::string TransferPortName(int port) { return "COM" + std::to_string(port + 1); }

int TransferPortOfEntry(const std::string& entry) {
    if (entry.size() < 4 || entry.compare(0, 3, "COM") != 0)
        return 0;
    // Only the fourth character is read: "COM3" gives 2.
    int digit = entry[3] - '0';
    return digit >= 1 && digit <= 9 ? digit - 1 : 0;
}

int TransferSpeedOfEntry(const std::string& entry) {
    char* end = nullptr;
    long speed = std::strtol(entry.c_str(), &end, 10);
    return end != entry.c_str() && speed > 0 ? static_cast<int>(speed) : kDefaultSpeed;
}

std::optional<std::string> CheckedReceiveFolder(const std::string& text) {
    if (text.empty())
        return text;
    std::string folder = text;
    // The size test keeps the root folder "/" from becoming empty.
    if (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    if (CanEnter(folder))
        return folder;
    return std::nullopt;
}
