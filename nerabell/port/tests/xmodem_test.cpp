// The XMODEM engine against scripted peers in memory.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <deque>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "nerabell/port/testing/memoryxmodem.h"
#include "platform/os/clock.h"
#include "testsupport/realdata.h"

namespace nerabell::port {
namespace {

namespace fs = std::filesystem;
using testing::MemoryXModem;
using testing::xblocks::Block;

// Runs the XMODEM engine over a link kept in memory and compares the outcome, the data and the
// exact bytes it wrote with what the protocol calls for. A test writes the peer as steps, each a
// trigger and the bytes that answer it, so the engine's own output drives the peer forward.
// Receives hand their blocks to a sink and sends draw on a source, both small lambdas that can
// also play a local failure. Tests about time replace the process clock or the link's read and
// write calls, and a replaced clock has to be put back before its local object goes away.
const std::string kAck = "\x06";
const std::string kNak = "\x15";
const std::string kEot = "\x04";
// The five CAN bytes the engine writes when it gives a transfer up; a peer's own cancel is played
// with two.
const std::string kCans = "\x18\x18\x18\x18\x18";

// A run of 23 characters that repeats. As 23 divides neither 128 nor 1024, neighbouring blocks
// differ: in Text(200, 'd') the second block starts at 128 % 23 = 13, which is 'q', so a block
// sent or kept twice shows up.
std::string Text(size_t n, char first) {
    std::string s(n, first);
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>(first + i % 23);
    return s;
}

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened reads as an empty
// string, not as an error.
std::string SlurpFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

using Steps = std::vector<std::pair<std::string, std::string>>;

// Gives the peer's bytes: at once for an empty trigger, else once the
// engine has written the trigger.
void Script(MemoryXModem& x, const Steps& steps) {
    for (const auto& [trigger, bytes] : steps) {
        // A step may also have a trigger and no bytes: it uses up one request without an answer,
        // which is how the noise case below holds its block back until the second C.
        if (trigger.empty())
            x.peer.Feed(bytes);
        else
            x.peer.FeedAfter(trigger, bytes);
    }
}

// What a receive came to. The kept bytes are those the sink was given, and they count after a
// failure too: a transfer that breaks off at block 2 still shows block 1 here.
struct Received {
    int result;
    std::string kept;
    std::string output;
};

// Runs a receive against a scripted peer.
Received ReceiveFrom(const Steps& steps, XModem::Options options = {}) {
    MemoryXModem x(options);
    Script(x, steps);
    std::string kept;
    // The sink returns true to let the transfer go on; false would end it as a local failure.
    int r = x.Receive([&kept](const uint8_t* d, size_t n) {
        kept.append(reinterpret_cast<const char*>(d), n);
        return true;
    });
    return {r, kept, x.peer.output};
}

TEST(XModemReceive, PeersAndOutcomes) {
    const std::string a = Text(128, 'a'), b = Text(128, 'B'), k = Text(1024, '0');
    const std::string bad = [&] {
        std::string s = Block(2, b);
        // Three header bytes come before the data, so this flips a bit in data byte 37 and leaves
        // the block number and its complement right.
        s[40] ^= 0x10;  // damaged data: the CRC fails
        return s;
    }();
    const std::string badComplement = [&] {
        std::string s = Block(2, b);
        // The complement of block 2 is 255 - 2 = 253. The CRC covers the data alone and still
        // matches, so the header check by itself has to refuse this block.
        s[2] = 0;
        return s;
    }();
    XModem::Options sum;
    // With the sum chosen, the receiver opens with NAK where it otherwise sends C.
    sum.check = XModem::Check::Sum8;
    XModem::Options sized;
    // 200 bytes are one whole block and 72 bytes of the second, so the last 56 bytes of block 2
    // must not reach the sink.
    sized.size = 200;
    struct Case {
        const char* what;
        Steps peer;
        XModem::Options options;
        int result;
        std::string kept;
        std::string output;  // what the receiver said
    } cases[] = {
        {"two blocks with the CRC", {{"", Block(1, a) + Block(2, b) + kEot}}, {}, XModem::kDone, a + b,
         "C" + kAck + kAck + kAck},
        {"the sum asked for with NAK", {{"", Block(1, a, false) + kEot}}, sum, XModem::kDone, a, kNak + kAck + kAck},
        {"a 1024-byte block and a 128-byte block", {{"", Block(1, k) + Block(2, a) + kEot}}, {}, XModem::kDone, k + a,
         "C" + kAck + kAck + kAck},
        {"the padding beyond the known size is dropped", {{"", Block(1, a) + Block(2, b) + kEot}}, sized,
         XModem::kDone, a + b.substr(0, 72), "C" + kAck + kAck + kAck},
        {"a repeated block is acknowledged and dropped", {{"", Block(1, a) + Block(1, a) + Block(2, b) + kEot}}, {},
         XModem::kDone, a + b, "C" + kAck + kAck + kAck + kAck},
        {"a damaged block is refused, never kept, and its resend taken",
         {{"", Block(1, a) + bad}, {kNak, Block(2, b) + kEot}}, {}, XModem::kDone, a + b,
         "C" + kAck + kNak + kAck + kAck},
        {"a block whose complement is wrong is refused",
         {{"", Block(1, a) + badComplement}, {kNak, Block(2, b) + kEot}}, {}, XModem::kDone, a + b,
         "C" + kAck + kNak + kAck + kAck},
        {"noise before a block is dropped and the request repeated", {{"", "xyz"}, {"C", ""}, {"C", Block(1, a) + kEot}}, {},
         XModem::kDone, a, "CC" + kAck + kAck},
        {"a peer repeating one block for ever fails once the retries are spent",
         {{"", [&] {
               std::string s;
               // Far more copies than the engine will take, so the transfer ends by the count of
               // repeats and not by silence, which would be a time-out. The eleven ACKs expected
               // are one for the block itself and ten for its repeats.
               for (int i = 0; i < 1000; ++i) s += Block(1, a);
               return s;
           }()}},
         {}, XModem::kFailed, a, "C" + std::string(11, '\x06') + kCans},
        {"a block out of order ends the transfer", {{"", Block(1, a) + Block(3, b)}}, {}, XModem::kFailed, a,
         "C" + kAck + kCans},
        {"a first block that is not block 1", {{"", Block(2, a)}}, {}, XModem::kFailed, "", "C" + kCans},
        {"the peer cancels", {{"", Block(1, a) + "\x18\x18"}}, {}, XModem::kPeerCancelled, a, "C" + kAck},
        {"a silent peer is a time-out, not an empty file", {}, {}, XModem::kTimedOut, "",
         std::string(11, 'C') + kCans},
        {"a sender that stops without EOT has failed", {{"", Block(1, a)}}, {}, XModem::kTimedOut, a,
         "C" + kAck + std::string(2, '\x15') + kCans},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Received got = ReceiveFrom(c.peer, c.options);
        EXPECT_EQ(got.result, c.result);
        // Compared inside EXPECT_TRUE so that a mismatch prints the length and not a kilobyte of
        // data.
        EXPECT_TRUE(got.kept == c.kept) << got.kept.size();
        EXPECT_EQ(got.output, c.output);
    }
}

TEST(XModemReceive, DamagedBlocksBeyondTheRetriesFailAndNeverReachTheSink) {
    std::string bad = Block(1, Text(128, 'a'));
    // Index 130 is the last data byte, 3 + 127, so the check has to reach the very end of the data
    // to notice it.
    bad[130] ^= 1;
    XModem::Options o;
    o.retries = 3;
    Steps peer = {{"", bad}};
    // Three retries allow four tries in all: the first copy and one more after each NAK. The
    // fourth bad copy brings the cancel and no further NAK.
    for (int i = 0; i < 3; ++i) peer.push_back({kNak, bad});
    Received got = ReceiveFrom(peer, o);
    EXPECT_EQ(got.result, XModem::kFailed);
    EXPECT_TRUE(got.kept.empty());
    EXPECT_EQ(got.output, "C" + kNak + kNak + kNak + kCans);  // refusals are NAK once a block came
}

// A damaged block is refused only after the pause asked for (on the
// process clock), so that a peer still sending has ended; none by default.
TEST(XModemReceive, ADamagedBlockIsRefusedAfterThePauseAskedFor) {
    // Notes the clock's time at each write and then passes the write on, so the gaps between the
    // engine's answers can be measured.
    class ClockedWritesXModem : public MemoryXModem {
    public:
        using MemoryXModem::MemoryXModem;
        std::vector<std::pair<std::string, int64_t>> writes;  // bytes, ms of the clock

    protected:
        int32_t LinkWrite(const uint8_t* data, int32_t length) override {
            // Read before the base class gets the bytes, so the time is that at which the engine
            // spoke. On a manual clock the differences are exact.
            const auto at = std::chrono::duration_cast<std::chrono::milliseconds>(
                os::CurrentClock().Monotonic().time_since_epoch());
            writes.emplace_back(std::string(reinterpret_cast<const char*>(data), static_cast<size_t>(length)),
                                static_cast<int64_t>(at.count()));
            return MemoryXModem::LinkWrite(data, length);
        }
    };
    std::string bad = Block(1, Text(128, 'p'));
    bad[2] ^= 0x10;  // the complement of the block number
    const struct {
        int pauseMs;
    } cases[] = {{0}, {1000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pauseMs);
        os::ManualClock clock;
        // The clock belongs to the whole process, so the earlier one is kept to be put back after
        // the receive.
        os::Clock* before = os::SetClock(&clock);
        XModem::Options o;
        o.retries = 3;
        o.refusePauseMs = c.pauseMs;
        ClockedWritesXModem x(o);
        Steps peer = {{"", bad}};
        for (int i = 0; i < 3; ++i) peer.push_back({kNak, bad});
        Script(x, peer);
        const int r = x.Receive([](const uint8_t*, size_t) { return true; });
        // Put back before the checks: a failing ASSERT returns from the test at once and would
        // leave the process pointing at a clock that no longer exists.
        os::SetClock(before);
        EXPECT_EQ(r, XModem::kFailed);
        // The request, three refusals and the cancel. The checks below index up to 4, so fewer
        // writes must stop the test here.
        ASSERT_GE(x.writes.size(), 5u);
        EXPECT_EQ(x.writes[0].first, "C");
        for (size_t i = 1; i <= 3; ++i) {
            EXPECT_EQ(x.writes[i].first, kNak) << i;
            // The bad copy is already waiting when the engine reads, so the pause alone moves the
            // clock: with 1000 ms, the refusals come 1000, 2000 and 3000 ms after the request.
            EXPECT_EQ(x.writes[i].second - x.writes[i - 1].second, c.pauseMs) << i;
        }
        EXPECT_EQ(x.writes[4].first, kCans);  // the fourth is not refused but cancelled, at once
        EXPECT_EQ(x.writes[4].second, x.writes[3].second);
    }
}

TEST(XModemReceive, ASinkThatFailsEndsTheTransfer) {
    MemoryXModem x;
    x.peer.Feed(Block(1, Text(128, 'a')) + kEot);
    EXPECT_EQ(x.Receive([](const uint8_t*, size_t) { return false; }), XModem::kLocalFailed);
    // No ACK goes out for the block the sink turned down, so the sender is never told that it was
    // stored.
    EXPECT_EQ(x.peer.output, "C" + kCans);
}

// A source that gives `data` (which must outlive it).
XModem::Source SourceOf(const std::string& data) {
    // The position lives in the lambda and moves on with each call. Asked for 128 bytes at a time,
    // 200 bytes come as 128, 72 and then 0, and 0 is the end of the data. The string itself is
    // held by reference, not copied.
    return [&data, at = size_t{0}](uint8_t* buffer, size_t max) mutable -> int64_t {
        size_t n = std::min(max, data.size() - at);
        std::copy_n(data.begin() + static_cast<std::ptrdiff_t>(at), n, buffer);
        at += n;
        return static_cast<int64_t>(n);
    };
}

// What a send came to: the result, the bytes written to the line and the engine's own count of
// data bytes transferred.
struct Sent {
    int result;
    std::string output;
    int64_t transferred;
};

Sent SendTo(const std::string& data, const Steps& steps, XModem::Options options = {}) {
    MemoryXModem x(options);
    Script(x, steps);
    int r = x.Send(SourceOf(data));
    return {r, x.peer.output, x.Transferred()};
}

TEST(XModemSend, ReceiversAndOutcomes) {
    const std::string data = Text(200, 'd');
    // The 200 bytes fill one block and leave 72 for the second, which is padded to 128.
    const std::string b1 = Block(1, data.substr(0, 128)), b2 = Block(2, data.substr(128));
    // The same two blocks closed with the one-byte sum, for a receiver that opens with NAK.
    const std::string s1 = Block(1, data.substr(0, 128), false), s2 = Block(2, data.substr(128), false);
    XModem::Options k;
    k.blockSize = 1024;
    // A pad other than the usual one shows that the option is honoured: 200 data bytes are
    // followed by 824 zeros.
    k.pad = 0;
    XModem::Options few;
    // Two retries mean three tries, hence the three copies of a block, or of EOT, in the cases
    // that use this.
    few.retries = 2;
    struct Case {
        const char* what;
        Steps peer;
        XModem::Options options;
        int result;
        std::string output;
    } cases[] = {
        {"CRC blocks when asked with C", {{"", "C"}, {b1, kAck}, {b2, kAck}, {kEot, kAck}}, {}, XModem::kDone,
         b1 + b2 + kEot},
        {"sum blocks when asked with NAK", {{"", kNak}, {s1, kAck}, {s2, kAck}, {kEot, kAck}}, {}, XModem::kDone,
         s1 + s2 + kEot},
        {"one 1024-byte block padded with zeros",
         {{"", "C"}, {Block(1, data, true, '\0'), kAck}, {kEot, kAck}}, k, XModem::kDone,
         Block(1, data, true, '\0') + kEot},
        {"noise before the request is read past", {{"", "\r\nxx C"}, {b1, kAck}, {b2, kAck}, {kEot, kAck}}, {},
         XModem::kDone, b1 + b2 + kEot},
        {"a refused block is sent again", {{"", "C"}, {b1, kNak}, {b1, kAck}, {b2, kAck}, {kEot, kAck}}, {},
         XModem::kDone, b1 + b1 + b2 + kEot},
        {"refusals beyond the retries fail", {{"", "C"}, {b1, kNak}, {b1, kNak}, {b1, kNak}}, few, XModem::kFailed,
         b1 + b1 + b1 + kCans},
        {"a receiver that never asks is a time-out", {}, few, XModem::kTimedOut, kCans},
        {"a receiver that stops answering is a time-out", {{"", "C"}}, few, XModem::kTimedOut, b1 + b1 + b1 + kCans},
        {"the receiver cancels", {{"", "C"}, {b1, "\x18\x18"}}, {}, XModem::kPeerCancelled, b1},
        {"an EOT never acknowledged fails", {{"", "C"}, {b1, kAck}, {b2, kAck}}, few, XModem::kTimedOut,
         b1 + b2 + kEot + kEot + kEot},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Sent got = SendTo(data, c.peer, c.options);
        EXPECT_EQ(got.result, c.result);
        EXPECT_TRUE(got.output == c.output) << got.output.size() << " vs " << c.output.size();
    }
}

TEST(XModemSend, ASourceThatFailsEndsTheTransferOnceTheBlockBeforeIsAnswered) {
    const std::string a = Text(128, 'a');
    MemoryXModem x;
    Script(x, {{"", "C"}, {Block(1, a), kAck}});
    int calls = 0;
    EXPECT_EQ(x.Send([&](uint8_t* buffer, size_t max) -> int64_t {
        // The first call gives a block and later ones fail. A negative count is an error, unlike
        // 0, which would end the file normally with EOT.
        if (calls++ > 0) return -1;
        std::copy_n(a.begin(), std::min(max, a.size()), buffer);
        return static_cast<int64_t>(std::min(max, a.size()));
    }),
              XModem::kLocalFailed);
    EXPECT_EQ(x.peer.output, Block(1, a) + kCans);
    // Block 1 was acknowledged before the source failed, so its 128 bytes still count.
    EXPECT_EQ(x.Transferred(), 128);
}

TEST(XModemSend, AnEmptySourceSendsOnlyTheEnd) {
    Sent got = SendTo("", {{"", "C"}, {kEot, kAck}});
    EXPECT_EQ(got.result, XModem::kDone);
    // A source that is empty at its first read leads straight to EOT, with no block of mere
    // padding.
    EXPECT_EQ(got.output, kEot);
    EXPECT_EQ(got.transferred, 0);
}

// A line that carries one byte every 10 ms on a clock of its own: waits
// advance the clock, and the receiver acknowledges a block or the end only
// once its last byte has crossed.
class SlowLineXModem : public XModem {
public:
    using XModem::XModem;
    std::string output;

protected:
    static constexpr int64_t kByteMs = 10;

