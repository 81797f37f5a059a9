/*
 * Puts a caller-friendly face on the serial layer: settings records are converted to and from its
 * configuration, and its codes largely become counts or 0/1 results. What only one of the two
 * records can hold is kept per handle in g_extra, which both conversions read and write, so they
 * are more than plain translations. Reads wait through PortAwaitRx, while pauses go through a
 * clock in short slices that run the message pump or a session's idle work. Separate mutexes guard
 * the map and the pump.
 */
#include "nerabell/port/portwrapper.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "nerabell/port/clockwait.h"
#include "platform/os/clock.h"
#include "platform/protocol/checksum.h"
#include "platform/protocol/lineassembler.h"

namespace nerabell::port {

namespace {

// What the settings record cannot carry, per port: the caller values and
// the flow-control flags of the layer's record.
struct PortExtra {
    int32_t callerValue[5] = {};
    // Saved by FromConfig and put back by ToConfig, so that a settings change does not switch the
    // flow control off.
    uint8_t xonXoff = 0, ctsHandshake = 0, dsrHandshake = 0;
};

// Held just for the map access, not across calls into the serial layer.
std::mutex g_extraMutex;
std::map<PortHandle, PortExtra> g_extra;

std::mutex g_pumpMutex;
std::function<void()> g_pump;

// Milliseconds; PortOpen puts it in place of a time-out of 0.
constexpr int32_t kDefaultTimeout = 3000;

// The settings record's parity and stop-bit codes and the layer's.
struct CodePair {
    int32_t record;
    uint8_t layer;
};
constexpr CodePair kParities[] = {{kParityEven, kComParityEven},
                                  {kParityOdd, kComParityOdd},
                                  {kParityNone, kComParityNone},
                                  {kParityMark, kComParityMark},
                                  {kParitySpace, kComParitySpace}};
constexpr CodePair kStops[] = {{kStopOne, kComStopOne}, {kStopOneHalf, kComStopOneHalf}, {kStopTwo, kComStopTwo}};

// A record code without a pair gives `otherwise`; ToConfig passes 0, which the layer accepts as
// unset.
template <size_t N>
uint8_t LayerCode(const CodePair (&pairs)[N], int32_t record, uint8_t otherwise) {
    for (const auto& p : pairs)
        if (p.record == record) return p.layer;
    return otherwise;
}

template <size_t N>
int32_t RecordCode(const CodePair (&pairs)[N], uint8_t layer, int32_t otherwise) {
    for (const auto& p : pairs)
        if (p.layer == layer) return p.record;
    return otherwise;
}

// With a handle, this also stores the record's caller values in g_extra and takes the flow-control
// flags from there. Without one, as before a port is open, the flags stay 0 and the map is not
// touched.
ComPortConfig ToConfig(const PortSettings& s, PortHandle handle) {
    ComPortConfig c;
    // The record counts ports from 0 and the layer from 1: index 2 is COM3.
    c.portNumber = s.portIndex + 1;
    c.baud = s.baud;
    c.dataBits = static_cast<uint8_t>(s.dataBits & 0xFF);
    c.parity = LayerCode(kParities, s.parity, 0);
    c.stopBits = LayerCode(kStops, s.stopBits, 0);
    c.receiveBufferSize = s.receiveBufferSize;
    c.sendBufferSize = s.sendBufferSize;
    c.reserved = s.reservedWord;
    c.readTimeout = s.readTimeout;
    c.writeTimeout = s.writeTimeout;
    c.lastError = s.lastError;
    if (handle) {
        std::lock_guard lock(g_extraMutex);
        PortExtra& extra = g_extra[handle];
        c.xonXoff = extra.xonXoff;
        c.ctsHandshake = extra.ctsHandshake;
        c.dsrHandshake = extra.dsrHandshake;
        const int32_t values[5] = {s.callerValue1, s.callerValue2, s.callerValue3, s.callerValue4, s.callerValue5};
        std::copy(std::begin(values), std::end(values), extra.callerValue);
    }
    return c;
}

// The reverse of ToConfig, with the map used the other way round: the flags are saved and the
// caller values are read back. A handle without an entry gets a new one with zeros.
PortSettings FromConfig(const ComPortConfig& c, PortHandle handle) {
    PortSettings s;
    s.portIndex = c.portNumber - 1;
    s.baud = c.baud;
    s.dataBits = c.dataBits;
    // A layer parity of 0 matches no pair and comes back as 100, whereas unset stop bits come back
    // as 0.
    s.parity = static_cast<uint8_t>(RecordCode(kParities, c.parity, 100));
    s.stopBits = RecordCode(kStops, c.stopBits, 0);
    s.reservedWord = c.reserved;
    s.readTimeout = c.readTimeout;
    s.writeTimeout = c.writeTimeout;
    s.receiveBufferSize = c.receiveBufferSize;
    s.sendBufferSize = c.sendBufferSize;
    s.lastError = c.lastError;
    if (handle) {
        std::lock_guard lock(g_extraMutex);
        PortExtra& extra = g_extra[handle];
        extra.xonXoff = c.xonXoff;
        extra.ctsHandshake = c.ctsHandshake;
        extra.dsrHandshake = c.dsrHandshake;
        s.callerValue1 = extra.callerValue[0];
        s.callerValue2 = extra.callerValue[1];
        s.callerValue3 = extra.callerValue[2];
        s.callerValue4 = extra.callerValue[3];
        s.callerValue5 = extra.callerValue[4];
    }
    return s;
}

int32_t Bool(int32_t code) { return code == kComOk ? 1 : 0; }

// A handle whose settings cannot be read gives 0, so the reads built on this ask for no waiting
// time.
int32_t ReadTimeoutOf(PortHandle handle) {
    ComPortConfig c;
    return ComPortGetConfig(handle, &c) == kComOk ? c.readTimeout : 0;
}

}  // namespace

int32_t PortLibInit() { return ComPortLibInit(); }

// The inner scope releases the map's lock before the layer is shut down. The layer's own code is
// dropped and the answer is 0.
int32_t PortLibTerm() {
    {
        std::lock_guard lock(g_extraMutex);
        g_extra.clear();
    }
    ComPortLibTerm();
    return 0;
}

int32_t PortLibVersion() { return ComPortVersion(); }

// The unsigned cast checks both ends at once: 0 to 49 pass, and -1 becomes 4294967295 and fails.
int32_t PortIndexValid(int32_t portIndex) { return static_cast<uint32_t>(portIndex) < 50u ? 1 : 0; }

PortHandle PortOpen(PortSettings* settings) {
    if (!settings) return nullptr;
    // The defaults are written into the caller's own record, which therefore shows the time-outs
    // really in use.
    if (settings->readTimeout == 0) settings->readTimeout = kDefaultTimeout;
    if (settings->writeTimeout == 0) settings->writeTimeout = kDefaultTimeout;
    PortHandle handle = nullptr;
    // There is no handle to file extras under yet, hence the null; the port opens without flow
    // control.
    if (ComPortOpen(&handle, ToConfig(*settings, nullptr)) != kComOk) return nullptr;
    std::this_thread::yield();
    {
        // A new port starts without the flow control a former port of the
        // same slot had.
        std::lock_guard lock(g_extraMutex);
        g_extra[handle] = PortExtra{};
    }
    // Called for its side effect alone: it files the caller values under the new handle. It must
    // follow the reset above, which would otherwise wipe them.
    ToConfig(*settings, handle);
    return handle;
}

// On failure the record is reset to its defaults, so no values from an earlier call remain in it.
int32_t PortGetConfig(PortHandle handle, PortSettings* settings) {
    if (!settings) return 0;
    ComPortConfig c;
    if (ComPortGetConfig(handle, &c) != kComOk) {
        *settings = PortSettings{};
        return 0;
    }
    *settings = FromConfig(c, handle);
    return 1;
}

int32_t PortSetConfig(PortHandle handle, const PortSettings& settings, const std::function<bool()>& stop) {
    ComPortConfig c = ToConfig(settings, handle);
    // Queued bytes must leave at the old speed and format before the new ones apply. The result is
    // not looked at, so the settings are applied even when the line would not drain or `stop` cut
    // the wait short.
    ComPortDrain(handle, stop);
    return Bool(ComPortSetConfig(handle, c));
}

int32_t PortSetHandshake(PortHandle handle, int32_t on) {
    ComPortConfig c;
    if (ComPortGetConfig(handle, &c) != kComOk) return 0;
    c.xonXoff = on ? 1 : 0;
    // The returned record is not needed; the call saves the new flag in g_extra, from where a
    // later PortSetConfig takes it. Without it that call would bring back the old flag.
    FromConfig(c, handle);
    return Bool(ComPortSetConfig(handle, c));
}

// Unlike its neighbours this hands back the layer's code, so 0 means success. The extras are
// erased only after a successful close; a port that failed to close keeps its caller values and
// flags.
int32_t PortClose(PortHandle handle, const std::function<bool()>& stop) {
    ComPortDrain(handle, stop);
    int32_t code = ComPortClose(handle);
    if (code == kComOk) {
        std::lock_guard lock(g_extraMutex);
        g_extra.erase(handle);
    }
    return code;
}

int32_t PortFlushTx(PortHandle handle) { return Bool(ComPortFlushTx(handle)); }
int32_t PortFlushRx(PortHandle handle) { return Bool(ComPortFlushRx(handle)); }

int32_t PortTxFree(PortHandle handle) {
    int32_t free = 0;
    return ComPortTxFree(&free, handle) == kComOk ? free : 0;
}

int32_t PortRxFree(PortHandle handle) {
    int32_t free = 0;
    return ComPortRxFree(&free, handle) == kComOk ? free : 0;
}

// One cell of the ring counts as unusable: with 4095 bytes free, 4096 - 4095 - 1 gives 0 pending.
int32_t PortTxPending(PortHandle handle) { return kComRingSize - PortTxFree(handle) - 1; }
int32_t PortRxPending(PortHandle handle) { return kComRingSize - PortRxFree(handle) - 1; }
int32_t PortRxCount(PortHandle handle) { return ComPortRxCount(handle); }
int32_t PortPeekByte(PortHandle handle, uint8_t* byte) { return Bool(ComPortPeekByte(handle, byte)); }
int32_t PortReadByte(PortHandle handle, uint8_t* byte) {
    // The time-out is the process clock's; the wait keeps the owner's
    // messages flowing.
    if (!PortAwaitRx(handle, 1, ReadTimeoutOf(handle)))
        return 0;
    return Bool(ComPortReadByte(handle, byte));
}
int32_t PortReadChar(PortHandle handle, uint8_t* byte) { return PortReadByte(handle, byte); }
int32_t PortPutByte(PortHandle handle, uint8_t byte) { return Bool(ComPortWriteByte(handle, byte)); }
int32_t PortWriteChar(PortHandle handle, uint8_t byte) { return PortPutByte(handle, byte); }

// Takes what is there, then waits for more until `count` is reached. The time-out starts anew for
// each gap, so with 3000 ms a slow sender can stretch the whole read well beyond that. A time-out
// or an error returns the bytes gathered so far.
int32_t PortRead(PortHandle handle, uint8_t* buffer, int32_t count) {
    if (!buffer || count <= 0) return 0;
    const int32_t timeout = ReadTimeoutOf(handle);
    int32_t got = 0;
    while (got < count) {
        int32_t n = ComPortReadSome(handle, buffer + got, count - got);
        if (n < 0) break;
        got += n;
        if (got < count && !PortAwaitRx(handle, 1, timeout))
            break;
    }
    return got;
}

int32_t PortWrite(PortHandle handle, const uint8_t* data, int32_t length) {
    if (!data || length <= 0) return 0;
    int32_t put = ComPortWriteSome(handle, data, length);
    if (put < 0) return 0;
    // A short write returns at once with the part that fitted, so the caller can send the rest.
    // Only a complete one waits for the line to drain.
    if (put < length) return put;
    ComPortDrain(handle);
    return length;
}

int32_t PortWriteString(PortHandle handle, const char* text) {
    if (!text) return 0;
    auto length = static_cast<int32_t>(std::strlen(text));
    return ComPortWriteSome(handle, reinterpret_cast<const uint8_t*>(text), length) == length ? length : 0;
}

int32_t PortReadLine(PortHandle handle, char* buffer, int32_t size) {
    if (!buffer || size < 2) return 0;
    // One byte is held back for the terminator: a buffer of 80 takes at most 79 characters.
    const auto room = static_cast<size_t>(size - 1);
    protocol::LineAssembler line(protocol::LineAssembler::kCrLf, room);
    auto keep = [&] {
        std::memcpy(buffer, line.Text().data(), line.Text().size());
        return static_cast<int32_t>(line.Text().size());
    };
    while (line.Text().size() < room) {
        uint8_t c;
        if (!PortReadByte(handle, &c)) {
            keep();  // the partial line stays, unterminated
            return 0;
        }
        auto step = line.Take(c);
        // Only a line that ended is terminated and reported by its length. A time-out or a full
        // buffer also copies the text but returns 0.
        if (step == protocol::LineAssembler::Step::Ended) {
            int32_t n = keep();
            buffer[n] = '\0';
            return n;
        }
        if (step == protocol::LineAssembler::Step::Full) break;
    }
    keep();
    return 0;
}

void PumpMessages() {
    std::function<void()> pump;
    {
        std::lock_guard lock(g_pumpMutex);
        // The pump is copied under the lock and called outside it, so it may take its time or call
        // SetMessagePump itself without a deadlock.
        pump = g_pump;
    }
    if (pump) pump();
}

std::function<void()> SetMessagePump(std::function<void()> pump) {
    std::lock_guard lock(g_pumpMutex);
    // After the swap the parameter holds the former pump, which the caller can keep and put back
    // later.
    std::swap(g_pump, pump);
    return pump;
}

namespace {

// Real time passed in short slices rather than spinning the processor; `stop`
// is looked at after each and ends the wait.
bool SleepInSlices(std::chrono::milliseconds real, const std::function<bool()>& stop) {
    using Steady = std::chrono::steady_clock;
    const auto until = Steady::now() + real;
    for (;;) {
        // Asked before the time is checked, so even a wait of zero length runs the callback, and
        // the pump inside it, once. True means stopped, false that the time ran out.
        if (stop())
            return true;
        const auto left = until - Steady::now();
        if (left <= Steady::duration::zero())
            return false;
        // The last slice is shortened to what is left: 12 ms pass as about 5, 5 and 2.
        std::this_thread::sleep_for(std::min<Steady::duration>(left, std::chrono::milliseconds(5)));
    }
}

uint32_t MillisSince(const os::Clock& clock, std::chrono::steady_clock::time_point start) {
    return static_cast<uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(clock.Monotonic() - start).count());
}

}  // namespace

