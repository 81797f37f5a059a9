#pragma once
// The exports of the Bluetooth download library ("Lissomar.dll" ->
// liblissomar.so), C linkage, as its callers bind them by name. Owners are
// window handles of the caller (may be null); a socket is a descriptor,
// -1 for none. Records: lissomar/core/records.h.

#include <cstdint>

#include "lissomar/core/records.h"

extern "C" {
// Shows the download window modally; `folder` (UTF-16, may be null) is where files go.
int CreateBluetoothDialog(const char16_t* folder);

int VORI_DeviceDiscovery(void* owner, lissomar::BtDiscoveryRecord* record, int flags);
int VORI_ConnectToBluetoothDevice(void* owner, const uint8_t* connectOrderAddress);
int VORI_WriteToBTClient(int socket, const char* data, int length);
int VORI_ReadFromBTClient(int socket, char* buffer, int size);
int VORI_CloseBTClient(int socket);
int VORI_BluetoothServer(void* owner);
void VORI_PrintDevices(const lissomar::BtDiscoveryRecord* record);
void VORI_RemoveDeviceFromCache(const uint8_t* recordOrderAddress);
void VORI_GetServiceString(const uint8_t* guid, char16_t* out);
}