    // The first read yields the receiver's C at no cost in time. Later ones either use up the
    // whole wait and return 0, or move the clock to the next answer and return the ACKs due by
    // then. A 1029-byte block written at 0 is answered at 10,290 ms, so a wait of 1000 ms counted
    // from the write finds nothing.
    int32_t LinkRead(uint8_t* buffer, int32_t max, int timeoutMs) override {
        if (!started_) {
            started_ = true;
            buffer[0] = 'C';
            return 1;
        }
        // An answer due exactly when the wait ends is still in time.
        if (answers_.empty() || answers_.front() > now_ + timeoutMs) {
            now_ += timeoutMs;
            return 0;
        }
        int32_t n = 0;
        // An answer may have fallen due already; the maximum keeps the clock from running
        // backwards.
        now_ = std::max(now_, answers_.front());
        while (n < max && !answers_.empty() && answers_.front() <= now_) {
            answers_.pop_front();
            buffer[n++] = 0x06;
        }
        return n;
    }
    int32_t LinkWrite(const uint8_t* data, int32_t length) override {
        output.append(reinterpret_cast<const char*>(data), static_cast<size_t>(length));
        // New bytes queue behind those still crossing, or start now on an idle line.
        leftAt_ = std::max(leftAt_, now_) + length * kByteMs;
        // Blocks and EOT are told by the first byte of a write, so a block has to arrive in one
        // write; a CAN gets no answer.
        if (data[0] == 0x01 || data[0] == 0x02 || data[0] == 0x04) answers_.push_back(leftAt_);
        return length;
    }
    void LinkPurge() override {}
    // Tells the engine how long its written bytes still need to cross, which it has to add to its
    // own wait for the answer; 0 once the line is idle.
    int LinkQueuedMs() override { return static_cast<int>(std::max<int64_t>(0, leftAt_ - now_)); }

private:
    bool started_ = false;
    int64_t now_ = 0;
    int64_t leftAt_ = 0;
    // The times at which ACKs fall due, in ascending order because leftAt_ never goes back.
    std::deque<int64_t> answers_;
};

TEST(XModemSend, OnASlowLineEachAnswerIsAwaitedFromWhenTheBlockHasLeft) {
    XModem::Options options;
    options.blockSize = 1024;
    options.timeoutMs = 1000;  // a tenth of a block's line time
    options.retries = 2;
    SlowLineXModem x(options);
    const std::string data = Text(3000, 'q');
    EXPECT_EQ(x.Send(SourceOf(data)), XModem::kDone);
    // Each block once: none was sent again while the one before was still
    // on its way.
    std::string blocks;
    // 3000 bytes make blocks of 1024, 1024 and 952 bytes, the last one filled up with 72 pad
    // bytes. Block numbers start at 1.
    for (uint8_t b = 0; b < 3; ++b) blocks += Block(b + 1, data.substr(b * 1024u, 1024), true, '\x1a');
    EXPECT_TRUE(x.output == blocks + kEot) << x.output.size() << " bytes sent";
}

TEST(XModemCancel, TheFlagStopsBothSidesWithCan) {
    std::atomic<bool> cancel{false};
    const std::string a = Text(128, 'a');
    {
        MemoryXModem x;
        x.SetCancel(&cancel);
        // The flag goes up when the first block is reported, so that block is still kept and
        // acknowledged; block 2 is already waiting but must not be taken.
        x.SetProgress([&cancel](int64_t) { cancel = true; });
        x.peer.Feed(Block(1, a) + Block(2, a) + kEot);
        std::string kept;
        EXPECT_EQ(x.Receive([&kept](const uint8_t* d, size_t n) {
            kept.append(reinterpret_cast<const char*>(d), n);
            return true;
        }),
                  XModem::kCancelled);
        EXPECT_EQ(kept, a);
        EXPECT_EQ(x.peer.output, "C" + kAck + kCans);
    }
    // The receive left the flag set, which would cancel the send before its first block.
    cancel = false;
    {
        MemoryXModem x;
        x.SetCancel(&cancel);
        x.SetProgress([&cancel](int64_t) { cancel = true; });
        x.peer.Feed("C");
        x.peer.FeedAfter(Block(1, a), kAck);
        // Needs a name of its own, as the source refers to the string while the send runs.
        const std::string data = a + a;
        EXPECT_EQ(x.Send(SourceOf(data)), XModem::kCancelled);
        EXPECT_EQ(x.peer.output, Block(1, a) + kCans);
    }
}

// A Cancel pressed while the receiver pauses before refusing a damaged block
// ends the pause and the transfer at once: the block is never refused.
TEST(XModemCancel, ACancelDuringTheRefusalPauseEndsItAtOnce) {
    constexpr int kPauseMs = 1000;
    std::string bad = Block(1, Text(128, 'p'));
    bad[2] ^= 0x10;  // the complement of the block number
    XModem::Options o;
    o.refusePauseMs = kPauseMs;
    MemoryXModem x(o);
    std::atomic<bool> cancel{false};
    x.SetCancel(&cancel);
    x.peer.Feed(bad);
    // Were the block refused after all, this resend would complete the transfer and the result
    // would be kDone.
    x.peer.FeedAfter(kNak, Block(1, Text(128, 'p')) + kEot);
    os::ManualClock clock;
    // The user's Cancel comes before the clock moves on in the pause, once
    // the damaged block has been read.
    clock.SetSettle([&] {
        // Setting the flag while the block is still unread would cancel the transfer before the
        // pause under test begins.
        if (!x.peer.Waiting()) cancel = true;
    });
    os::Clock* clockBefore = os::SetClock(&clock);
    const int r = x.Receive([](const uint8_t*, size_t) { return true; });
    os::SetClock(clockBefore);
    const auto passed = clock.Monotonic().time_since_epoch();
    EXPECT_EQ(r, XModem::kCancelled);
    EXPECT_EQ(x.peer.output, "C" + kCans);
    // A pause that ran its full length would have moved the clock by at least kPauseMs.
    EXPECT_LT(passed, std::chrono::milliseconds(kPauseMs));
}

TEST(XModemFiles, AFailedReceiveLeavesTheUsersFileAndACompleteOneReplacesIt) {
    testsupport::TempDir dir;
    const fs::path target = dir.path() / "job.raw";
    std::ofstream(target, std::ios::binary) << "the user's own file";
    const std::string a = Text(128, 'a');
    {
        MemoryXModem x;
        x.peer.Feed(Block(1, a));  // no end
        EXPECT_EQ(x.ReceiveFile(target), XModem::kTimedOut);
        // One good block had come in by then, so received data must not go into the target before
        // the transfer is complete.
        EXPECT_EQ(SlurpFile(target), "the user's own file");
    }
    {
        MemoryXModem x;
        x.peer.Feed(Block(1, a) + kEot);
        EXPECT_EQ(x.ReceiveFile(target), XModem::kDone);
        EXPECT_EQ(SlurpFile(target), a);
    }
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir.path())) names.push_back(e.path().filename().string());
    // Neither the failed receive nor the complete one may leave a working file beside the target.
    EXPECT_EQ(names, std::vector<std::string>{"job.raw"});
}

