#pragma once
// Waits of protocol code measured on the process clock (os::CurrentClock),
// so that a test's manual clock lets a long search or a receiver's silence
// pass at once while every byte the instrument has already sent is still
// seen.

#include <chrono>
#include <cstdint>
#include <functional>

#include "nerabell/port/portwrapper.h"

namespace nerabell::port {

// True once at least `count` bytes are pending, false when `ms` of the
// process clock passed first.
bool PortAwaitRx(PortHandle handle, int32_t count, int32_t ms);
// One look of such a wait: `real` of real time, or, for a clock that asks
// without waiting, what is already on its way.
bool PortRxReady(PortHandle handle, int32_t count, std::chrono::milliseconds real);
// One byte within `ms` of the process clock; false on a time-out.
bool PortReadByteWithin(PortHandle handle, uint8_t* byte, int32_t ms);
// Queues `length` bytes, giving up once `ms` of the process clock (and the
// line time of two rings at the port's speed) pass without the port taking a
// byte, or once `stop` says so; the count queued. Woken for
// up to half a ring of room at a time: fewer hand-overs between this thread
// and the port's write thread, and the ring never runs dry.
int32_t PortWriteWithin(PortHandle handle, const uint8_t* data, int32_t length, int32_t ms,
                        const std::function<bool()>& stop = {});
// Discards all input: the ring and what the device holds that the reader
// has not taken yet, so that a late answer to an earlier command is not
// taken for the next one's.
void PortDiscardInput(PortHandle handle);
// Lets `ms` of the process clock pass, keeping the owner's messages flowing.
void PortPause(int32_t ms);

// A transfer's hold on a port's reads (ComPortTakeReads): taken at the first
// look of a link that reads the port (a class reading a link of its own
// never looks), given back when this ends. Registers itself in `current`
// for its lifetime.
class PortReads {
public:
    PortReads(PortHandle handle, PortReads*& current) : handle_(handle), current_(current) { current_ = this; }
    ~PortReads();
    PortReads(const PortReads&) = delete;
    PortReads& operator=(const PortReads&) = delete;

    // Whether the reads are held, taking them at the first look.
    bool Held();
    // Up to `max` bytes, waiting up to `ms` of the process clock for the
    // first: the count, 0 when nothing came, or a negative code.
    int32_t Read(uint8_t* buffer, int32_t max, int ms);

private:
    PortHandle handle_;
    PortReads*& current_;
    bool tried_ = false, held_ = false;
};

}  // namespace nerabell::port
