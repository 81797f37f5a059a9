/*
 * Gives the serial devices of a machine their COM numbers. ListPorts lets paths set in the store
 * claim numbers first, then hot-plugged adapters, then UARTs; a number already taken is not given
 * to a later device. An adapter without a usable number gets a free one, which is written back
 * under its lasting id, so listing can change the store. FindPort and PortLabel run a full listing
 * on each call, while StoredDevicePath only reads what the store holds.
 */
#include "platform/serial/portlist.h"

#include <fcntl.h>
#include <linux/serial.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <set>

#include "platform/serial/port.h"
#include "platform/serial/portnames.h"

namespace serial {

namespace fs = std::filesystem;

namespace {

// Values here run from device id to number, the reverse of kPortsKey, whose COM<n> values hold
// paths.
const char* const kDevicesKey = "Software\\Travek\\Orbelle\\Ports\\Devices";
constexpr std::string_view kHotplugPrefixes[] = {"ttyUSB", "ttyACM", "rfcomm"};

// The number after `prefix` in a device name ("ttyUSB12" -> 12), or -1.
int SuffixNumber(std::string_view name, std::string_view prefix) {
    if (name.size() <= prefix.size() || name.substr(0, prefix.size()) != prefix)
        return -1;
    int n = 0;
    for (char c : name.substr(prefix.size())) {
        // The bound is tested before the multiplication, so n ends at 999999 at most and cannot
        // overflow; a number that would pass it gives -1.
        if (c < '0' || c > '9' || n > 99999)
            return -1;
        n = n * 10 + (c - '0');
    }
    return n;
}

// A node that opens as a terminal, or one another program holds or we may
// not open: the user still sees it and is told why when it is used.
bool OpensAsTerminal(const std::string& path, bool refuseUnknownUart) {
    int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno == EBUSY || errno == EACCES || errno == EPERM;
    bool present = ::isatty(fd) != 0;
    serial_struct info{};
    // Only a UART type the driver reports as unknown rules the node out; a terminal that does not
    // answer TIOCGSERIAL stays present.
    if (present && refuseUnknownUart && ::ioctl(fd, TIOCGSERIAL, &info) == 0 && info.type == PORT_UNKNOWN)
        present = false;
    ::close(fd);
    return present;
}

// The kernel makes ttyS nodes for UARTs that may not be there; sysfs says
// which it found (a type of 0 is none).
bool UartPresent(const fs::path& root, const std::string& name) {
    std::error_code ec;
    const fs::path sys = root / "sys/class/tty" / name;
    if (!fs::exists(sys, ec))
        return OpensAsTerminal((root / "dev" / name).string(), true);
    if (!fs::exists(sys / "device", ec))
        return false;
    std::ifstream type(sys / "type");
    // A type file that is missing or unreadable counts as a UART. The reset matters because a
    // failed extraction can leave 0 in kind, which would mean none.
    int kind = 1;
    if (type && !(type >> kind))
        kind = 1;
    return kind != 0;
}

struct HotDevice {
    std::string id;    // what the store keeps the number under
    std::string path;  // the node under /dev
};

// The adapter's lasting name where udev gives one (its maker, model and
// serial number), so that it keeps its number when plugged in elsewhere.
std::string LastingId(const fs::path& root, const std::string& name) {
    std::error_code ec;
    // With the error code passed, a missing by-id folder yields an empty walk, and the node name
    // becomes the id.
    for (const auto& link : fs::directory_iterator(root / "dev/serial/by-id", ec)) {
        std::error_code lec;
        const fs::path target = fs::read_symlink(link.path(), lec);
        // Only the last part of the link's target is compared, as udev writes relative targets
        // such as ../../ttyUSB0.
        if (!lec && target.filename() == name)
            return "by-id/" + link.path().filename().string();
    }
    return name;
}

std::vector<HotDevice> HotDevices(const fs::path& root) {
    std::vector<std::pair<std::pair<int, int>, std::string>> found;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(root / "dev", ec)) {
        const std::string name = entry.path().filename().string();
        for (size_t kind = 0; kind < std::size(kHotplugPrefixes); ++kind)
            if (int n = SuffixNumber(name, kHotplugPrefixes[kind]); n >= 0)
                found.push_back({{static_cast<int>(kind), n}, name});
    }
    // Directory order is arbitrary, so sorting decides who gets the lower new number: ttyUSB2
    // comes before ttyUSB10, which sorting by name would reverse.
    std::sort(found.begin(), found.end());
    std::vector<HotDevice> devices;
    for (const auto& [order, name] : found)
        devices.push_back({LastingId(root, name), (root / "dev" / name).string()});
    return devices;
}

std::optional<int> StoredNumber(const os::RegistryStore& store, const std::string& id) {
    auto value = store.GetValue(kDevicesKey, id);
    auto n = value ? value->AsDWord() : std::nullopt;
    if (!n || *n == 0 || *n > kHighestComNumber)
        return std::nullopt;
    return static_cast<int>(*n);
}

}  // namespace

