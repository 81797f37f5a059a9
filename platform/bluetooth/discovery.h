#pragma once
// Device discovery through BlueZ's D-Bus interface (org.bluez on the system
// bus, or on the bus whose address DBUS_SYSTEM_BUS_ADDRESS names): the
// default adapter runs an inquiry for the given time, then every device the
// adapter knows is listed with its name, address and service identifiers.

#include <chrono>
#include <string>
#include <vector>

#include "platform/bluetooth/address.h"
#include "platform/transport/transport.h"

namespace bluetooth {

struct Device {
    std::string name;  // UTF-8; the alias when the device gave no name
    Address address;
    std::vector<std::string> uuids;  // service class identifiers as BlueZ writes them
    bool paired = false;
};

struct Adapter {
    std::string path;  // /org/bluez/hci0
    std::string name;
    Address address;
    bool powered = false;
};

struct DiscoveryOptions {
    // Inquiry time; 0 lists what the adapter knows without an inquiry.
    std::chrono::milliseconds inquiry{10'000};
    // The clock, cancel and idle work of the caller's session (nullptr: the
    // process clock, no cancel).
    transport::WaitContext* waits = nullptr;
    // How long each answer of the service is awaited.
    std::chrono::milliseconds answerWait{3'000};
};

struct DiscoveryResult {
    enum class Outcome { Listed, NoBus, NoAdapter, AdapterOff, TimedOut, Cancelled, Failed };
    Outcome outcome = Outcome::Failed;
    std::string error;  // a sentence for the user unless Listed
    Adapter adapter;
    std::vector<Device> devices;  // in the order BlueZ reports them
};

// The adapter BlueZ's own tools take by default: the powered one of the
// lowest number (hci0 before hci1, whatever order the bus lists them in),
// else the lowest-numbered one, which is then off. nullptr when none.
const Adapter* DefaultAdapter(const std::vector<Adapter>& adapters);

// Every wait (the inquiry, each answer) goes through the options' session.
DiscoveryResult DiscoverDevices(const DiscoveryOptions& options);

// Asks BlueZ to forget the device; false with a sentence in `error`.
bool RemoveDevice(const Address& address, std::string* error);

}  // namespace bluetooth
