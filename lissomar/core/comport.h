#pragma once
// The download library's serial port: the port list, opening a port at a
// speed, and the search for a receiver over the speeds it may run at.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "lissomar/core/receiverlink.h"
#include "platform/transport/fdtransport.h"

namespace lissomar {

// Sum over the characters of position x code: COM1 380, COM10 572.
int PortNameWeight(std::string_view name);
// The names sorted by weight, equal weights keeping their order; a port
// list's label ("COM3 (/dev/ttyUSB0)") weighs as its COM name.
void SortPortNames(std::vector<std::string>& names);

// The line as the library runs it: `baud`, 8N1, no flow control, and DTR and
// RTS dropped where the device has modem lines (opening a Linux terminal
// raises both). A device that refuses a setting still counts as open.
void SetReceiverLine(transport::SerialTransport& port, uint32_t baud);

class CComPort {
public:
    explicit CComPort(transport::WaitContext& waits) : waits_(waits) {}
    CComPort(const CComPort&) = delete;
    CComPort& operator=(const CComPort&) = delete;

    // The port (a COM name or a device path) set by SetReceiverLine; false
    // with a sentence in LastError() when it cannot open.
    bool Open(const std::string& portName, uint32_t baud);
    void Close();
    bool IsOpen() const { return link_ != nullptr; }
    const std::string& LastError() const { return error_; }

    // COM1..COM100 that exist as serial lines, as the port list labels them
    // (Open takes the labels), sorted by PortNameWeight.
    int EnumeratePorts();
    const std::vector<std::string>& PortNames() const { return names_; }

    enum class Search { Found, PortFailed, NoAnswer, NoPortName, Cancelled };
    static constexpr int kSearchRateCount = 7;
    // DetectBaudRate: tries 9600, 115200, 38400, 4800, 19200, 57600, 9600;
    // on an answer reads the receiver's port name. The port is closed after.
    // `trying` hears each rate before it is tried; a cancel of the waits
    // ends the search before the next rate.
    Search DetectBaudRate(const std::string& portName, const std::function<void(uint32_t)>& trying = {});
    uint32_t DetectedBaud() const { return detectedBaud_; }
    const std::string& ReceiverPortName() const { return receiverPort_; }
    // The rates tried by the last search, in order.
    const std::vector<uint32_t>& Tried() const { return tried_; }

    // Opens the connection after a search: the detected rate, switched to
    // 115200 with "com <port> 115200" unless already there or on USB.
    bool OpenConnection(const std::string& portName);

    // The link while open (nullptr when closed).
    ReceiverLink* Link() { return link_.get(); }

private:
    void Flush();

    transport::WaitContext& waits_;
    std::unique_ptr<transport::SerialTransport> transport_;
    std::unique_ptr<ReceiverLink> link_;
    std::vector<std::string> names_;
    std::vector<uint32_t> tried_;
    uint32_t detectedBaud_ = 0;
    std::string receiverPort_, error_;
};

}  // namespace lissomar
