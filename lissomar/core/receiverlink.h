#pragma once
// The command link to one receiver over either carrier (a Bluetooth socket
// or a serial port, both as byte transports): commands out, input drained,
// binary logs in, and the pauses the receiver needs, all on the session's
// clock. The two carriers differ only in their waits.

#include <chrono>
#include <string_view>

#include "lissomar/core/oem4log.h"
#include "platform/transport/transport.h"

namespace lissomar {

using Millis = std::chrono::milliseconds;

enum class LinkKind { Bluetooth, Serial };

class ReceiverLink {
public:
    ReceiverLink(transport::ByteTransport& transport, transport::WaitContext& waits, LinkKind kind)
        : transport_(transport), waits_(waits), kind_(kind), reader_(transport, waits) {}

    LinkKind Kind() const { return kind_; }
    transport::WaitContext& Waits() { return waits_; }
    transport::ByteTransport& Transport() { return transport_; }
    // Drops input not yet read (queued and held).
    void PurgeInput();

    // SendCommandSocket / WriteCommandSerial: the whole text, then 200 ms.
    // True when every byte went out.
    bool SendCommand(std::string_view text);
    // DrainSocket / DrainSerial: discards input until the link is quiet.
    void Drain();
    // One log within `budget` (ReadOem4LogSocket / ReadOem4LogSerial).
    bool ReadLog(Oem4Log* log, Millis budget, size_t limit = kMaxLogBytes);
    // Whether the last read found the link gone (the peer closed or failed).
    bool Gone() const { return lastIo_ == transport::Io::Failed; }
    // Up to `max` bytes that come within `budget` (the ASCII answers).
    std::string ReadText(size_t max, Millis budget);
    void Pause(Millis wait);

    // How long a transfer block may take to come.
    Millis BlockTimeout() const { return kind_ == LinkKind::Bluetooth ? Millis(1000) : Millis(2000); }
    // How long one look for input may wait (a socket's readiness wait, a
    // serial read's time-out).
    Millis LookTimeout() const { return kind_ == LinkKind::Bluetooth ? Millis(1000) : Millis(300); }

private:
    transport::ByteTransport& transport_;
    transport::WaitContext& waits_;
    LinkKind kind_;
    BufferedReader reader_;
    transport::Io lastIo_ = transport::Io::Ok;
};

}  // namespace lissomar
