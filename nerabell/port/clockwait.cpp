#include "nerabell/port/clockwait.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/os/clock.h"
#include "platform/serial/port.h"

namespace nerabell::port {

namespace {

using Millis = std::chrono::milliseconds;
// What a look waits for itself is real time: the clock gives it real spans.
using RealTime = std::chrono::steady_clock;

// Bytes already sent by the peer that the reader thread has not yet moved
// into the ring, looked at while the reader is held so none is in transit.
int32_t InFlight(PortHandle handle) {
    serial::Port* device = ComPortDevice(handle);
    if (!device)
        return 0;
    // A poll moves what the other side has just written into the queue
    // that the count looks at (a pseudo-terminal hands bytes over later).
    pollfd look{device->Fd(), POLLIN, 0};
    ::poll(&look, 1, 0);
    int queued = 0;
    if (::ioctl(device->Fd(), FIONREAD, &queued) != 0)
        return 0;
    return queued;
}

// Until what this side queued has been written to the line, so that the
// peer's quiet means it has heard it.
void Written(PortHandle handle) {
    const auto until = RealTime::now() + Millis(5000);
    while (PortTxPending(handle) > 0 && RealTime::now() < until)
        std::this_thread::sleep_for(Millis(1));
    ComPortSuspendWriter(handle);  // held between writes, so none is half done
    ComPortResumeWriter(handle);
}

bool WaitReal(PortHandle handle, int32_t count, Millis real) {
    const auto until = RealTime::now() + real;
    for (;;) {
        const int32_t pending = PortRxPending(handle);
        if (pending >= count)
            return true;
        const auto left = std::chrono::duration_cast<Millis>(until - RealTime::now());
        if (left.count() <= 0)
            return false;
        PumpMessages();
        if (pending > 0)
            std::this_thread::sleep_for(std::min(left, Millis(1)));
        else
            ComPortAwaitData(handle, static_cast<int32_t>(std::min(left, Millis(20)).count()));
    }
}

}  // namespace

bool PortRxReady(PortHandle handle, int32_t count, Millis real) {
    if (real.count() > 0)
        return WaitReal(handle, count, real);
    PumpMessages();  // as a real wait's slices do
    if (PortRxPending(handle) >= count)
        return true;
    // A manual clock asks without waiting: what is already on its way
    // counts, and only then is a real wait for it bounded and sure.
    Written(handle);
    ComPortSuspendReader(handle);
    const int32_t coming = PortRxPending(handle) + InFlight(handle);
    ComPortResumeReader(handle);
    return coming >= count && WaitReal(handle, count, Millis(5000));
}

bool PortAwaitRx(PortHandle handle, int32_t count, int32_t ms) {
    // A reply read byte by byte mostly finds its bytes there already.
    if (PortRxPending(handle) >= count)
        return true;
    return os::CurrentClock().AwaitFor(Millis(std::max(0, ms)),
                                       [&](Millis real) { return PortRxReady(handle, count, real); });
}

bool PortReadByteWithin(PortHandle handle, uint8_t* byte, int32_t ms) {
    if (!PortAwaitRx(handle, 1, ms))
        return false;
    return ComPortReadSome(handle, byte, 1) == 1;
}

int32_t PortWriteWithin(PortHandle handle, const uint8_t* data, int32_t length, int32_t ms,
                        const std::function<bool()>& stop) {
    os::Clock& clock = os::CurrentClock();
    // A device makes room in pieces (a terminal frees its buffers a few
    // kilobytes at a time): at a slow speed a piece takes seconds of line.
    PortSettings settings;
    const int32_t baud = PortGetConfig(handle, &settings) && settings.baud > 0 ? settings.baud : 9600;
    const Millis stall(std::max(0, ms) + int64_t{2} * kComRingSize * 10'000 / baud);
    auto until = clock.Monotonic() + stall;
    int32_t done = 0;
    while (done < length) {
        // While nothing is queued the bytes go straight to the device as it
        // takes them: a long write is not copied into the ring and handed to
        // the write thread a piece at a time.
        int32_t n = ComPortWriteDirect(handle, data + done, length - done);
        if (n == kComSendFull)
            n = ComPortWriteSome(handle, data + done, length - done);
        if (n < 0)
            break;
        done += n;
        if (done == length)
            break;
        // A slow line takes a long write only in its own time: the bound is
        // on a line that stops taking bytes, not on the whole write.
        if (n > 0)
            until = clock.Monotonic() + stall;
        const auto left = std::chrono::duration_cast<Millis>(until - clock.Monotonic());
        if (left.count() <= 0 || (stop && stop()))
            break;
        const int32_t wanted = std::min(length - done, kComRingSize / 2);
        clock.AwaitFor(std::min(left, Millis(100)), [&](Millis real) {
            return ComPortAwaitRoom(handle, static_cast<int32_t>(real.count()), wanted) == kComOk;
        });
    }
    return done;
}

void PortDiscardInput(PortHandle handle) {
    ComPortSuspendReader(handle);
    if (serial::Port* device = ComPortDevice(handle))
        ::tcflush(device->Fd(), TCIFLUSH);
    PortFlushRx(handle);
    ComPortResumeReader(handle);
}

void PortPause(int32_t ms) {
    os::CurrentClock().AwaitFor(Millis(std::max(0, ms)), [](Millis real) {
        PortWaitMs(nullptr, static_cast<uint32_t>(real.count()));
        return false;
    });
}

PortReads::~PortReads() {
    current_ = nullptr;
    if (held_) ComPortGiveBackReads(handle_);
}

bool PortReads::Held() {
    if (!tried_) {
        tried_ = true;
        held_ = ComPortTakeReads(handle_);
    }
    return held_;
}

int32_t PortReads::Read(uint8_t* buffer, int32_t max, int ms) {
    if (ms <= 0) return ComPortReadDirect(handle_, buffer, max, 0);
    // A wait looks before it waits, the manual clock's as well: no look
    // of its own first, which would cost a read for every answer awaited.
    int32_t n = 0;
    os::CurrentClock().AwaitFor(Millis(ms), [&](Millis real) {
        n = ComPortReadDirect(handle_, buffer, max, static_cast<int32_t>(real.count()));
        return n != 0;
    });
    return n;
}

}  // namespace nerabell::port
