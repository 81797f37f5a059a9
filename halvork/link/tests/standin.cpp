// A stand-in for the Bluetooth library with its ten exports over the real
// helpers (so a test's simulated Bluetooth backend answers the connects);
// built a second time without VORI_ConnectToBluetoothDevice.

#include "lissomar/core/vori.h"

#define STANDIN_EXPORT extern "C" __attribute__((visibility("default")))

STANDIN_EXPORT int CreateBluetoothDialog(const char16_t*) { return 0; }
STANDIN_EXPORT int VORI_DeviceDiscovery(void* owner, lissomar::BtDiscoveryRecord* record, int flags) {
    return lissomar::DeviceDiscovery(owner, record, flags);
}
#ifndef HALVORK_STANDIN_PARTIAL
STANDIN_EXPORT int VORI_ConnectToBluetoothDevice(void* owner, const uint8_t* address) {
    return lissomar::ConnectToBluetoothDevice(owner, address);
}
#endif
STANDIN_EXPORT int VORI_CloseBTClient(int socket) { return lissomar::CloseBTClient(socket); }
STANDIN_EXPORT int VORI_ReadFromBTClient(int socket, char* buffer, int size) {
    return lissomar::ReadFromBTClient(socket, buffer, size);
}
STANDIN_EXPORT int VORI_WriteToBTClient(int socket, const char* data, int length) {
    return lissomar::WriteToBTClient(socket, data, length);
}
STANDIN_EXPORT int VORI_BluetoothServer(void* owner) { return lissomar::BluetoothServer(owner); }
STANDIN_EXPORT void VORI_PrintDevices(const lissomar::BtDiscoveryRecord* record) { lissomar::PrintDevices(record); }
STANDIN_EXPORT void VORI_RemoveDeviceFromCache(const uint8_t* address) { lissomar::RemoveDeviceFromCache(address); }
STANDIN_EXPORT void VORI_GetServiceString(const uint8_t* guid, char16_t* out) {
    lissomar::GetServiceString(guid, out);
}
