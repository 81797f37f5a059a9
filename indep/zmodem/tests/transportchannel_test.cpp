// The engine's channel on a byte transport, on a manual clock.
#include "indep/zmodem/transportchannel.h"

#include <string>

#include <gtest/gtest.h>

#include "platform/os/clock.h"

namespace {

using namespace std::chrono_literals;
using Millis = std::chrono::milliseconds;

// A line that takes one byte each time `pace` of the clock has passed and
// reports `reported` bytes queued.
class PacedLine final : public transport::ByteTransport {
public:
    PacedLine(os::Clock& clock, Millis pace, uint32_t baud) : clock_(clock), pace_(pace), baud_(baud) {}

    std::string taken;
    int reported = 0;
    int purges = 0;

    long ReadNow(void*, size_t) override { return 0; }
    long WriteNow(const void* data, size_t length) override {
        if (length == 0 || clock_.Monotonic() < next_)
            return 0;
        taken += *static_cast<const char*>(data);
        next_ = clock_.Monotonic() + pace_;
        return 1;
    }
    bool PollReady(transport::Direction direction, Millis) override {
        return direction == transport::Direction::Out && clock_.Monotonic() >= next_;
    }
    int InputCount() override { return 0; }
    int OutputCount() override { return reported; }
    void PurgeInput() override {}
    void PurgeOutput() override { ++purges; }
    uint32_t Baud() const override { return baud_; }

private:
    os::Clock& clock_;
    Millis pace_;
    uint32_t baud_;
    std::chrono::steady_clock::time_point next_{};
};

// A write gives up only when the line stops taking bytes, however long
// the whole write takes; after a cancel the queue is dropped before
// anything more is written.
TEST(ZmodemTransportChannel, AWriteIsBoundedByProgressAndACancelDropsTheQueue) {
    const struct {
        const char* what;
        Millis pace;
        bool cancelled;
        zmodem::IoStatus status;
        const char* taken;
        int purges;
    } cases[] = {
        {"slow but moving", 20s, false, zmodem::IoStatus::Ok, "abcd", 0},
        {"stopped", 3600s, false, zmodem::IoStatus::Failed, "a", 0},
        {"cancelled", 0s, true, zmodem::IoStatus::Ok, "abcd", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        os::ManualClock clock;
        PacedLine line(clock, c.pace, 0);
        transport::WaitContext waits(&clock);
        if (c.cancelled)
            waits.Cancel();
        zmodem::TransportChannel channel(line, waits);
        EXPECT_EQ(channel.Write(reinterpret_cast<const uint8_t*>("abcd"), 4), c.status);
        EXPECT_EQ(line.taken, c.taken);
        EXPECT_EQ(line.purges, c.purges);
    }
}

// What is unsent: what the line reports, or what its speed cannot have
// sent yet, whichever is more, up to a device queue's worth.
TEST(ZmodemTransportChannel, UnsentCountsWhatTheLineCannotHaveSentYet) {
    const struct {
        const char* what;
        uint32_t baud;
        int reported;
        size_t written;
        Millis after;
        size_t unsent;
    } cases[] = {
        {"just written at 9600", 9600, 0, 960, 0ms, 960},
        {"half a second later", 9600, 0, 960, 500ms, 480},
        {"the device reports more", 9600, 700, 960, 500ms, 700},
        {"more than a queue holds", 9600, 0, 40'000, 0ms, zmodem::TransportChannel::kUnreportedQueue},
        {"no speed", 0, 5, 960, 0ms, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        os::ManualClock clock;
        PacedLine line(clock, 0ms, c.baud);
        transport::WaitContext waits(&clock);
        zmodem::TransportChannel channel(line, waits);
        // Takes the bytes one by one with no time passing: all at once.
        const std::string bytes(c.written, 'x');
        ASSERT_EQ(channel.Write(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), zmodem::IoStatus::Ok);
        line.reported = c.reported;
        clock.Advance(c.after);
        EXPECT_EQ(channel.Unsent(), c.unsent);
    }
}

}  // namespace