// Returns the milliseconds that passed by the clock, which can be fewer than asked for when `stop`
// ends the wait, or more when a callback runs long.
uint32_t PortWaitMs(PortHandle, uint32_t milliseconds, const std::function<bool()>& stop) {
    // By the current clock, so that a test's manual clock lets long waits pass at once.
    os::Clock& clock = os::CurrentClock();
    const auto start = clock.Monotonic();
    if (milliseconds == 0)
        return 0;
    auto slices = [&stop](std::chrono::milliseconds real) {
        return SleepInSlices(real, [&stop] {
            // The pump runs before `stop` is asked, so a message handled in this slice can end the
            // wait at once. An empty `stop` never ends it.
            PumpMessages();
            return stop && stop();
        });
    };
    if (!stop) {
        // One wait of the clock: a manual clock passes it in one step, not
        // in thousands for a receiver search.
        clock.AwaitFor(std::chrono::milliseconds(milliseconds), slices);
        return MillisSince(clock, start);
    }
    // A manual clock passes a whole wait at once: in steps short enough
    // that a stop is seen as soon as in real time.
    constexpr std::chrono::milliseconds kStopStep{50};
    for (std::chrono::milliseconds left(milliseconds); left.count() > 0 && !stop();) {
        const auto step = std::min(left, kStopStep);
        if (clock.AwaitFor(step, slices))
            break;
        // Worked out from the start rather than by subtracting steps, so overruns do not add up:
        // of 120 ms, a first step that took 57 leaves 63.
        left = std::chrono::milliseconds(milliseconds) - std::chrono::milliseconds(MillisSince(clock, start));
    }
    return MillisSince(clock, start);
}

