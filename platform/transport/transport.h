#pragma once
// One byte transport under every instrument link (a serial line, a
// pseudo-terminal; later IrDA and RFCOMM): bytes moved without waiting,
// readiness polled by the device, modem lines where the link has them. Every
// wait with a deadline is written once, on top (`Read`, `Write`, `Drain`,
// `Await`), and takes its time from the os clock of the session's
// WaitContext, so that a test or a simulator runs on a manual clock.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

#include "platform/os/clock.h"
#include "platform/serial/port.h"

namespace transport {

using Millis = std::chrono::milliseconds;
using TimePoint = std::chrono::steady_clock::time_point;

// A moment of the clock's monotonic time, or never.
class Deadline {
public:
    static Deadline Never() { return Deadline(); }
    static Deadline At(TimePoint when) { return Deadline(when); }
    // A negative wait is no limit.
    static Deadline After(Millis wait, const os::Clock& clock);

    bool IsNever() const { return !when_; }
    bool Passed(const os::Clock& clock) const { return when_ && clock.Monotonic() >= *when_; }
    // What is left (0 once passed); `cap` when there is no limit or more left.
    Millis Left(const os::Clock& clock, Millis cap) const;

private:
    Deadline() = default;
    explicit Deadline(TimePoint when) : when_(when) {}
    std::optional<TimePoint> when_;
};

// What the waits of one session share: the clock (the process clock unless
// one is given), the work the owner does while a wait goes on (a window
// program dispatches its events; a negative result ends the wait) and the
// session's cancel.
class WaitContext {
public:
    explicit WaitContext(os::Clock* clock = nullptr) : clock_(clock) {}
    WaitContext(const WaitContext&) = delete;
    WaitContext& operator=(const WaitContext&) = delete;

    os::Clock& Clock() const { return clock_ ? *clock_ : os::CurrentClock(); }
    Deadline After(Millis wait) const { return Deadline::After(wait, Clock()); }

    void SetIdle(std::function<int()> idle) { idle_ = std::move(idle); }
    // The idle work's result (0 without any); a cancel reads as kCancelled.
    int Idle();
    // May be called from another thread.
    void Cancel() { cancelled_ = true; }
    void ClearCancel() { cancelled_ = false; }
    bool Cancelled() const { return cancelled_; }

    static constexpr int kCancelled = -1000;

private:
    os::Clock* clock_;
    std::function<int()> idle_;
    std::atomic<bool> cancelled_{false};
};

enum class Direction : uint8_t { In, Out };

enum class Io : uint8_t {
    Ok,
    Timeout,  // the deadline passed
    Stopped,  // the idle work or the cancel ended the wait
    Failed,   // the link is gone or refused
};

// Modem lines, breaks and line errors (bits and counts as the serial layer
// names them).
class ModemLines {
public:
    virtual ~ModemLines() = default;
    // serial::kCts... bits; nullopt when the device cannot say.
    virtual std::optional<unsigned> Status() = 0;
    virtual bool SetDtr(bool on) = 0;
    virtual bool SetRts(bool on) = 0;
    virtual bool SetBreak(bool on) = 0;
    // Errors since the last call.
    virtual serial::LineErrors TakeErrors() = 0;
    // A device without lines counts as having a carrier.
    bool Carrier();
};

class ByteTransport {
public:
    virtual ~ByteTransport() = default;

    // What is queued, without waiting: the count (0 when none), or -1 when
    // the link is gone or failed.
    virtual long ReadNow(void* buffer, size_t max) = 0;
    // What the link takes now: the count, or -1.
    virtual long WriteNow(const void* data, size_t length) = 0;
    // Looks whether input is queued (or output has room), waiting at most
    // `wait` of real time. A link that has gone counts as ready (the next
    // read or write says so).
    virtual bool PollReady(Direction direction, Millis wait) = 0;
    // Bytes queued each way; -1 when the link cannot say.
    virtual int InputCount() = 0;
    virtual int OutputCount() = 0;
    virtual void PurgeInput() = 0;
    virtual void PurgeOutput() = 0;
    // Bits per second; 0 for a link without a speed.
    virtual uint32_t Baud() const { return 0; }
    // Modem lines, or nullptr for a link without them.
    virtual ModemLines* Lines() { return nullptr; }
};

// The waits, one home each. The idle work runs between slices of at most
// kSlice; a wait that is already ready returns without running it.
inline constexpr Millis kSlice{10};

// One slice: waits until ready, the deadline or `slice`, whichever is first.
bool AwaitSlice(ByteTransport& link, const WaitContext& waits, Direction direction, const Deadline& deadline,
                Millis slice = kSlice);
// Waits until ready (Ok), the deadline (Timeout), or the idle work or
// cancel (Stopped).
Io Await(ByteTransport& link, WaitContext& waits, Direction direction, const Deadline& deadline);
// Waits for the first byte, then takes what is queued (up to max).
Io Read(ByteTransport& link, WaitContext& waits, void* buffer, size_t max, size_t* got, const Deadline& deadline);
// Writes everything unless the deadline comes first; *written says how much.
Io Write(ByteTransport& link, WaitContext& waits, const void* data, size_t length, size_t* written,
         const Deadline& deadline);
// Waits until the output queue is empty.
Io Drain(ByteTransport& link, WaitContext& waits, const Deadline& deadline);

}  // namespace transport
