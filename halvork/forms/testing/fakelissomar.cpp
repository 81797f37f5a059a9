// A stand-in for the Bluetooth download library, loaded by name as the real
// one is. Built with FAKE_DIALOG and/or FAKE_DISCOVERY to have those exports.
// The discovery's finds come from HALVORK_FAKE_DEVICES ("name=hex address"
// entries separated by ';', address in record order) and its result from
// HALVORK_FAKE_RESULT (0 when unset).

#include <cstdlib>
#include <cstring>
#include <string>

#include "lissomar/core/records.h"

#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

#ifdef FAKE_DIALOG
FAKE_EXPORT int CreateBluetoothDialog(const char16_t*) { return 0; }
#endif

#ifdef FAKE_DISCOVERY
FAKE_EXPORT int VORI_DeviceDiscovery(void*, lissomar::BtDiscoveryRecord* record, int flags)
{
    if (const char* result = std::getenv("HALVORK_FAKE_RESULT"); result && std::atoi(result) != 0)
        return std::atoi(result);
    if (flags != 0)
        return 99;
    const char* devices = std::getenv("HALVORK_FAKE_DEVICES");
    std::string list = devices ? devices : "";
    size_t start = 0;
    while (start < list.size() && record->count < lissomar::kMaxDiscovered) {
        size_t end = list.find(';', start);
        if (end == std::string::npos)
            end = list.size();
        const std::string item = list.substr(start, end - start);
        start = end + 1;
        const size_t eq = item.rfind('=');
        if (eq == std::string::npos)
            continue;
        lissomar::BtDeviceEntry& device = record->devices[record->count++];
        const std::string name = item.substr(0, eq);
        for (size_t i = 0; i < name.size() && i < 254; ++i)
            device.name[i] = static_cast<char16_t>(static_cast<unsigned char>(name[i]));
        for (size_t i = 0; i < 6; ++i)
            device.address[i] = static_cast<uint8_t>(std::stoi(item.substr(eq + 1 + 2 * i, 2), nullptr, 16));
    }
    return 0;
}
#endif
