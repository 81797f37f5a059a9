#pragma once
// A private D-Bus daemon with python3-dbusmock's BlueZ template on it, made
// the process's system bus (DBUS_SYSTEM_BUS_ADDRESS) for as long as the
// object lives: discovery tests without a Bluetooth adapter or a real bus.

#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

namespace bluetooth::testing {

class PrivateBluez {
public:
    // Starts the bus and the mock and waits until org.bluez answers.
    PrivateBluez();
    ~PrivateBluez();
    PrivateBluez(const PrivateBluez&) = delete;
    PrivateBluez& operator=(const PrivateBluez&) = delete;

    // Empty when ready; otherwise what went wrong (the test fails with it).
    const std::string& Problem() const { return problem_; }
    const std::string& Address() const { return address_; }

    // The mock's own calls: an adapter "hciN" and a device on it.
    bool AddAdapter(const std::string& device, const std::string& name);
    bool AddDevice(const std::string& adapter, const std::string& address, const std::string& alias);
    // Switches adapter "hciN" on or off.
    bool SetPowered(const std::string& adapter, bool on);
    // From now on the adapter's method (no arguments) answers the D-Bus error
    // `errorName` with `message`.
    bool RefuseAdapterMethod(const std::string& adapter, const std::string& method, const std::string& errorName,
                             const std::string& message);

    // Ends the service: its name is then owned by none on the bus.
    void EndService();
    // Stops the service (it takes calls and answers none) and lets it go on.
    void Freeze();
    void Thaw();
    // A manual clock's settle: returns once the service has answered every
    // call of this process (at once while it is frozen).
    void Settle();

    // The profiles registered with the mock's profile manager, in order: the
    // object path, the service class and the options (texts as they are,
    // other values in GVariant's printed form); and the paths unregistered.
    struct ProfileCall {
        std::string path, uuid;
        std::map<std::string, std::string> options;
    };
    std::vector<ProfileCall> RegisteredProfiles();
    std::vector<std::string> UnregisteredProfiles();

private:
    bool CallMock(const char* method, const std::string& a, const std::string& b, const std::string* c);

    pid_t bus_ = -1, mock_ = -1;
    std::string address_, problem_, previousAddress_;
    bool hadPrevious_ = false;
    bool frozen_ = false;
};

}  // namespace bluetooth::testing
