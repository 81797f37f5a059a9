/*
 * Checks the waits and the serial transport over a pseudo-terminal pair: the transport holds the
 * slave and the test writes and reads the master as its peer. A manual clock lets deadlines of
 * many seconds pass quickly, while the bytes themselves go through the real kernel terminal. A
 * small in-memory link stands in where a test needs a device that is full or misreports its room.
 */
#include "platform/transport/fdtransport.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "platform/serial/testing/fakelines.h"
#include "platform/serial/testing/pty.h"

namespace {

using namespace std::chrono_literals;
using serial::testing::PtyPair;
using transport::Deadline;
using transport::Io;

// The slave of a pty pair as a serial transport; the test is the peer on
// the master. Waits run on a manual clock.
class Transport : public ::testing::Test {
protected:
    void SetUp() override {
        pty_ = std::make_unique<PtyPair>();
        link_ = transport::SerialTransport::Open(pty_->SlavePath());
        ASSERT_TRUE(link_);
    }
    void PeerSends(const std::string& bytes) {
        ASSERT_EQ(::write(pty_->Master(), bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    // Collects up to n bytes and never reads past them. Each poll waits at most 1 ms of real time,
    // so 5000 of them give up after roughly five seconds and return what came, which the caller's
    // comparison then shows as too short.
    std::string PeerTakes(size_t n) {
        std::string got;
        for (int polls = 0; got.size() < n && polls < 5000; ++polls) {
            pollfd pfd{pty_->Master(), POLLIN, 0};
            char buf[64];
            if (::poll(&pfd, 1, 1) == 1) {
                ssize_t r = ::read(pty_->Master(), buf, std::min(sizeof buf, n - got.size()));
                if (r > 0)
                    got.append(buf, static_cast<size_t>(r));
            }
        }
        return got;
    }

    // Order matters here: waits_ keeps the address of clock_, and members are destroyed in
    // reverse, so link_ closes the slave before pty_ goes.
    os::ManualClock clock_;
    transport::WaitContext waits_{&clock_};
    std::unique_ptr<PtyPair> pty_;
    std::unique_ptr<transport::SerialTransport> link_;
};

// A deadline on a manual clock passes at once; what the peer sent before it
// is read without the clock moving.
TEST_F(Transport, ReadsWithDeadlinesOfTheSessionClock) {
    char buf[16];
    size_t got = 99;
    const auto start = clock_.Monotonic();
    EXPECT_EQ(transport::Read(*link_, waits_, buf, sizeof buf, &got, waits_.After(90s)), Io::Timeout);
    EXPECT_EQ(got, 0u);
    // The clock moved by exactly the 90 s of the deadline, so the slices of the wait add up
    // without overshooting.
    EXPECT_EQ(clock_.Monotonic() - start, 90s);

    PeerSends("fix");
    EXPECT_EQ(transport::Read(*link_, waits_, buf, sizeof buf, &got, waits_.After(5s)), Io::Ok);
    EXPECT_EQ(std::string(buf, got), "fix");
    EXPECT_EQ(clock_.Monotonic() - start, 90s);

    // A deadline already passed still takes what is queued.
    PeerSends("q");
    EXPECT_EQ(transport::Read(*link_, waits_, buf, sizeof buf, &got, waits_.After(0ms)), Io::Ok);
    EXPECT_EQ(got, 1u);
}

TEST_F(Transport, IdleWorkRunsWhileWaitingAndCancelEndsTheWait) {
    int calls = 0;
    // The first three calls return 0 and the wait goes on; the fourth returns -3, and a negative
    // result ends it. With no deadline, nothing else could.
    waits_.SetIdle([&] { return ++calls == 4 ? -3 : 0; });
    char buf[4];
    size_t got = 0;
    EXPECT_EQ(transport::Read(*link_, waits_, buf, sizeof buf, &got, Deadline::Never()), Io::Stopped);
    EXPECT_EQ(calls, 4);

    // This idle work returns 0, yet the wait stops, because Idle looks at the cancel again after
    // running it.
    waits_.SetIdle([&] {
        waits_.Cancel();  // as a Cancel button pressed during the wait
        return 0;
    });
    EXPECT_EQ(transport::Await(*link_, waits_, transport::Direction::In, Deadline::Never()), Io::Stopped);
    EXPECT_TRUE(waits_.Cancelled());
    // With the cancel still set, Idle answers without running the idle work.
    EXPECT_EQ(waits_.Idle(), transport::WaitContext::kCancelled);
    waits_.ClearCancel();
    // Clearing the cancel leaves the idle work in place, so it cancels again after the first empty
    // slice, well before the one second is over.
    EXPECT_EQ(transport::Await(*link_, waits_, transport::Direction::In, waits_.After(1s)), Io::Stopped);
}

TEST_F(Transport, WritesDrainsAndPurges) {
    size_t written = 0;
    EXPECT_EQ(transport::Write(*link_, waits_, "$PING\r\n", 7, &written, waits_.After(1s)), Io::Ok);
    EXPECT_EQ(written, 7u);
    EXPECT_EQ(transport::Drain(*link_, waits_, waits_.After(1s)), Io::Ok);
    EXPECT_EQ(PeerTakes(7), "$PING\r\n");

    PeerSends("stale");
    ASSERT_GT(link_->InputCount(), 0);
    link_->PurgeInput();
    EXPECT_EQ(link_->InputCount(), 0);
}

// A peer that takes nothing fills the link: the write gives up at its
// deadline with what went, also where the device keeps saying it has room.
TEST_F(Transport, AWriteIntoAFullLinkGivesUpAtItsDeadline) {
    // A link with room for 100 bytes in all. Of a 4096-byte block the first WriteNow takes 100 and
    // later ones take 0. With claimsRoom set, PollReady still says there is room, so Await returns
    // Ok each time and Write has to reach its deadline by its own sleeps.
    class Brimful final : public transport::ByteTransport {
    public:
        explicit Brimful(bool claimsRoom) : claimsRoom_(claimsRoom) {}
        long ReadNow(void*, size_t) override { return 0; }
        long WriteNow(const void*, size_t length) override {
            const long n = static_cast<long>(std::min(length, room_));
            room_ -= static_cast<size_t>(n);
            return n;
        }
        bool PollReady(transport::Direction direction, transport::Millis) override {
            return direction == transport::Direction::Out && (claimsRoom_ || room_ > 0);
        }
        int InputCount() override { return 0; }
        int OutputCount() override { return 0; }
        void PurgeInput() override {}
        void PurgeOutput() override {}

    private:
        bool claimsRoom_;
        size_t room_ = 100;
    };
    const std::string block(4096, 'x');
    // The two cases leave Write by different ways: a link that says it is full times out inside
    // Await, one that claims room at Write's own deadline check.
    for (bool claimsRoom : {false, true}) {
        SCOPED_TRACE(claimsRoom ? "claims room" : "says it is full");
        Brimful link(claimsRoom);
        size_t written = 0;
        const auto start = clock_.Monotonic();
        EXPECT_EQ(transport::Write(link, waits_, block.data(), block.size(), &written, waits_.After(3s)), Io::Timeout);
        EXPECT_EQ(written, 100u);
        EXPECT_GE(clock_.Monotonic() - start, 3s);
    }
    // And a real line whose peer never reads.
    const std::string big(1 << 20, 'y');
    // The block is 1,048,576 bytes, far more than the terminal queues while nobody reads the
    // master, so only part of it goes.
    size_t written = 0;
    EXPECT_EQ(transport::Write(*link_, waits_, big.data(), big.size(), &written, waits_.After(2s)), Io::Timeout);
    EXPECT_LT(written, big.size());
}

TEST_F(Transport, ModemLinesOnlyWhereTheDeviceHasThem) {
    EXPECT_EQ(link_->Lines(), nullptr);  // a pty has none
    serial::testing::FakeLines::State state;
    // Only CTS is set. The status is known and lacks the carrier bit, so Carrier is false below;
    // an unknown status would have made it true.
    state.status = serial::kCts;
    link_->Device().UseLineControl(std::make_unique<serial::testing::FakeLines>(&state));
    // Lines asks the port on each call, so the same transport that returned nullptr above now
    // returns its lines.
    transport::ModemLines* lines = link_->Lines();
    ASSERT_NE(lines, nullptr);
    EXPECT_FALSE(lines->Carrier());
    EXPECT_TRUE(lines->SetDtr(true));
    EXPECT_TRUE(state.dtr);
    state.counters.framing = 2;
    EXPECT_EQ(lines->TakeErrors().framing, 2u);
}

TEST_F(Transport, APeerThatIsGoneFailsTheRead) {
    // Borrows the master's descriptor without owning it, so pty_ remains the one to close it.
    transport::FdTransport master(pty_->Master());
    EXPECT_EQ(master.Baud(), link_->Device().DeviceBaud().value_or(0));
    link_.reset();
    pty_.reset();  // the slave side closed too: the line is gone
    auto fresh = std::make_unique<PtyPair>();
    auto slave = transport::SerialTransport::Open(fresh->SlavePath());
    ASSERT_TRUE(slave);
    // Drops the master while the slave is still open. The slave had to be opened first, since its
    // path needs the pair. The read then fails rather than timing out.
    fresh.reset();
    char buf[4];
    size_t got = 0;
    EXPECT_EQ(transport::Read(*slave, waits_, buf, sizeof buf, &got, waits_.After(1s)), Io::Failed);
}

}  // namespace
