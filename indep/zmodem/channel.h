#pragma once
// The byte channel the ZMODEM engine talks through (a serial port in the
// program, a pipe or pty in tests).

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "platform/os/clock.h"

namespace zmodem {

enum class IoStatus : uint8_t {
    Ok,
    LineError,  // framing, parity or overrun on the line
    NoCarrier,  // the carrier dropped
    Failed,     // the device is gone or refused the operation
};

class Channel {
public:
    virtual ~Channel() = default;
    // Waits at most `wait` for input, then reads what is there (up to max).
    // *got is 0 when the time ran out.
    virtual IoStatus Read(uint8_t* buffer, size_t max, size_t* got, std::chrono::milliseconds wait) = 0;
    // Queues all of the bytes, waiting (bounded) for room.
    virtual IoStatus Write(const uint8_t* data, size_t length) = 0;
    // Waits (bounded) until what was written has left.
    virtual IoStatus Drain() = 0;
    virtual void PurgeInput() = 0;
    // Bytes written that have not left yet; nullopt when the channel cannot
    // say, and the engine then lets what it wrote leave (Drain) before it
    // waits for an answer.
    virtual std::optional<size_t> Unsent() { return std::nullopt; }
    // The line speed in bits per second (0 when it has none); the engine
    // scales its time-outs to it.
    virtual uint32_t Baud() const = 0;
    // The clock the session's own deadlines come from (the one the waits of
    // Read use).
    virtual os::Clock& Clock() const { return os::CurrentClock(); }
};

}  // namespace zmodem
