// The library's exports, resolved by name by its callers. No exception
// leaves them: each answers its failure value instead.

#include "lissomar/lissomar.h"

#include <string>

#include "classlib/base/entryguard.h"
#include "lissomar/core/strings.h"
#include "lissomar/core/vori.h"
#include "lissomar/dialogs/filedownloaddlg.h"
#include "platform/com/bstr.h"
#include "platform/os/debugout.h"
#include "platform/os/registry.h"
#include "platform/ui/messagebox.h"

// C linkage keeps the names unmangled for lookup by name, and default visibility exports them even
// if the build hides symbols by default.
#define LISSOMAR_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Puts the export's name first, as in "VORI_CloseBTClient: text", so the debug output shows which
// entry failed.
void Report(const char* entry, const std::string& text) { os::OutputDebugString(std::string(entry) + ": " + text + "\n"); }

// The Bluetooth helpers' error box, on the caller's thread (the exports run there).
void ShowErrorBox(void* owner, const std::string& text) {
    owl::MessageBox(static_cast<owl::HWND>(owner), text, lissomar::Text(lissomar::kTextError),
                    owl::MB_OK | owl::MB_ICONERROR);
}

// Result is deduced from the failure value, so that argument also fixes the type handed back to
// the caller. Each export picks its own value, and these differ: 1 for discovery and the server,
// -1 for connecting, 0 for the others.
template <class Result, class Body>
Result Guard(const char* entry, Result failure, Body&& body) {
    // Set on each call because callers may use any export first; there is no separate start-up
    // call that could do it.
    lissomar::SetErrorBox(ShowErrorBox);
    return entryguard::Run(failure, [entry](const std::string& t) { Report(entry, t); }, std::forward<Body>(body));
}

}  // namespace

LISSOMAR_EXPORT int CreateBluetoothDialog(const char16_t* folder) {
    return Guard("CreateBluetoothDialog", 0, [&] {
        lissomar::CFileDownloadDlg dialog(nullptr, os::UserRegistry());
        // With a null folder the dialog keeps the one it already has.
        if (folder)
            dialog.SetDownloadFolder(com::WideToUtf8(folder));
        // Modal, so the dialog on the stack outlives its window. The answer is 0 both after a
        // normal close and after a caught exception.
        dialog.Execute();
        return 0;
    });
}

LISSOMAR_EXPORT int VORI_DeviceDiscovery(void* owner, lissomar::BtDiscoveryRecord* record, int flags) {
    return Guard("VORI_DeviceDiscovery", 1, [&] { return lissomar::DeviceDiscovery(owner, record, flags); });
}

// The failure value -1 matches the header's rule that -1 stands for no socket.
LISSOMAR_EXPORT int VORI_ConnectToBluetoothDevice(void* owner, const uint8_t* address) {
    return Guard("VORI_ConnectToBluetoothDevice", -1, [&] { return lissomar::ConnectToBluetoothDevice(owner, address); });
}

LISSOMAR_EXPORT int VORI_WriteToBTClient(int socket, const char* data, int length) {
    return Guard("VORI_WriteToBTClient", 0, [&] { return lissomar::WriteToBTClient(socket, data, length); });
}

LISSOMAR_EXPORT int VORI_ReadFromBTClient(int socket, char* buffer, int size) {
    return Guard("VORI_ReadFromBTClient", 0, [&] { return lissomar::ReadFromBTClient(socket, buffer, size); });
}

LISSOMAR_EXPORT int VORI_CloseBTClient(int socket) {
    return Guard("VORI_CloseBTClient", 0, [&] { return lissomar::CloseBTClient(socket); });
}

LISSOMAR_EXPORT int VORI_BluetoothServer(void* owner) {
    return Guard("VORI_BluetoothServer", 1, [&] { return lissomar::BluetoothServer(owner); });
}

// Guard needs a value to return, so the void exports give it a 0 that is then dropped.
LISSOMAR_EXPORT void VORI_PrintDevices(const lissomar::BtDiscoveryRecord* record) {
    Guard("VORI_PrintDevices", 0, [&] {
        lissomar::PrintDevices(record);
        return 0;
    });
}

LISSOMAR_EXPORT void VORI_RemoveDeviceFromCache(const uint8_t* address) {
    Guard("VORI_RemoveDeviceFromCache", 0, [&] {
        lissomar::RemoveDeviceFromCache(address);
        return 0;
    });
}

LISSOMAR_EXPORT void VORI_GetServiceString(const uint8_t* guid, char16_t* out) {
    Guard("VORI_GetServiceString", 0, [&] {
        lissomar::GetServiceString(guid, out);
        return 0;
    });
}
