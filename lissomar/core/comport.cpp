/*
 * Opens a serial port for talking to a receiver and finds the speed at which the receiver answers.
 * DetectBaudRate opens the port at one rate after another until a binary version log comes back,
 * then looks for the receiver's own port name in the text form of that log. OpenConnection relies
 * on the rate and name kept from that search, so the search has to come first. Opening always
 * closes what was open before.
 */
#include "lissomar/core/comport.h"

#include <algorithm>
#include <iterator>

#include "platform/serial/port.h"
#include "platform/serial/portlist.h"

namespace lissomar {

namespace {
constexpr uint32_t kSearchRates[] = {9600, 115200, 38400, 4800, 19200, 57600, 9600};
static_assert(std::size(kSearchRates) == CComPort::kSearchRateCount);
constexpr uint32_t kFastRate = 115200;
// The order matters, because the search takes the first name found anywhere in the text: "XCOM2"
// contains "COM2", so the XCOM names must stand before the COM names.
constexpr const char* kPortNames[] = {"USB", "XCOM2", "XCOM3", "COM1", "COM2", "COM3"};
constexpr int kMaxPorts = 100;
}  // namespace

// Later characters count more, which puts COM9 (404) before COM10 (572), where plain text order
// would put COM10 first.
int PortNameWeight(std::string_view name) {
    int weight = 0;
    for (size_t i = 0; i < name.size(); ++i)
        weight += static_cast<int>(i) * static_cast<unsigned char>(name[i]);
    return weight;
}

void SortPortNames(std::vector<std::string>& names) {
    // A label weighs as its COM name: the device beside it does not count.
    auto weight = [](std::string_view label) { return PortNameWeight(label.substr(0, label.find(' '))); };
    std::stable_sort(names.begin(), names.end(),
                     [&](const std::string& a, const std::string& b) { return weight(a) < weight(b); });
}

void SetReceiverLine(transport::SerialTransport& port, uint32_t baud) {
    serial::LineSettings line;
    line.baud = baud;
    port.Device().Configure(line);
    if (transport::ModemLines* lines = port.Lines()) {
        lines->SetDtr(false);
        lines->SetRts(false);
    }
}

bool CComPort::Open(const std::string& portName, uint32_t baud) {
    Close();
    std::optional<std::string> path = serial::DevicePathOf(portName);
    if (!path) {
        error_ = "'" + portName + "' is not a serial port name.";
        return false;
    }
    serial::OpenError why = serial::OpenError::None;
    auto t = transport::SerialTransport::Open(*path, &why, &error_);
    if (!t)
        return false;
    SetReceiverLine(*t, baud);
    // The link is built on *transport_, so the transport is stored first, and Close drops the two
    // in the opposite order.
    transport_ = std::move(t);
    link_ = std::make_unique<ReceiverLink>(*transport_, waits_, LinkKind::Serial);
    return true;
}

void CComPort::Close() {
    link_.reset();
    transport_.reset();
}

int CComPort::EnumeratePorts() {
    names_.clear();
    for (const serial::PortEntry& port : serial::ListPorts())
        if (port.number <= kMaxPorts)
            names_.push_back(port.Label());
    SortPortNames(names_);
    return static_cast<int>(names_.size());
}

// Needs an open link. Reads and discards for at most five rounds, stopping early at the first
// empty read, so a receiver that keeps sending cannot hold the search here.
void CComPort::Flush() {
    for (int i = 0; i < 5; ++i) {
        if (link_->ReadText(1024, link_->LookTimeout()).empty())
            break;
        link_->Pause(Millis(100));
    }
    link_->PurgeInput();
}

CComPort::Search CComPort::DetectBaudRate(const std::string& portName, const std::function<void(uint32_t)>& trying) {
    Close();
    tried_.clear();
    for (uint32_t rate : kSearchRates) {
        if (trying)
            trying(rate);
        if (waits_.Cancelled()) {
            Close();
            return Search::Cancelled;
        }
        tried_.push_back(rate);
        if (!Open(portName, rate))
            return Search::PortFailed;
        link_->Pause(Millis(2000));
        // Running logs are stopped and leftover input is discarded before the question, so that
        // the log read next is the answer to it.
        link_->SendCommand("interfacemode thisport VAVUZOD VAVUZOD OFF\r\n");
        link_->SendCommand("unlogall thisport\r\n");
        Flush();
        link_->SendCommand("log versionb\r\n");
        Oem4Log answer;
        if (!link_->ReadLog(&answer, Millis(2000), kSearchLogBytes)) {
            Close();
            continue;
        }
        // Kept before the name is looked for, so the rate is known even when the result is
        // NoPortName.
        detectedBaud_ = rate;
        link_->SendCommand("log versiona\r\n");
        link_->Pause(Millis(500));
        const std::string text = link_->ReadText(1024, link_->LookTimeout());
        Close();
        for (const char* name : kPortNames) {
            if (text.find(name) != std::string::npos) {
                receiverPort_ = name;
                return Search::Found;
            }
        }
        return Search::NoPortName;
    }
    return Search::NoAnswer;
}

bool CComPort::OpenConnection(const std::string& portName) {
    if (!Open(portName, detectedBaud_))
        return false;
    // With 9600 detected on COM1 this sends "com COM1 115200" at 9600, then reopens the local side
    // at the new rate. If that second Open fails, IsOpen() below reports it.
    if (detectedBaud_ != kFastRate && receiverPort_.find("USB") == std::string::npos) {
        link_->SendCommand("com " + receiverPort_ + " " + std::to_string(kFastRate) + "\r\n");
        Close();
        Open(portName, kFastRate);
    }
    return IsOpen();
}

}  // namespace lissomar
