#pragma once
// The Bluetooth helper functions behind the library's VORI_ exports, with
// the error box as a hook: the export layer shows it in a window, tests
// collect it.

#include <functional>
#include <string>

#include "lissomar/core/records.h"
#include "platform/transport/transport.h"

namespace lissomar {

// ShowBluetoothError(owner, text): the box the VORI_ functions show.
using ErrorBox = std::function<void(void* owner, const std::string& text)>;
void SetErrorBox(ErrorBox box);
void ShowBluetoothError(void* owner, const std::string& prefix, const std::string& detail);

// VORI_DeviceDiscovery: 0 when listed, 1 when no discovery could run, with
// the reason in `reason` when given (else on standard error). With `waits`
// the inquiry runs the caller's idle work between its slices and ends at
// its cancel.
int DeviceDiscovery(void* owner, BtDiscoveryRecord* record, int flags, std::string* reason = nullptr,
                    transport::WaitContext* waits = nullptr);
// VORI_ConnectToBluetoothDevice: the socket, or -1 after the error box.
int ConnectToBluetoothDevice(void* owner, const uint8_t* connectOrderAddress);
int WriteToBTClient(int socket, const char* data, int length);
int ReadFromBTClient(int socket, char* buffer, int size);
int CloseBTClient(int socket);
void PrintDevices(const BtDiscoveryRecord* record);
void RemoveDeviceFromCache(const uint8_t* recordOrderAddress);
// The table row's name for a service class GUID, or an empty text.
void GetServiceString(const uint8_t* guid, char16_t* out);
// VORI_BluetoothServer: listens on a free RFCOMM channel with the OBEX
// file-transfer service registered as "My Service", waits for one client and
// receives once (at most 2000 bytes, discarded): the count, 0 when the
// client closed, -1 on an error. A step that fails gives its error box and 1.
int BluetoothServer(void* owner);

}  // namespace lissomar
