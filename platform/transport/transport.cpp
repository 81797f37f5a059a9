/*
 * Builds the waits with deadlines on top of calls that only move what they can now. Read and Write
 * try the link first and turn to Await when nothing moves; Await polls in short slices and runs
 * the idle work between them, which is where a cancel or a negative idle result takes effect.
 * Drain watches the output count instead and runs no idle work.
 */
#include "platform/transport/transport.h"

#include <algorithm>
#include <thread>

namespace transport {

Deadline Deadline::After(Millis wait, const os::Clock& clock) {
    if (wait.count() < 0)
        return Never();
    return At(clock.Monotonic() + wait);
}

Millis Deadline::Left(const os::Clock& clock, Millis cap) const {
    if (!when_)
        return cap;
    auto left = std::chrono::duration_cast<Millis>(*when_ - clock.Monotonic());
    // With a cap of 10 ms, 25 ms left gives 10 and 4 ms left gives 4. Less than a whole
    // millisecond is cut to 0 although Passed is still false, so callers loop on Passed, not on
    // this.
    return std::clamp(left, Millis(0), cap);
}

int WaitContext::Idle() {
    if (cancelled_)
        return kCancelled;
    int r = idle_ ? idle_() : 0;
    // Looked at again because the idle work may itself have cancelled.
    return cancelled_ ? kCancelled : r;
}

bool ModemLines::Carrier() {
    auto status = Status();
    return !status || (*status & serial::kCd) != 0;
}

bool AwaitSlice(ByteTransport& link, const WaitContext& waits, Direction direction, const Deadline& deadline,
                Millis slice) {
    Millis wait = deadline.Left(waits.Clock(), slice);
    return waits.Clock().AwaitFor(wait, [&](Millis real) { return link.PollReady(direction, real); });
}

Io Await(ByteTransport& link, WaitContext& waits, Direction direction, const Deadline& deadline) {
    for (;;) {
        if (waits.Cancelled())
            return Io::Stopped;
        // Polled before the deadline is checked, so a deadline already passed still gets one look
        // without waiting.
        if (AwaitSlice(link, waits, direction, deadline))
            return Io::Ok;
        if (deadline.Passed(waits.Clock()))
            return Io::Timeout;
        if (waits.Idle() < 0)
            return Io::Stopped;
    }
}

Io Read(ByteTransport& link, WaitContext& waits, void* buffer, size_t max, size_t* got, const Deadline& deadline) {
    *got = 0;
    if (max == 0)
        return Io::Ok;
    for (;;) {
        long n = link.ReadNow(buffer, max);
        if (n < 0)
            return Io::Failed;
        if (n > 0) {
            *got = static_cast<size_t>(n);
            return Io::Ok;
        }
        if (deadline.Passed(waits.Clock()))
            return Io::Timeout;
        // Ready or timed out: what is queued at the deadline still counts.
        if (Await(link, waits, Direction::In, deadline) == Io::Stopped)
            return Io::Stopped;
    }
}

Io Write(ByteTransport& link, WaitContext& waits, const void* data, size_t length, size_t* written,
         const Deadline& deadline) {
    const auto* p = static_cast<const char*>(data);
    os::Clock& clock = waits.Clock();
    size_t done = 0;
    Io result = Io::Ok;
    bool saidReady = false;  // the last wait said there was room
    while (done < length) {
        long n = link.WriteNow(p + done, length - done);
        if (n < 0) {
            result = Io::Failed;
            break;
        }
        done += static_cast<size_t>(n);
        if (done == length)
            break;
        // After progress the next write follows at once; the deadline and the cancel are looked at
        // only when the link takes nothing.
        if (n > 0) {
            saidReady = false;
            continue;
        }
        // A link that stays full gives up at the deadline, also one whose
        // device keeps saying it has room.
        if (deadline.Passed(clock)) {
            result = Io::Timeout;
            break;
        }
        // The last wait promised room and the write still took nothing. Without this sleep the
        // loop would spin, and a manual clock might never reach the deadline.
        if (saidReady)
            clock.SleepFor(deadline.Left(clock, kSlice));
        if ((result = Await(link, waits, Direction::Out, deadline)) != Io::Ok)
            break;
        saidReady = true;
    }
    *written = done;
    return result;
}

Io Drain(ByteTransport& link, WaitContext& waits, const Deadline& deadline) {
    os::Clock& clock = waits.Clock();
    // A count of -1, from a link that cannot say, ends the drain as if empty instead of holding it
    // to the deadline.
    auto empty = [&] { return link.OutputCount() <= 0; };
    for (;;) {
        if (empty())
            return Io::Ok;
        if (deadline.Passed(clock))
            return Io::Timeout;
        if (waits.Cancelled())
            return Io::Stopped;
        // The kernel does not wake a poll when its queue empties: look again
        // after a short real pause.
        Millis slice = deadline.Left(clock, Millis(1));
        clock.AwaitFor(slice, [&](Millis real) {
            if (!empty() && real.count() > 0)
                std::this_thread::sleep_for(real);
            return empty();
        });
    }
}

}  // namespace transport