uint32_t PortWaitMs(PortHandle, uint32_t milliseconds, transport::WaitContext& waits) {
    os::Clock& clock = waits.Clock();
    const auto start = clock.Monotonic();
    if (milliseconds == 0)
        return 0;
    // The session's idle work runs in place of the pump. One wait of the
    // clock: a manual clock asks before and after the peers settle, so a stop
    // they cause ends the wait without moving the clock on.
    clock.AwaitFor(std::chrono::milliseconds(milliseconds), [&waits](std::chrono::milliseconds real) {
        // Cancellation is asked first, so no idle work runs once the session is cancelled. A
        // negative idle result ends the wait in the same way.
        return SleepInSlices(real, [&waits] { return waits.Cancelled() || waits.Idle() < 0; });
    });
    return MillisSince(clock, start);
}

int32_t PortSendBreak(PortHandle handle, int32_t milliseconds, const std::function<bool()>& stop) {
    // The break must not cut into bytes still queued, so they are drained first.
    ComPortDrain(handle);
    if (ComPortSendBreak(handle, milliseconds, 0) != kComOk) return 0;
    // The length of the break passes here, where the pump keeps running. A negative length counts
    // as 0; cast directly, -1 would become a wait of over 49 days.
    PortWaitMs(handle, static_cast<uint32_t>(std::max(0, milliseconds)), stop);
    return 1;
}

