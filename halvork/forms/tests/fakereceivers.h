/*
 * Binding, sending, clearing and downloading each append one line to a shared log, and all but
 * binding then return a shared success flag, so refused attempts are logged too. Tests change the
 * flag and the download hook between clicks through a raw pointer, which is valid only while the
 * window owning the object lives.
 */
#pragma once
// A stand-in for the receiver side of the manager window: fixed serial
// ports, and the receiver operations noted with their arguments and
// answered as the test says.

#include <functional>
#include <string>
#include <vector>

#include "halvork/forms/groupaccess.h"
#include "halvork/forms/receiveraccess.h"

namespace halvork::testing {

class FakeReceivers : public ReceiverAccess {
public:
    std::vector<std::string> ports{"COM1", "COM2", "COM3"};
    // Tests compare these entries exactly and in order, so their wording and spacing matter;
    // listing the ports adds none.
    std::vector<std::string> calls;
    bool succeed = true;
    // Fills a downloaded group.
    std::function<void(ISGroup&)> download;

    std::vector<std::string> PortNames(owl::TWindow*) override { return ports; }
    void BindBluetooth(owl::TWindow*) override { calls.push_back("bind"); }
    bool SendConfiguration(owl::TWindow*, uint8_t kind, const std::string& port, const BluetoothAddress& address,
                           const ISGroup& group) override
    {
        // to_string widens the byte to an int, so kind 1 is logged as the digit "1", not as a
        // control character.
        calls.push_back("send " + std::to_string(kind) + " " + port + " " + Hex(address) + " " + GroupName(group));
        return succeed;
    }
    bool ClearConfiguration(owl::TWindow*, uint8_t kind, const std::string& port,
                            const BluetoothAddress& address) override
    {
        calls.push_back("clear " + std::to_string(kind) + " " + port + " " + Hex(address));
        return succeed;
    }
    bool DownloadConfigurationSerial(owl::TWindow*, const std::string& port, ISGroup& group) override
    {
        calls.push_back("download " + port);
        // Without a hook the group stays as passed in; calling an empty std::function would throw.
        if (succeed && download)
            download(group);
        return succeed;
    }
    bool DownloadConfigurationBluetooth(owl::TWindow*, const BluetoothAddress& address, ISGroup& group) override
    {
        calls.push_back("download bt " + Hex(address));
        if (succeed && download)
            download(group);
        return succeed;
    }

    static std::string Hex(const BluetoothAddress& address)
    {
        static const char digits[] = "0123456789abcdef";
        std::string out;
        for (uint8_t b : address) {
            // High half first: 0x1f gives "1" then "f", and 6 gives "06", keeping its leading
            // zero.
            out += digits[b >> 4];
            out += digits[b & 15];
        }
        return out;
    }
};

}  // namespace halvork::testing
