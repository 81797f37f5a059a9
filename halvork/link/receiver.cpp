/*
 * Sends text commands to the receiver and looks for the answers in the port's read buffer. Both
 * connect paths open the port, let it settle and accept the link only if ReadVersion succeeds.
 * ReadVersion requests a log, ReadLog moves it from the buffer into log_, and CapabilitiesOfLog
 * turns it into the public support flags. Commands with a text answer go through SendChecked and
 * AwaitResponse instead. log_ holds the last log taken, so GetLogId only tells something after a
 * successful ReadLog.
 */
#include "halvork/link/receiver.h"

#include <algorithm>
#include <cstring>

#include "classlib/base/bytefield.h"
#include "classlib/base/numparse.h"
#include "classlib/base/oemframe.h"
#include "halvork/link/notice.h"
#include "platform/os/textcase.h"

namespace halvork {

namespace {

// Tried in this order; 9600 comes first and is tried once more at the end.
constexpr int kSearchRates[] = {9600, 115200, 38400, 4800, 19200, 57600, 9600};
constexpr int kCommandPauseMs = 200;
constexpr int kSettleMs = 2000;
constexpr uint32_t kVersionWaitMs = 2000;
constexpr int kResponseWaitMs = 2000;
constexpr uint8_t kSync[3] = {oemframe::kSync0, oemframe::kSync1, oemframe::kOem4Sync2};
constexpr int kModelOffset = 4, kVersionOffset = 52, kTextSize = 16;

// A text that fills all 16 bytes has no terminator, so the length is bounded.
std::string_view Text16(const uint8_t* at) {
    const auto* c = reinterpret_cast<const char*>(at);
    return std::string_view(c, strnlen(c, kTextSize));
}

}  // namespace

double VersionNumber(std::string_view text) {
    text = text.substr(0, std::min<size_t>(text.size(), kTextSize));
    double value = 0;
    return pScanDouble(text.data(), text.data() + text.size(), value) ? value : 0;
}

Capabilities ReadCapabilities(const uint8_t* body, int bytes, uint8_t modelBefore) {
    bytes = std::clamp(bytes, 0, kVersionWorkArea);
    Capabilities c;
    c.model = modelBefore;
    // Use only with an index for which FindVersionComponent returned true; that keeps the record
    // inside the body. Record 1 starts at 4 + 108 = 112, its version text at 164.
    auto record = [&](int i) { return body + 4 + i * kVersionRecordSize; };

    int card = 0;
    const bool haveCard = ISReceiver::FindVersionComponent(body, bytes, kReceiverCardComponent, &card);
    // Tests the model known before this reply, not the one read just below.
    if (haveCard && modelBefore == 0 && VersionNumber(Text16(record(card) + kVersionOffset)) >= 3.2)
        c.glonassCorrections = true;

    int product = 0;
    if (ISReceiver::FindVersionComponent(body, bytes, kProductComponent, &product)) {
        // A product of any other name is model 0, and its version decides: 1.5 gives RTCM V3 only,
        // 2.0 adds GLONASS.
        c.model = os::EqualsNoCase(Text16(record(product) + kModelOffset), "HalvorE DX") ? 1 : 0;
        const double version = VersionNumber(Text16(record(product) + kVersionOffset));
        if (c.model == 1)
            c.rtcmV3 = true;
        else if (version >= 2.0)
            c.glonass = c.rtcmV3 = true;
        else if (version >= 1.1)
            c.rtcmV3 = true;
    }
    // Has to follow the product lookup, as it needs the model just found. A capital G anywhere in
    // the card's model text is enough.
    if (haveCard && c.model == 1 && Text16(record(card) + kModelOffset).find('G') != std::string_view::npos)
        c.glonassCorrections = c.glonass = true;
    return c;
}

Capabilities CapabilitiesOfLog(const uint8_t* log, int logBytes, uint8_t modelBefore) {
    std::array<uint8_t, kVersionWorkArea> body{};
    int bodyBytes = 0;
    if (logBytes >= oemframe::kOem4FieldsSize) {
        const int header = oemframe::Oem4HeaderLength(log);
        const int held = std::max(logBytes - header - oemframe::kCrcSize, 0);
        // The smallest of three limits: the length the header claims, what the log really holds,
        // and the work area. With a 28-byte header and a 4-byte CRC, a 300-byte log holds 268,
        // even if its header claims 600.
        bodyBytes = std::min({oemframe::Oem4BodyLength(log), held, kVersionWorkArea});
        std::memcpy(body.data(), log + header, static_cast<size_t>(bodyBytes));
    }
    return ReadCapabilities(body.data(), bodyBytes, modelBefore);
}

ISReceiver::ISReceiver(transport::WaitContext& waits, std::filesystem::path libraryFolder)
    : port_(waits, std::move(libraryFolder)) {}

ISReceiver::~ISReceiver() { Disconnect(); }

void ISReceiver::Disconnect() { port_.Close(); }

bool ISReceiver::ConnectSerial(const std::string& portName) {
    if (GetCurrentBaudRateAndPort(portName))
        return true;
    DebugTrace(0, "Error in GetCurrentBaudRateAndPort");
    return false;
}

bool ISReceiver::GetCurrentBaudRateAndPort(const std::string& portName) {
    port_.Close();
    portName_ = portName;
    // A silent line costs at least 4.4 s per rate: 2 s to settle, two command pauses of 200 ms and
    // the 2 s log wait, so about 31 s for all seven.
    for (int rate : kSearchRates) {
        if (!port_.Open(portName, rate)) {
            DebugTrace(0, "Failed to open COM port. Already open.");
            // Failing to open ends the search, since another speed is only worth trying on a port
            // that opens.
            return false;
        }
        port_.Pause(kSettleMs);
        if (ReadVersion()) {
            nBaudRate = rate;
            return true;
        }
        port_.Close();
    }
    DebugTrace(0, "Did not find reciever at any baud rate.");
    return false;
}

bool ISReceiver::ConnectBluetooth(const uint8_t address[6]) {
    port_.Close();
    std::memcpy(address_, address, sizeof address_);
    if (!port_.OpenBluetooth(address)) {
        DebugTrace(0, "Failed to open Bluetooth port.");
        return false;
    }
    port_.Pause(kSettleMs);
    if (!ReadVersion()) {
        DebugTrace(0, "Did not find reciever at specified bluetooth address.");
        return false;
    }
    return true;
}

bool ISReceiver::SendCommand(std::string_view line) {
    const int written = port_.Write(line.data(), static_cast<int>(line.size()));
    port_.Pause(kCommandPauseMs);
    // True says only that the whole line was written, not that the receiver accepted it.
    return written >= static_cast<int>(line.size());
}

void ISReceiver::SendWideCommand(std::u16string_view line) { SendCommand(WideToAnsi(line)); }

// The wait ends early only for sync bytes after the buffer's first byte, as
// the receivers' replies begin with an echo or a line end.
bool ISReceiver::ReadLog(uint32_t timeoutMs) {
    os::Clock& clock = port_.Waits().Clock();
    const auto start = clock.Monotonic();
    int found = -1;
    for (;;) {
        port_.UpdateReadBuffer();
        found = port_.Find(0, kSync, 3);
        // A sync at index 0 does not shorten the wait, but it is still examined once the time is
        // up. The extra pause lets the rest of the log arrive.
        if (timeoutMs > 0 && found > 0) {
            port_.Pause(kCommandPauseMs);
            port_.UpdateReadBuffer();
            break;
        }
        const auto elapsed =
            std::chrono::duration_cast<std::chrono::milliseconds>(clock.Monotonic() - start).count();
        port_.Pause(10);
        if (static_cast<uint64_t>(elapsed) >= timeoutMs)
            break;
    }
    std::array<uint8_t, kLogAreaSize> scratch{};
    while (found >= 0) {
        // Only a look: the bytes stay in the buffer until the verdict is known.
        const int n = port_.Read(scratch.data(), kLogAreaSize, found, false);
        size_t frame = 0;
        switch (oemframe::CheckOem4Log(scratch.data(), static_cast<size_t>(n), kLogAreaSize, &frame)) {
        case oemframe::Oem4Verdict::kWhole:
            log_.fill(0);
            if (port_.Read(log_.data(), static_cast<int>(frame), found, true) < static_cast<int>(frame)) {
                DebugTrace(0, "Error in 'ISReceiver::ReadLog'. Unexpected error whilst reading COM port buffer.");
                return false;
            }
            logBytes_ = static_cast<int>(frame);
            return true;
        case oemframe::Oem4Verdict::kIncomplete:
            DebugTrace(0, "ISReceiver::ReadLog: Don't have entire log yet");
            // Nothing of the partial log is consumed, so a later call can find it again.
            return false;
        case oemframe::Oem4Verdict::kRefused:
            // Only its sync bytes go: a log that begins inside it is found next.
            DebugTrace(0, "ReadLog - Error found garbage header, tossinging.");
            // Reads no bytes but consumes everything up to the offset: a sync at 5 drops 8 bytes.
            // Each round therefore shortens the buffer and the loop ends.
            port_.Read(scratch.data(), 0, found + 3, true);
            found = port_.Find(0, kSync, 3);
            break;
        }
    }
    return false;
}

uint16_t ISReceiver::GetLogId() const { return bytefield::GetLE<uint16_t>(log_.data() + 4); }

bool ISReceiver::FindVersionComponent(const uint8_t* body, int bodyBytes, uint32_t type, int* index) {
    *index = 0;
    if (bodyBytes < 4)
        return false;
    const uint32_t count = bytefield::GetLE<uint32_t>(body);
    // Only the records the body holds.
    const uint32_t held = static_cast<uint32_t>((bodyBytes - 4) / kVersionRecordSize);
    // The first match wins. A count of 50 in a 268-byte body is cut to (268 - 4) / 108 = 2
    // records.
    for (uint32_t i = 0; i < std::min(count, held); ++i) {
        if (bytefield::GetLE<uint32_t>(body + 4 + i * kVersionRecordSize) == type) {
            *index = static_cast<int>(i);
            return true;
        }
    }
    return false;
}

bool ISReceiver::ReadVersion() {
    SendCommand("unlogall\r\n");
    // Drops logs already under way, so that the next one found is likely the VERSION log; any
    // other id fails the call and leaves the flags unchanged.
    port_.Flush();
    SendCommand("log versionb\r\n");
    if (!ReadLog(kVersionWaitMs) || GetLogId() != kVersionLogId)
        return false;
    const Capabilities c = CapabilitiesOfLog(log_.data(), logBytes_, nReceiverModel);
    nReceiverModel = c.model;
    bSupportsGlonass = c.glonass;
    bSupportsRtcmV3 = c.rtcmV3;
    bSupportsGlonassCorrections = c.glonassCorrections;
    return true;
}

Response ISReceiver::AwaitResponse() {
    os::Clock& clock = port_.Waits().Clock();
    const auto start = clock.Monotonic();
    static constexpr char kOk[] = "<OK", kError[] = "<ERROR";
    for (;;) {
        const int ok = port_.Find(0, kOk, 3);
        const int error = port_.Find(0, kError, 6);
        if (ok >= 0 || error >= 0) {
            // The earlier marker is the answer to this command: "<ERROR" at 4 and "<OK" at 30 is a
            // refusal.
            const bool refused = error >= 0 && (ok < 0 || error < ok);
            const int at = refused ? error : ok;
            // Consume the answer's line too.
            int end = port_.Find(at, "\r\n", 2);
            // Without a line end yet, all that is buffered goes.
            end = end < 0 ? port_.FillCount() : end + 2;
            std::array<uint8_t, 1> none{};
            port_.Read(none.data(), 0, end, true);
            return refused ? Response::Refused : Response::Ok;
        }
        // Checked after the search, so an answer already in the buffer counts even when the time
        // is up.
        if (clock.Monotonic() - start >= std::chrono::milliseconds(kResponseWaitMs))
            return Response::None;
        if (port_.UpdateReadBuffer() == 0)
            port_.Pause(kCommandPauseMs);
        if (!port_.IsOpen())
            return Response::None;
    }
}

Response ISReceiver::SendChecked(std::string_view line) {
    // An old "<OK" left in the buffer would otherwise be taken for this command's answer.
    port_.Flush();
    if (!SendCommand(line))
        return Response::None;
    return AwaitResponse();
}

bool ISReceiver::DeleteGroup() {
    const Response r = SendChecked("group del POWERUP\r\n");
    port_.Flush();
    // A refusal and no answer at all both give false.
    return r == Response::Ok;
}

}  // namespace halvork