// Each element carries one byte in its low half. With no elements the answer is 1 and the value
// stays as it was. The kinds that start from the value passed in let long data be summed in
// pieces, each call going on from the last result.
int32_t PortChecksum(int32_t type, uint32_t* value, const uint16_t* data, int32_t count) {
    if (!value || !data || type < 0 || type > 5) return 0;
    if (count <= 0) return 1;
    std::vector<uint8_t> bytes(static_cast<size_t>(count));
    // The high half is dropped: 0x1241 counts as 0x41.
    std::transform(data, data + count, bytes.begin(), [](uint16_t e) { return static_cast<uint8_t>(e & 0xFF); });
    const uint8_t* p = bytes.data();
    const size_t n = bytes.size();
    switch (type) {
    case kChecksumCrc16: *value = checksum::Crc16Xmodem(p, n, 0); break;
    case kChecksumSum8: *value = checksum::Sum8(p, n, 0); break;
    case kChecksumCrc32: *value = checksum::Crc32Register(p, n, checksum::kCrc32JamStart); break;
    case kChecksumCrc16From: *value = checksum::Crc16Xmodem(p, n, static_cast<uint16_t>(*value)); break;
    case kChecksumCrc32From: *value = checksum::Crc32Register(p, n, *value); break;
    case kChecksumCrc16ShiftIn: *value = checksum::Crc16ShiftIn(p, n, static_cast<uint16_t>(*value)); break;
    }
    return 1;
}

}  // namespace nerabell::port
