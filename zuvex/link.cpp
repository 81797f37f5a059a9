/*
 * Carries messages to and from the receiver over a serial port or an infrared link, chosen by mode
 * at each call. Connect opens the link and sends an init message, on serial at one baud rate after
 * another until one is acknowledged. Send succeeds only when the matching acknowledgement arrives,
 * and Receive then waits for the reply; both search the incoming frames with AwaitFrame. The form
 * shares the public fields such as mode and portIndex, so these must stay as they are from Connect
 * to Disconnect.
 */
#include "zuvex/link.h"

#include <cstring>
#include <functional>
#include <span>

#include "classlib/base/bytefield.h"
#include "indep/ncmc/ncmc.h"
#include "platform/serial/port.h"
#include "platform/transport/fdtransport.h"
#include "platform/transport/irdatransport.h"
#include "zuvex/strings.h"

namespace zuvex {

// Reads frames until accept takes one; frames it turns down are dropped and the search goes on.
// False covers timeout, cancel and a failed link alike.
bool AwaitFrame(transport::ByteTransport& link, transport::WaitContext& waits, const transport::Deadline& deadline,
                const FrameTest& accept)
{
    // Past the deadline only the frame under way is finished: at most one
    // frame's bytes more, so a line that keeps sending ends the wait too.
    size_t lateBytes = 0;
    // Bytes are fetched singly because the reader lives only for this call. A larger read could
    // take the start of a reply along with its acknowledgement, and the next AwaitFrame would
    // never see it.
    ncmc::NcmcReader reader({[&](uint8_t* byte) {
                                 if (deadline.Passed(waits.Clock()) && ++lateBytes > ncmc::kMaxFrame + ncmc::kSumSize)
                                     return false;
                                 size_t got = 0;
                                 return transport::Read(link, waits, byte, 1, &got, deadline) == transport::Io::Ok &&
                                        got == 1;
                             },
                             [&] { return waits.Cancelled() || deadline.Passed(waits.Clock()); }, &waits.Clock()});
    const transport::Millis bound = deadline.Left(waits.Clock(), std::chrono::hours(1));
    std::vector<uint8_t> frame;
    while (reader.ReadFrame(frame, ncmc::kMaxFrame - 2, bound) == ncmc::NcmcReader::Status::kOk)
        if (ncmc::Seal(frame) && accept(frame.data(), frame.size() - ncmc::kSumSize))
            return true;
    return false;
}

namespace {

using transport::Millis;

bool IsAckFor(const NCMCMessage& message, const uint8_t* frame, size_t length)
{
    // The size is tested first, so NCMCIsAckFor only looks into a frame of full acknowledgement
    // size.
    return length + ncmc::kSumSize == kAckFrameSize && NCMCIsAckFor(frame, message.Id());
}

bool IsReply(NCMCMessage& message, const uint8_t* frame, size_t length)
{
    // The order matters: Decode runs only once the id and the exact length fit, so frames of
    // another kind leave message alone. The checksum is read little-endian from just behind the
    // payload.
    return frame[1] == message.Id() && length == ncmc::kHeaderSize + message.Length() &&
           message.Decode(frame + ncmc::kHeaderSize, bytefield::GetLE<uint16_t>(frame + length));
}

// Gives the number of a text, which CheckPortStatus looks up; a status not listed gets the general
// one, 2000.
uint32_t PortStatusText(int32_t status)
{
    switch (status) {
    case kPortBadBaud: return 2003;
    case -24:
    case kPortNotFound:
    case -2: return 2004;
    case kPortUnrecognised: return 2006;
    case kPortNoMemory: return 2001;
    case kPortInUse: return 2002;
    default: return 2000;
    }
}

int32_t StatusOf(serial::OpenError error)
{
    switch (error) {
    case serial::OpenError::NotFound: return kPortNotFound;
    case serial::OpenError::InUse: return kPortInUse;
    case serial::OpenError::NotATerminal: return kPortUnrecognised;
    default: return kPortFailed;
    }
}

}  // namespace

// Both references are kept, so the status box and the wait context must outlive the link.
// TFormZuvex sees to this by declaring waits_ before link_.
ReceiverLink::ReceiverLink(StatusLines& status, transport::WaitContext& waits) : status_(status), waits_(waits) {}

ReceiverLink::~ReceiverLink()
{
    // Both kinds are closed whatever mode says, since mode can have been changed after the link
    // was opened.
    ClosePort();
    CloseIrdaLink();
}

bool ReceiverLink::Connect() { return mode == Mode::Serial ? ConnectSerial() : ConnectIrDA(); }

void ReceiverLink::Disconnect()
{
    if (mode == Mode::Serial)
        DisconnectSerial();
    else
        DisconnectIrDA();
}

bool ReceiverLink::Send(const NCMCMessage& message)
{
    return mode == Mode::Serial ? SendMessageSerial(message) : SendMessageIrDA(message);
}

bool ReceiverLink::Receive(NCMCMessage& message)
{
    return mode == Mode::Serial ? ReceiveMessageSerial(message) : ReceiveMessageIrDA(message);
}

// --- serial ---

void ReceiverLink::OpenPort(int32_t baud)
{
    // Set even if opening fails, so that CheckPortStatus reports the reason from portStatus_
    // instead of text 2007. The old port is released before the device is opened again.
    portMade_ = true;
    port_.reset();
    if (baud > kBaudCycle.back()) {
        portStatus_ = kPortBadBaud;
        return;
    }
    serial::OpenError error = serial::OpenError::None;
    auto port = transport::SerialTransport::Open(serial::DevicePathOfIndex(portIndex), &error);
    if (!port) {
        portStatus_ = StatusOf(error);
        return;
    }
    serial::LineSettings line;
    line.baud = static_cast<uint32_t>(baud);
    if (!port->Device().Configure(line)) {
        portStatus_ = kPortBadBaud;
        return;
    }
    // Stored only after Configure succeeded; on the failing paths port_ stays null and the local
    // object closes the device.
    port_ = std::move(port);
    if (transport::ModemLines* lines = port_->Lines()) {
        lines->SetDtr(true);
        lines->SetRts(true);
    }
    // Drops what came in before the line was set up, so the first search does not start on stale
    // bytes.
    port_->PurgeInput();
    port_->PurgeOutput();
    portStatus_ = kPortOk;
}

void ReceiverLink::OpenOver(std::unique_ptr<transport::ByteTransport> link)
{
    // Takes ownership of a link that is already open and leaves the same state as a successful
    // OpenPort, without touching portIndex, the modem lines or the buffers.
    mode = Mode::Serial;
    portMade_ = true;
    portStatus_ = kPortOk;
    port_ = std::move(link);
}

void ReceiverLink::ClosePort()
{
    // Not every transport has modem lines, hence the test. portStatus_ may still read kPortOk
    // afterwards, which is why CheckPortStatus looks at port_ too.
    if (port_ && port_->Lines()) {
        port_->Lines()->SetDtr(false);
        port_->Lines()->SetRts(false);
    }
    port_.reset();
}

// With show false a failed port is not reported, for callers that have already shown it; a port
// never made is reported either way.
bool ReceiverLink::CheckPortStatus(bool show)
{
    if (!portMade_) {
        status_.AddLine(Text(2007));
        return false;
    }
    if (portStatus_ == kPortOk && port_)
        return true;
    if (show)
        status_.AddLine(Text(PortStatusText(portStatus_)));
    return false;
}

int32_t ReceiverLink::FindBaudIndex()
{
    // Used when currentBaud is not in the table.
    baudPosition_ = 3;  // 19200
    for (size_t i = 0; i < kBaudCycle.size(); ++i)
        if (kBaudCycle[i] == currentBaud)
            baudPosition_ = i;
    return kBaudCycle[baudPosition_];
}

bool ReceiverLink::NextBaudRate(int32_t* rate)
{
    // Steps through the table and wraps at its end. Starting from 19200 at position 3, it gives
    // the entries after it, then those from 0 on, and returns false on reaching 19200 again, so a
    // round tries each rate once.
    baudPosition_ = (baudPosition_ + 1) % kBaudCycle.size();
    *rate = kBaudCycle[baudPosition_];
    return *rate != currentBaud;
}

bool ReceiverLink::ConnectSerial()
{
    // Starts with the rate that worked last, so a repeated connect usually needs one attempt. The
    // loop ends on an acknowledgement, on a port that does not open, or when the round of rates is
    // complete.
    int32_t rate = FindBaudIndex();
    const int line = status_.AddLine(BrandText(brand, 1001, 1020) + std::to_string(portIndex + 1) + "...");
    OpenPort(rate);
    const NCMCMsgInitLink init;
    bool answered = false;
    while (CheckPortStatus(true)) {
        tried_.push_back(rate);
        if (SendMessageSerial(init)) {
            answered = true;
            break;
        }
        if (!NextBaudRate(&rate))
            break;
        // Extends the line added at the start, so the user sees one more pair of dots for each
        // further rate.
        status_.AppendTo(line, "..");
        ClosePort();
        OpenPort(rate);
    }
    if (CheckPortStatus(false) && answered) {
        // Changed only after success: during the search NextBaudRate needs the old value to know
        // when the round is complete.
        currentBaud = rate;
        status_.AddLine(BrandText(brand, 1005, 1021));
        return true;
    }
    status_.AddLine(BrandText(brand, 1002, 1022));
    status_.AddLine(Text(1003));
    DisconnectSerial();
    return false;
}

void ReceiverLink::DisconnectSerial()
{
    ClosePort();
    // Without this a later CheckPortStatus would report the status of the closed port.
    portMade_ = false;
}

bool ReceiverLink::SendOver(transport::ByteTransport& link, const NCMCMessage& message, int ackMs)
{
    uint8_t buffer[256] = {};
    const int length = message.Encode(buffer);
    size_t written = 0;
    // The write's own result is not used, since a message that did not get out brings no
    // acknowledgement. The acknowledgement time starts after the write and so is not shortened by
    // a slow one.
    transport::Write(link, waits_, buffer, static_cast<size_t>(length), &written, waits_.After(Millis(kWriteMs)));
    return AwaitFrame(link, waits_, waits_.After(Millis(ackMs)),
                      [&](const uint8_t* frame, size_t n) { return IsAckFor(message, frame, n); });
}

bool ReceiverLink::ReceiveOver(transport::ByteTransport& link, NCMCMessage& message, int waitMs)
{
    // The message says what to look for, by its id and length, and also receives the decoded
    // content.
    return AwaitFrame(link, waits_, waits_.After(Millis(waitMs)),
                      [&](const uint8_t* frame, size_t n) { return IsReply(message, frame, n); });
}

bool ReceiverLink::SendMessageSerial(const NCMCMessage& message)
{
    if (!port_)
        return false;
    // An acknowledgement left from an earlier message must not count for this one. It also drops
    // unread replies, so call Receive before the next Send.
    port_->PurgeInput();
    port_->PurgeOutput();
    return SendOver(*port_, message, kSerialAckMs);
}

bool ReceiverLink::ReceiveMessageSerial(NCMCMessage& message)
{
    // No purge here: the reply may already be waiting behind the acknowledgement.
    return port_ && ReceiveOver(*port_, message, kSerialReplyMs);
}

// --- infrared ---

bool ReceiverLink::ConnectIrDA()
{
    status_.AddLine(BrandText(brand, 1015, 1029) + irdaDeviceName + "...");
    // Turns the name into the device id that GetIrdaLink needs, so it has to come before any
    // infrared traffic.
    if (FindIrdaDeviceId(irdaDeviceName, irdaDeviceId_) != kSOk) {
        status_.AddLine(BrandText(brand, 1002, 1022));
        status_.AddLine(Text(1003));
        return false;
    }
    transport::IrdaTransport(GetIrdaLink()).PurgeInput();
    if (SendMessageIrDA(NCMCMsgInitLink())) {
        status_.AddLine(BrandText(brand, 1005, 1021));
        return true;
    }
    status_.AddLine(BrandText(brand, 1002, 1022));
    status_.AddLine(Text(1003));
    CloseIrdaLink();
    return false;
}

void ReceiverLink::DisconnectIrDA()
{
    CloseIrdaLink();
    // The next ConnectIrDA looks the id up again from the name.
    std::memset(irdaDeviceId_, 0, sizeof irdaDeviceId_);
}

irda::IrdaHandle ReceiverLink::GetIrdaLink()
{
    irda::IrdaDeviceRecord record;
    std::memcpy(record.address, irdaDeviceId_, sizeof record.address);
    std::strncpy(record.serviceName, kIrdaService, sizeof record.serviceName - 1);
    record.callerValue1 = 5000;
    record.readTimeout = 3000;
    record.callerValue2 = 3000;
    os::Clock& clock = waits_.Clock();
    const auto start = clock.Monotonic();
    // A held link is probed before it is handed out, and one that no longer answers is closed and
    // opened anew. A newly opened link is not returned directly but passes the same probe on the
    // next turn. With pauses of 500 ms, ten seconds allow about twenty attempts.
    while (clock.Monotonic() - start < Millis(kIrdaWaitMs)) {
        if (link_) {
            irda::IrdaDeviceRecord held;
            if (irda::IrdaPortGetDevice(link_, &held) == irda::kIrdaOk)
                return link_;
            irda::IrdaPortClose(link_);
            link_ = nullptr;
        }
        irda::IrdaHandle opened = nullptr;
        if (IrdaDevicePresent() && irda::IrdaPortOpen(&opened, record) == irda::kIrdaOk)
            link_ = opened;
        // A pause between attempts, rather than a busy loop for ten seconds.
        if (!link_)
            clock.SleepFor(Millis(500));
    }
    return nullptr;
}

void ReceiverLink::CloseIrdaLink()
{
    if (link_)
        irda::IrdaPortClose(link_);
    // Cleared so that a second call, for example from the destructor, does not close the handle
    // twice.
    link_ = nullptr;
}

bool ReceiverLink::SendMessageIrDA(const NCMCMessage& message)
{
    irda::IrdaHandle link = GetIrdaLink();
    if (!link)
        return false;
    uint8_t buffer[256] = {};
    const int length = message.Encode(buffer);
    if (irda::IrdaPortWrite(link, buffer, length) != 0)
        return false;
    transport::IrdaTransport t(link);
    return AwaitFrame(t, waits_, waits_.After(Millis(kIrdaWaitMs)),
                      [&](const uint8_t* frame, size_t n) { return IsAckFor(message, frame, n); });
}

bool ReceiverLink::ReceiveMessageIrDA(NCMCMessage& message)
{
    irda::IrdaHandle link = GetIrdaLink();
    if (!link)
        return false;
    transport::IrdaTransport t(link);
    return ReceiveOver(t, message, kIrdaWaitMs);
}

// --- request and reply ---

bool ReceiverLink::ReadStatusConfig(NCMCMsgStatusConfig& status)
{
    // The reply is awaited only if the request was acknowledged.
    return Send(NCMCDataRequest70(3)) && Receive(status);
}

bool ReceiverLink::ReadReceiverStatus(int* maskDegrees)
{
    NCMCMsgRxStatus reply;
    // On failure maskDegrees is left as it was.
    if (!Send(NCMCDataRequest(ncmc::kMsgReceiverStatus)) || !Receive(reply))
        return false;
    *maskDegrees = reply.ElevationMaskDegrees();
    return true;
}

// --- infrared devices ---

int32_t ListIrdaDeviceNames(std::vector<std::string>& names)
{
    // Names are added to those already in the vector. Finding no device is a failure like any
    // other, which IrdaDevicePresent relies on. strnlen bounds names that fill their field without
    // a terminator.
    irda::IrdaDeviceEntry entries[irda::kIrdaMaxDevices];
    uint32_t count = irda::kIrdaMaxDevices;
    if (irda::IrdaEnumDevices(0, &count, entries) != irda::kIrdaOk || count == 0)
        return kEFail;
    for (uint32_t i = 0; i < count; ++i)
        names.emplace_back(entries[i].name, strnlen(entries[i].name, sizeof entries[i].name));
    return kSOk;
}

int32_t FindIrdaDeviceId(const std::string& name, uint8_t* id)
{
    if (!id)
        return kEInvalidArg;
    // Goes through the devices in batches: if the first call gives 3, the next starts at 3, until
    // a batch is empty. The first exact match wins when names repeat. The id buffer needs room for
    // 4 bytes and is written only on success.
    uint32_t first = 0;
    // At most the devices in range: the enumeration ends there.
    while (first < static_cast<uint32_t>(irda::kIrdaMaxDevices)) {
        irda::IrdaDeviceEntry entries[irda::kIrdaMaxDevices];
        uint32_t count = irda::kIrdaMaxDevices;
        if (irda::IrdaEnumDevices(first, &count, entries) != irda::kIrdaOk || count == 0)
            return kEFail;
        for (uint32_t i = 0; i < count; ++i)
            if (std::string(entries[i].name, strnlen(entries[i].name, sizeof entries[i].name)) == name) {
                std::memcpy(id, entries[i].address, 4);
                return kSOk;
            }
        first += count;
    }
    return kEFail;
}

bool IrdaDevicePresent()
{
    std::vector<std::string> names;
    return ListIrdaDeviceNames(names) == kSOk;
}

}  // namespace zuvex