std::string PortEntry::Label() const { return "COM" + std::to_string(number) + " (" + path + ")"; }

std::optional<std::string> SetPortPath(const os::RegistryStore& store, int number) {
    auto v = store.GetValue(kPortsKey, "COM" + std::to_string(number));
    if (v && v->type == os::RegType::String && !v->data.empty())
        return v->data;
    return std::nullopt;
}

std::optional<std::string> StoredDevicePath(const os::RegistryStore& store, const fs::path& root, int number) {
    for (const HotDevice& device : HotDevices(root))
        if (StoredNumber(store, device.id) == number)
            return device.path;
    return std::nullopt;
}

std::vector<PortEntry> ListPorts(os::RegistryStore store, const fs::path& root) {
    std::vector<PortEntry> ports;
    std::set<int> taken;
    std::set<std::string> setPaths;
    for (const std::string& name : store.ValueNames(kPortsKey)) {
        const int n = ComNumberOf(name);
        auto path = n > 0 ? SetPortPath(store, n) : std::nullopt;
        // The number is taken before the device is tried, so COM<n> stays the user's even while
        // its device is absent; a second name for the same number is skipped.
        if (!path || !taken.insert(n).second)
            continue;
        setPaths.insert(*path);
        if (OpensAsTerminal(*path, false))
            ports.push_back({n, *path});
    }
    std::set<int> uarts;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(root / "dev", ec)) {
        const std::string name = entry.path().filename().string();
        // ttyS0 is COM1, so the last node that fits is ttyS254 as COM255.
        if (int k = SuffixNumber(name, "ttyS"); k >= 0 && k < kHighestComNumber && UartPresent(root, name))
            uarts.insert(k + 1);
    }
    // Numbers given before stay reserved for their devices while unplugged.
    std::set<int> stored;
    for (const std::string& id : store.ValueNames(kDevicesKey))
        if (auto n = StoredNumber(store, id))
            stored.insert(*n);
    for (const HotDevice& device : HotDevices(root)) {
        if (setPaths.count(device.path))
            continue;
        auto n = StoredNumber(store, device.id);
        // An adapter also loses its stored number when a set path or an earlier adapter has it.
        // The search passes over numbers of UARTs and of unplugged adapters: with 1 taken, 2 a
        // UART and 3 stored, it gives 4.
        if (!n || taken.count(*n)) {
            int free = 1;
            while (taken.count(free) || stored.count(free) || uarts.count(free))
                ++free;
            if (free > kHighestComNumber)
                continue;
            n = free;
            // Unsaved, the number still holds for this listing.
            store.SetValue(kDevicesKey, device.id, os::RegValue::DWord(static_cast<uint32_t>(free)));
            stored.insert(free);
        }
        taken.insert(*n);
        ports.push_back({*n, device.path});
    }
    // A UART gives way where a set path or an adapter already holds its number.
    for (int n : uarts)
        if (taken.insert(n).second)
            ports.push_back({n, (root / "dev" / ("ttyS" + std::to_string(n - 1))).string()});
    std::sort(ports.begin(), ports.end(), [](const PortEntry& a, const PortEntry& b) { return a.number < b.number; });
    return ports;
}

std::vector<PortEntry> ListPorts() { return ListPorts(os::UserRegistry()); }

std::optional<PortEntry> FindPort(int number) {
    for (PortEntry& port : ListPorts())
        if (port.number == number)
            return port;
    return std::nullopt;
}

int PortNumberOfLabel(std::string_view label) {
    // A bare name has no space: find gives npos and the whole label is parsed. Malformed names
    // (-1) become 0 too.
    const size_t end = label.find(' ');
    const int n = ComNumberOf(label.substr(0, end));
    return n > 0 ? n : 0;
}

std::string PortLabel(int number) {
    if (auto port = FindPort(number))
        return port->Label();
    return "COM" + std::to_string(number);
}

}  // namespace serial
