#pragma once
// A service record registered with BlueZ through its profile manager
// (org.bluez.ProfileManager1.RegisterProfile), the maintained way: the old
// SDP server socket that sdp_record_register needs exists only when
// bluetoothd runs in its compatibility mode. The record names an RFCOMM
// channel this process listens on itself.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/bluetooth/server.h"

typedef struct _GDBusConnection GDBusConnection;

namespace bluetooth {

class ServiceRegistration {
public:
    // nullptr with the reason in `error` when BlueZ cannot be reached or refuses.
    static std::unique_ptr<ServiceRegistration> Register(const ServiceInfo& service, uint8_t channel,
                                                         std::string* error);
    // Unregisters.
    ~ServiceRegistration();
    ServiceRegistration(const ServiceRegistration&) = delete;
    ServiceRegistration& operator=(const ServiceRegistration&) = delete;

    const std::string& ObjectPath() const { return path_; }

private:
    ServiceRegistration(GDBusConnection* bus, std::string path) : bus_(bus), path_(std::move(path)) {}
    GDBusConnection* bus_;  // owned: the registration lasts as long as it
    std::string path_;
};

// The record in BlueZ's XML form: the class, L2CAP and the RFCOMM channel,
// the public browse group, the name and the description.
std::string ServiceRecordXml(const ServiceInfo& service, uint8_t channel);

// "0000xxxx-0000-1000-8000-00805f9b34fb" for a 16-bit class.
std::string UuidText(uint16_t shortId);

}  // namespace bluetooth
