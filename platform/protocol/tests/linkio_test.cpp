#include "platform/protocol/linkio.h"

#include <poll.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/protocol/checksum.h"
#include "platform/serial/testing/pty.h"
#include "platform/transport/fdtransport.h"
#include "testsupport/pieceslink.h"

namespace {

using namespace std::chrono_literals;
using namespace std::string_literals;
using protocol::Exchange;
using transport::Io;

// The slave of a pty pair is our side; the test plays the instrument on the
// master, queueing its part before ours runs. Waits run on a manual clock.
class LinkIo : public ::testing::Test {
protected:
    void SetUp() override {
        link_ = transport::SerialTransport::Open(pty_.SlavePath());
        ASSERT_TRUE(link_);
    }
    // Puts bytes on the line and waits until our side has them queued.
    void PeerSends(const std::string& bytes) {
        ASSERT_EQ(::write(pty_.Master(), bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        for (int polls = 0; link_->InputCount() < static_cast<int>(bytes.size()) && polls < 5000; ++polls) {
            pollfd pfd{link_->Fd(), POLLIN, 0};
            ::poll(&pfd, 1, 1);
        }
    }
    // Everything our side has sent so far.
    std::string PeerHeard() {
        std::string got;
        char buf[256];
        for (;;) {
            pollfd pfd{pty_.Master(), POLLIN, 0};
            if (::poll(&pfd, 1, 0) != 1)
                return got;
            ssize_t n = ::read(pty_.Master(), buf, sizeof buf);
            if (n <= 0)
                return got;
            got.append(buf, static_cast<size_t>(n));
        }
    }

    os::ManualClock clock_;
    transport::WaitContext waits_{&clock_};
    serial::testing::PtyPair pty_;
    std::unique_ptr<transport::SerialTransport> link_;
};

// The receivers' line rule, with a deadline of the session's clock.
TEST_F(LinkIo, ReadLineCases) {
    constexpr int kCrLf = protocol::LineAssembler::kCrLf;
    struct Case {
        const char* what;
        std::string input;
        int terminator;
        size_t room;
        std::string line;
        Io io;
        bool full;
    } cases[] = {
        {"crlf", "<OK\r\n", kCrLf, 80, "<OK", Io::Ok, false},
        {"lone cr kept", "A\rB\r\n", kCrLf, 80, "A\rB", Io::Ok, false},
        {"lf terminator keeps cr", "AB\r\nC", '\n', 80, "AB\r", Io::Ok, false},
        {"pending cr dropped at deadline", "A\r", kCrLf, 80, "A", Io::Timeout, false},
        {"pending cr kept at deadline", "A\r", 'Z', 80, "A\r", Io::Timeout, false},
        {"full", "ABCDEF\r\n", kCrLf, 4, "ABCD", Io::Ok, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        link_->PurgeInput();
        PeerSends(c.input);
        const auto start = clock_.Monotonic();
        std::string line;
        bool full = false;
        EXPECT_EQ(protocol::ReadLine(*link_, waits_, c.terminator, c.room, waits_.After(5s), &line, &full), c.io);
        EXPECT_EQ(line, c.line);
        EXPECT_EQ(full, c.full);
        EXPECT_EQ(clock_.Monotonic() - start, c.io == Io::Timeout ? 5s : 0s);
    }
    // What follows a line stays queued for the next read.
    link_->PurgeInput();
    PeerSends("one\r\ntwo\r\n");
    std::string line;
    EXPECT_EQ(protocol::ReadLine(*link_, waits_, kCrLf, 80, waits_.After(1s), &line), Io::Ok);
    EXPECT_EQ(protocol::ReadLine(*link_, waits_, kCrLf, 80, waits_.After(1s), &line), Io::Ok);
    EXPECT_EQ(line, "two");
}

// A peer that sends one byte a second, on the session's manual clock.
class TricklingLink final : public transport::ByteTransport {
public:
    TricklingLink(std::string bytes, os::ManualClock& clock)
        : bytes_(std::move(bytes)), clock_(clock), start_(clock.Monotonic()) {}
    long ReadNow(void* buffer, size_t max) override {
        if (max == 0 || !Due())
            return 0;
        *static_cast<char*>(buffer) = bytes_[sent_++];
        return 1;
    }
    long WriteNow(const void*, size_t length) override { return static_cast<long>(length); }
    bool PollReady(transport::Direction direction, transport::Millis) override {
        return direction == transport::Direction::Out || Due();
    }
    int InputCount() override { return Due() ? 1 : 0; }
    int OutputCount() override { return 0; }
    void PurgeInput() override {}
    void PurgeOutput() override {}

private:
    bool Due() const {
        return sent_ < bytes_.size() && clock_.Monotonic() - start_ >= std::chrono::seconds(static_cast<long>(sent_ + 1));
    }

    std::string bytes_;
    os::ManualClock& clock_;
    std::chrono::steady_clock::time_point start_;
    size_t sent_ = 0;
};

// A wait per byte reads a slow line whole where one deadline for the line
// cuts it, and still ends at a pause.
TEST_F(LinkIo, ReadLineWithAGapPerByte) {
    constexpr int kCrLf = protocol::LineAssembler::kCrLf;
    struct Case {
        const char* what;
        std::string input;
        bool perByte;
        std::string line;
        Io io;
        std::chrono::seconds took;
    } cases[] = {
        {"slow line, gap per byte", "ABCDEF\r\n", true, "ABCDEF", Io::Ok, 8s},
        {"slow line, one deadline", "ABCDEF\r\n", false, "AB", Io::Timeout, 2s},
        {"pause after a part", "AB", true, "AB", Io::Timeout, 4s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TricklingLink link(c.input, clock_);
        const auto start = clock_.Monotonic();
        std::string line;
        const Io io = c.perByte ? protocol::ReadLine(link, waits_, kCrLf, 80, transport::Millis(2s), &line)
                                : protocol::ReadLine(link, waits_, kCrLf, 80, waits_.After(2s), &line);
        EXPECT_EQ(io, c.io);
        EXPECT_EQ(line, c.line);
        EXPECT_EQ(clock_.Monotonic() - start, c.took);
    }
}

// A line longer than the room is cut without losing a byte: the rest, its
// end too, is the next read's.
TEST_F(LinkIo, ReadLineCutKeepsTheRest) {
    constexpr int kCrLf = protocol::LineAssembler::kCrLf;
    struct Case {
        const char* what;
        std::string input;
        int terminator;
        std::vector<std::string> lines;  // reads with a room of 4
    } cases[] = {
        {"long line", "ABCDEF\r\n", kCrLf, {"ABCD", "EF"}},
        {"exact fit", "ABCD;X;", ';', {"ABCD", "", "X"}},
        {"held cr at the cut", "ABC\rD\r\n", kCrLf, {"ABC\r", "D"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        link_->PurgeInput();
        PeerSends(c.input);
        for (const std::string& expected : c.lines) {
            std::string line;
            EXPECT_EQ(protocol::ReadLine(*link_, waits_, c.terminator, 4, waits_.After(1s), &line), Io::Ok);
            EXPECT_EQ(line, expected);
        }
    }
}

TEST_F(LinkIo, SentBlockIsRepeatedAfterNakOrSilence) {
    protocol::ExchangeRules rules;
    rules.tries = 3;
    rules.replyWait = 2s;
    // Noise, NAK, NAK, then ACK: sent three times.
    PeerSends("\x7F"s + char(protocol::kNak) + char(protocol::kNak) + "?" + char(protocol::kAck));
    EXPECT_EQ(protocol::SendBlock(*link_, waits_, "BLOCK", rules), Exchange::Done);
    EXPECT_EQ(PeerHeard(), "BLOCKBLOCKBLOCK");

    // Silence: every try waits its reply time on the session's clock.
    const auto start = clock_.Monotonic();
    EXPECT_EQ(protocol::SendBlock(*link_, waits_, "B", rules), Exchange::NoAnswer);
    EXPECT_EQ(clock_.Monotonic() - start, 6s);
    EXPECT_EQ(PeerHeard(), "BBB");

    PeerSends(std::string(3, char(protocol::kNak)));
    EXPECT_EQ(protocol::SendBlock(*link_, waits_, "B", rules), Exchange::Refused);

    waits_.Cancel();
    EXPECT_EQ(protocol::SendBlock(*link_, waits_, "B", rules), Exchange::Stopped);
}

TEST_F(LinkIo, ReceivedBlockIsAnsweredNakUntilItArrivesWhole) {
    protocol::Framer::Rules r;
    r.sync = "\x02";
    r.headerLength = 2;
    r.frameLength = [](const uint8_t* h) -> std::optional<size_t> { return size_t{2} + h[1] + 1; };
    r.check = [](const uint8_t* f, size_t n) { return checksum::Sum8(f + 2, n - 3) == f[n - 1]; };
    protocol::Framer framer(r);
    auto block = [](const std::string& payload, uint8_t damage) {
        uint8_t sum = checksum::Sum8(reinterpret_cast<const uint8_t*>(payload.data()), payload.size());
        return "\x02"s + char(payload.size()) + payload + char(sum ^ damage);
    };
    protocol::ExchangeRules rules;
    rules.replyWait = 1s;
    rules.tries = 1;
    PeerSends(block("DATA", 0x40));
    protocol::Framer::Frame got;
    EXPECT_EQ(protocol::ReceiveBlock(*link_, waits_, framer, rules, &got), Exchange::Refused);
    EXPECT_EQ(PeerHeard(), std::string(1, char(protocol::kNak)));
    // The peer sends it again after the NAK, behind some noise.
    PeerSends("\x55\x02"s + block("DATA", 0));
    EXPECT_EQ(protocol::ReceiveBlock(*link_, waits_, framer, rules, &got), Exchange::Done);
    EXPECT_EQ(std::string(got.begin(), got.end()), block("DATA", 0));
    EXPECT_EQ(PeerHeard(), std::string(1, char(protocol::kAck)));

    rules.tries = 3;

    const auto start = clock_.Monotonic();
    EXPECT_EQ(protocol::ReceiveBlock(*link_, waits_, framer, rules, &got), Exchange::NoAnswer);
    EXPECT_EQ(clock_.Monotonic() - start, 3s);
    EXPECT_EQ(PeerHeard(), std::string(3, char(protocol::kNak)));
}

// The answer alphabet, read within one wait or a byte at a time.
TEST_F(LinkIo, AwaitReplyReadsTheAnswerByItsAlphabet) {
    protocol::ExchangeRules rules;
    rules.replyWait = 2s;
    rules.replies.done = "\x06\x04";
    rules.replies.stop = "\x18";
    struct Case {
        const char* what;
        std::string answer;
        bool perByte;
        Exchange outcome;
        uint8_t reply;
        std::chrono::seconds took;
    } cases[] = {
        {"ack after noise", "ab\x06", false, Exchange::Done, 0x06, 0s},
        {"a second done byte", "\x04", false, Exchange::Done, 0x04, 0s},
        {"refused", "\x15", false, Exchange::Refused, 0x15, 0s},
        {"stop", "x\x18\x06", false, Exchange::Ended, 0x18, 0s},
        {"silence", "", false, Exchange::NoAnswer, 0, 2s},
        {"noise only", "abc", false, Exchange::NoAnswer, 'c', 2s},
        {"per byte: within the reads", "a\x06", true, Exchange::Done, 0x06, 0s},
        {"per byte: noise uses up the reads", "abc\x06", true, Exchange::NoAnswer, 'c', 0s},
        {"per byte: silences count", "a", true, Exchange::NoAnswer, 'a', 4s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        link_->PurgeInput();
        PeerSends(c.answer);
        rules.perByte = c.perByte;
        rules.answerReads = 3;
        const auto start = clock_.Monotonic();
        uint8_t reply = 0xFF;
        EXPECT_EQ(protocol::AwaitReply(*link_, waits_, rules, &reply), c.outcome);
        EXPECT_EQ(reply, c.reply);
        EXPECT_EQ(clock_.Monotonic() - start, c.took);
    }
}

// The rules' stop is looked at before each try and once the block is out;
// a stop answer ends the exchange at once.
TEST_F(LinkIo, SendBlockStopsOnTheRulesOrThePeer) {
    protocol::ExchangeRules rules;
    rules.replies.stop = "\x18";
    int looks = 0;
    rules.stop = [&looks] { return ++looks == 2; };
    PeerSends("\x06");
    EXPECT_EQ(protocol::SendBlock(*link_, waits_, "B", rules), Exchange::Stopped);
    EXPECT_EQ(PeerHeard(), "B");
    rules.stop = nullptr;
    link_->PurgeInput();
    PeerSends("\x18\x06");
    uint8_t reply = 0;
    EXPECT_EQ(protocol::SendBlock(*link_, waits_, "B", rules, &reply), Exchange::Ended);
    EXPECT_EQ(reply, 0x18);
    EXPECT_EQ(PeerHeard(), "B");
}

// A block of a fixed length without sync: read to its end and no further;
// a damaged or short one goes with what is queued behind it.
TEST_F(LinkIo, FixedBlocksWithoutSyncAreReadExactlyAndDamageIsDropped) {
    protocol::Framer::Rules shape;
    shape.frameLength = [](const uint8_t*) { return size_t{4}; };
    shape.check = [](const uint8_t* f, size_t n) { return checksum::Sum8(f, n - 1) == f[n - 1]; };
    protocol::ExchangeRules rules;
    rules.tries = 1;
    rules.perByte = true;
    rules.dropDamaged = true;
    struct Case {
        const char* what;
        std::string sent;
        Exchange outcome;
        char answer;
        int left;  // bytes still queued after the exchange
    } cases[] = {
        {"sound, the next one behind it", "ab\x01\xC4" "cd\x01\xC8", Exchange::Done, char(protocol::kAck), 4},
        {"damaged", "ab\x01\x07" "cd\x01\xC8", Exchange::Refused, char(protocol::kNak), 0},
        {"short", "ab", Exchange::Refused, char(protocol::kNak), 0},
        {"nothing", "", Exchange::NoAnswer, char(protocol::kNak), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        link_->PurgeInput();
        protocol::Framer framer(shape);
        PeerSends(c.sent);
        protocol::Framer::Frame got;
        EXPECT_EQ(protocol::ReceiveBlock(*link_, waits_, framer, rules, &got), c.outcome);
        EXPECT_EQ(PeerHeard(), std::string(1, c.answer));
        EXPECT_EQ(link_->InputCount(), c.left);
        EXPECT_EQ(framer.Pending(), 0u);
        if (c.outcome == Exchange::Done) {
            EXPECT_EQ(std::string(got.begin(), got.end()), "ab\x01\xC4");
        }
    }
}


// The mark rule finds a reply split anywhere and after any noise, and a
// counted read takes exactly its bytes; a cancel ends either at once.
TEST(LinkIoMark, ReplyIsFoundWhereverTheLineSplitsItAndAfterNoise) {
    os::ManualClock clock;
    const std::string reply = "$PASHR,PRT,A,9\r\n";
    for (const std::string& before : {""s, "\x7f\xff$PAS$"s, "\x06$PASHQ\x15"s}) {
        const std::string bytes = before + reply + "NEXT";
        for (size_t at = 0; at <= bytes.size(); ++at) {
            SCOPED_TRACE(testing::Message() << "noise " << before.size() << " split " << at);
            transport::WaitContext waits(&clock);
            auto link = testsupport::PiecesLink::SplitAt(bytes, at);
            ASSERT_EQ(protocol::AwaitMark(link, waits, "$PASHR", 64, waits.After(1s), "\x06\x15"), Io::Ok);
            std::string rest;
            ASSERT_EQ(protocol::ReadCount(link, waits, 10, 1s, &rest), Io::Ok);
            EXPECT_EQ(rest, ",PRT,A,9\r\n");
            EXPECT_EQ(link.Left(), 4u);
        }
    }
    struct Case {
        const char* what;
        std::string bytes;
        size_t noise;
        bool cancel;
        Io io;
        Io count;  // of a counted read after it
    } cases[] = {
        {"too much noise", std::string(20, 'x') + reply, 8, false, Io::Timeout, Io::Ok},
        {"silence", "", 64, false, Io::Timeout, Io::Timeout},
        {"cancelled", "$PA", 64, true, Io::Stopped, Io::Stopped},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        transport::WaitContext waits(&clock);
        if (c.cancel)
            waits.Cancel();
        testsupport::PiecesLink link({c.bytes});
        EXPECT_EQ(protocol::AwaitMark(link, waits, "$PASHR", c.noise, waits.After(1s)), c.io);
        std::string rest;
        EXPECT_EQ(protocol::ReadCount(link, waits, 4, 1s, &rest), c.count);
    }
}

// Noise that keeps coming a byte at a time, slower than a whole deadline
// allows: the wait per byte reads past it to the mark, a whole deadline and
// a pause longer than the gap end the search.
class MarkTrickleLink final : public transport::ByteTransport {
public:
    MarkTrickleLink(os::ManualClock& clock, std::string bytes, transport::Millis every)
        : clock_(clock), bytes_(std::move(bytes)), every_(every), next_(clock.Monotonic() + every) {}
    long ReadNow(void* buffer, size_t max) override {
        if (max == 0 || at_ == bytes_.size() || clock_.Monotonic() < next_)
            return 0;
        *static_cast<char*>(buffer) = bytes_[at_++];
        next_ = clock_.Monotonic() + every_;
        return 1;
    }
    long WriteNow(const void*, size_t length) override { return static_cast<long>(length); }
    bool PollReady(transport::Direction direction, transport::Millis) override {
        return direction == transport::Direction::Out || (at_ < bytes_.size() && clock_.Monotonic() >= next_);
    }
    int InputCount() override { return PollReady(transport::Direction::In, 0ms) ? 1 : 0; }
    int OutputCount() override { return 0; }
    void PurgeInput() override {}
    void PurgeOutput() override {}

private:
    os::ManualClock& clock_;
    std::string bytes_;
    transport::Millis every_;
    size_t at_ = 0;
    std::chrono::steady_clock::time_point next_;
};

TEST(LinkIoMark, AWaitPerByteReadsPastNoiseThatKeepsComing) {
    const std::string bytes = std::string(40, '\xfe') + "<OK>";
    struct Case {
        const char* what;
        bool perByte;
        transport::Millis every;
        Io io;
    } cases[] = {
        {"a byte each 300 ms, 1 s a byte", true, 300ms, Io::Ok},
        {"a byte each 300 ms, 1 s in all", false, 300ms, Io::Timeout},
        {"a pause longer than the wait per byte", true, 1500ms, Io::Timeout},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        os::ManualClock clock;
        transport::WaitContext waits(&clock);
        MarkTrickleLink link(clock, bytes, c.every);
        const Io io = c.perByte ? protocol::AwaitMark(link, waits, "<OK>", 64, transport::Millis(1s))
                                : protocol::AwaitMark(link, waits, "<OK>", 64, waits.After(1s));
        EXPECT_EQ(io, c.io);
    }
}

// A line at 2400 baud on the session's manual clock: what is written
// leaves at the line's rate, and the peer acknowledges a block once it has
// come whole.
class SlowLine final : public transport::ByteTransport {
public:
    // `counted`: whether the queue is reported (a USB adapter may hide it).
    SlowLine(os::ManualClock& clock, bool counted) : clock_(clock), counted_(counted) {}
    long ReadNow(void* buffer, size_t max) override {
        if (max == 0 || !Answered())
            return 0;
        *static_cast<uint8_t*>(buffer) = protocol::kAck;
        ++acks_;
        return 1;
    }
    long WriteNow(const void*, size_t length) override {
        written_ = static_cast<size_t>(Unsent()) + length;
        since_ = clock_.Monotonic();
        return static_cast<long>(length);
    }
    bool PollReady(transport::Direction direction, transport::Millis) override {
        return direction == transport::Direction::Out || Answered();
    }
    int InputCount() override { return Answered() ? 1 : 0; }
    int OutputCount() override { return counted_ ? Unsent() : 0; }
    int Unsent() {
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(clock_.Monotonic() - since_).count();
        const auto gone = static_cast<size_t>(ms) * 240 / 1000;
        return gone >= written_ ? 0 : static_cast<int>(written_ - gone);
    }
    void PurgeInput() override {}
    void PurgeOutput() override {}
    uint32_t Baud() const override { return 2400; }

    int acks_ = 0;

private:
    bool Answered() { return written_ > 0 && Unsent() == 0 && acks_ == 0; }

    os::ManualClock& clock_;
    bool counted_;
    size_t written_ = 0;
    std::chrono::steady_clock::time_point since_;
};

// A block whose line time is longer than the answer's whole wait is
// answered once it has left, not sent again while it still goes out.
TEST(LinkIoSlowLine, ABlockLongerThanTheAnswersWaitIsAwaitedWhole) {
    for (bool counted : {true, false}) {
        SCOPED_TRACE(counted ? "queue counted" : "queue hidden");
        os::ManualClock clock;
        transport::WaitContext waits(&clock);
        SlowLine line(clock, counted);
        protocol::ExchangeRules rules;
        rules.tries = 1;
        rules.replyWait = 2s;
        rules.perByte = true;
        rules.answerReads = 3;
        EXPECT_EQ(protocol::SendBlock(line, waits, std::string(2048, 'z'), rules), Exchange::Done);
        EXPECT_EQ(line.acks_, 1);
    }
}

}  // namespace