TEST(XModemFiles, AFileThatCannotBeReadIsALocalFailure) {
    MemoryXModem x;
    x.peer.Feed("C");
    EXPECT_EQ(x.SendFile("/nonexistent/file.bin"), XModem::kLocalFailed);
    // The failure comes before anything is written, so the waiting receiver gets not even a CAN.
    EXPECT_EQ(x.peer.output, "");
}

// A peer that vanishes once blocks flow, and an end of transmission never
// answered, are given up within bounds of their own (30 s and 20 s at the
// usual 10 s wait), not after every retry (110 s).
TEST(XModemBounds, AVanishedPeerAndAnUnansweredEndAreGivenUpSoon) {
    // Adds up the waits the engine asked for instead of measuring time, so the bounds do not
    // depend on how fast the test runs.
    class TimedXModem : public MemoryXModem {
    public:
        int64_t waitedMs = 0;  // the waits that ended with nothing

    protected:
        int32_t LinkRead(uint8_t* buffer, int32_t max, int timeoutMs) override {
            const int32_t n = MemoryXModem::LinkRead(buffer, max, timeoutMs);
            // A read that returned bytes adds nothing, however long a wait it allowed.
            if (n == 0) waitedMs += timeoutMs;
            return n;
        }
    };
    const std::string data = Text(200, 'v');
    const std::string b1 = Block(1, data.substr(0, 128)), b2 = Block(2, data.substr(128));
    struct Case {
        const char* what;
        bool receive;
        Steps peer;
        int64_t boundMs;
    } cases[] = {
        {"receiver gone after the first block", false, {{"", "C"}, {b1, kAck}}, 30'000},
        {"sender gone after the first block", true, {{"", b1}}, 30'000},
        {"end never answered", false, {{"", "C"}, {b1, kAck}, {b2, kAck}}, 20'000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TimedXModem x;
        Script(x, c.peer);
        const int r = c.receive ? x.Receive([](const uint8_t*, size_t) { return true; }) : x.Send(SourceOf(data));
        EXPECT_EQ(r, XModem::kTimedOut);
        // For the vanished sender the bound is three waits of 10 s: the table of receives above
        // shows two NAKs after the last ACK and then the cancel.
        EXPECT_LE(x.waitedMs, c.boundMs + 1'000);  // and the quiet line a cancel waits for
    }
}

}  // namespace
}  // namespace nerabell::port
