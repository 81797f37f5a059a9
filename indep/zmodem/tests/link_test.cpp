#include "indep/zmodem/session.h"

#include <deque>
#include <fstream>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "indep/zmodem/receiver.h"
#include "indep/zmodem/sender.h"
#include "platform/os/clock.h"
#include "testsupport/realdata.h"

namespace {

using namespace zmodem;
using namespace std::string_literals;

// A channel fed from a string, recording what is written.
class MemoryChannel final : public Channel {
public:
    std::string in, out;
    IoStatus Read(uint8_t* buffer, size_t max, size_t* got, std::chrono::milliseconds) override {
        *got = std::min({max, in.size(), piece});
        std::copy(in.begin(), in.begin() + static_cast<long>(*got), buffer);
        in.erase(0, *got);
        return IoStatus::Ok;
    }
    IoStatus Write(const uint8_t* data, size_t n) override {
        out.append(reinterpret_cast<const char*>(data), n);
        return IoStatus::Ok;
    }
    IoStatus Drain() override { return IoStatus::Ok; }
    void PurgeInput() override { in.clear(); }
    uint32_t Baud() const override { return baud; }
    uint32_t baud = 0;
    size_t piece = SIZE_MAX;  // the most one read gives
};

TEST(ZmodemLink, HexHeadersAsOnTheWire) {
    MemoryChannel ch;
    ZmodemSession s(ch);
    ASSERT_EQ(s.SendHexHeader(ZRINIT, s.zrinitFlags), kDone);
    EXPECT_EQ(ch.out, "**\x18" "B0100000027fed4\r\n\x11"s);
    ch.out.clear();
    s.SendHexHeader(ZFIN, 0);
    EXPECT_EQ(ch.out, "**\x18" "B0800000000022d\r\n"s);
    ch.out.clear();
    s.SendHexHeader(ZACK, 0);
    EXPECT_EQ(ch.out, "**\x18" "B0300000000eed2\r\n"s);
}

TEST(ZmodemLink, HeadersAndSubpacketsReadBackInEveryFormat) {
    for (bool crc32 : {false, true})
        for (bool escapeAll : {false, true}) {
            MemoryChannel ch;
            ZmodemSession sender(ch), receiver(ch);
            sender.useCrc32 = crc32;
            if (escapeAll) {
                sender.EscapeAllControls();
                receiver.EscapeAllControls();
            }
            std::vector<uint8_t> data;
            for (int i = 0; i < 256; ++i)
                data.push_back(static_cast<uint8_t>(i));
            sender.SendBinaryHeader(ZDATA, 0x12345678);
            sender.SendSubpacket(data.data(), data.size(), ZCRCW);
            sender.SendHexHeader(ZRPOS, 77);
            ch.in = ch.out;
            ASSERT_EQ(receiver.ReadHeader(1), kDone);
            EXPECT_EQ(receiver.lastType, ZDATA);
            EXPECT_EQ(receiver.lastValue, 0x12345678u);
            EXPECT_EQ(receiver.receivingCrc32, crc32);
            std::vector<uint8_t> got;
            uint8_t end = 0;
            ASSERT_EQ(receiver.ReadSubpacket(got, &end), kDone);
            EXPECT_EQ(got, data);
            EXPECT_EQ(end, ZCRCW);
            ASSERT_EQ(receiver.ReadHeader(1), kDone);
            EXPECT_EQ(receiver.lastType, ZRPOS);
            EXPECT_EQ(receiver.lastValue, 77u);
        }
}

TEST(ZmodemLink, DamagedOrHostileInputIsRefused) {
    struct Case {
        std::string input;
        int result;
        const char* what;
    } cases[] = {
        {"**\x18" "B0100000027FED4\r\n"s, kBadData, "upper-case hex digits"},
        {std::string(25001, 'x') + "**\x18" "B0100000027fed4\r\n", kBadData, "no header within the search limit"},
        {"\x18\x18\x18\x18\x18"s, kFatal, "five CANs before the header"},
        {"*\x18\x18\x18\x18\x18"s, kCancelled, "five CANs in the lead-in"},
        {"**\x18" "B0100000027fed5\r\n"s, kBadData, "CRC mismatch"},
        {""s, kTimeout, "silence"},
    };
    for (const auto& c : cases) {
        MemoryChannel ch;
        ch.in = c.input;
        ZmodemSession s(ch);
        EXPECT_EQ(s.ReadHeader(1), c.result) << c.what;
    }
}

TEST(ZmodemLink, FlowControlBytesInsideAHeaderAreIgnored) {
    MemoryChannel ch;
    ch.in = "**\x18" "B01\x11" "00000027\x13" "fed4\r\n"s;
    ZmodemSession s(ch);
    ASSERT_EQ(s.ReadHeader(1), kDone);
    EXPECT_EQ(s.lastType, ZRINIT);
    EXPECT_EQ(Zf0(s.lastValue), 0x27u);
}

// A CR goes out escaped after an at sign (of the data or of what went
// before it), as it stands anywhere else.
TEST(ZmodemLink, CarriageReturnAfterAnAtSignIsEscaped) {
    const struct {
        std::string data, wire;
    } cases[] = {
        {"a\r@\rb", "a\r@\x18Mb"},
        {"@\x8d", "@\x18\xcd"},
        {"\xc0\r", "\xc0\x18M"},
        {"x\r@@\r\r", "x\r@@\x18M\r"},
        {"@\x11\r", "@\x18Q\r"},
    };
    for (const auto& c : cases) {
        MemoryChannel ch;
        ZmodemSession s(ch);
        s.useCrc32 = true;
        s.SendBinaryHeader(ZDATA, 0);
        ch.out.clear();
        s.SendSubpacket(reinterpret_cast<const uint8_t*>(c.data.data()), c.data.size(), ZCRCW);
        EXPECT_EQ(ch.out.substr(0, c.wire.size() + 2), c.wire + "\x18k") << c.data;
    }
}

// Asked to escape every control character, a side sends none bare but ZDLE
// and drops any the line puts among the data.
TEST(ZmodemLink, EscapingEveryControlLeavesNoneBare) {
    MemoryChannel ch;
    ZmodemSession sender(ch), receiver(ch);
    sender.EscapeAllControls();
    receiver.EscapeAllControls();
    std::vector<uint8_t> data;
    for (int i = 0; i < 256; ++i)
        data.push_back(static_cast<uint8_t>(i));
    sender.SendSubpacket(data.data(), data.size(), ZCRCW);
    for (char c : ch.out)
        EXPECT_TRUE((c & 0x7F) >= 0x20 || c == ZDLE) << static_cast<int>(c);
    ch.in = ch.out.substr(0, 100) + "\x01\x82" + ch.out.substr(100);
    std::vector<uint8_t> got;
    uint8_t end = 0;
    ASSERT_EQ(receiver.ReadSubpacket(got, &end), kDone);
    EXPECT_EQ(got, data);
}

// However the bytes arrive, with flow control bytes dropped wherever the line
// put them, a subpacket reads back as sent, up to the largest one taken.
TEST(ZmodemLink, SubpacketsReadBackWhateverPiecesTheyArriveIn) {
    std::mt19937 random(7);
    std::vector<uint8_t> data(kMaxReceivedSubpacket);
    for (auto& b : data)
        b = static_cast<uint8_t>(random() % 4 == 0 ? "\x18\x11\x13\r@\x91\x7f\xff"[random() % 8] : random());
    MemoryChannel ch;
    ZmodemSession sender(ch);
    sender.useCrc32 = true;
    sender.SendBinaryHeader(ZDATA, 0);
    ch.out.clear();
    sender.SendSubpacket(data.data(), data.size(), ZCRCG);
    std::string wire;
    for (char c : ch.out) {
        if (random() % 50 == 0)
            wire += random() % 2 ? '\x11' : '\x93';
        wire += c;
    }
    for (size_t piece : {size_t{1}, size_t{2}, size_t{7}, size_t{1000}, SIZE_MAX}) {
        MemoryChannel in;
        in.in = wire;
        in.piece = piece;
        ZmodemSession receiver(in);
        receiver.receivingCrc32 = true;
        std::vector<uint8_t> got;
        uint8_t end = 0;
        ASSERT_EQ(receiver.ReadSubpacket(got, &end), kDone) << piece;
        EXPECT_EQ(got, data) << piece;
        EXPECT_EQ(end, ZCRCG);
    }
}

TEST(ZmodemLink, OverlongSubpacketIsBadData) {
    MemoryChannel ch;
    ZmodemSession s(ch);
    ch.in = std::string(kMaxReceivedSubpacket + 1, 'a') + "\x18k\x00\x00"s;
    std::vector<uint8_t> got;
    uint8_t end;
    EXPECT_EQ(s.ReadSubpacket(got, &end), kBadData);
}

TEST(ZmodemLink, TimeOutsScaleWithSpeedButKeepAFloor) {
    MemoryChannel ch;
    ZmodemSession s(ch);
    using ms = std::chrono::milliseconds;
    ch.baud = 2400;
    EXPECT_EQ(s.Scaled(10), ms(10000));
    ch.baud = 9600;
    EXPECT_EQ(s.Scaled(10), ms(5000));  // scaling alone gives 2.9 s
    ch.baud = 1400;
    EXPECT_EQ(s.Scaled(10), ms(10000));
    ch.baud = 115200;
    EXPECT_EQ(s.Scaled(2), ms(2000));  // a short time-out is not lengthened
}

// A slow line still sending what was written when the wait for the answer
// began: the wait counts from when those bytes have left.
TEST(ZmodemLink, AWaitForAnAnswerStartsOnceWhatWasSentHasLeft) {
    using ms = std::chrono::milliseconds;
    // Time passes only in the reads; the queue empties at the line's speed,
    // or never on a line that does not move.
    class SlowLine final : public Channel {
    public:
        size_t queued = 0;
        bool moving = true;
        ms answerAt{0};
        size_t reportsAtMost = SIZE_MAX;  // a queue estimate capped, as for a line faster than its speed
        ms now{0};
        IoStatus Read(uint8_t* buffer, size_t max, size_t* got, ms wait) override {
            now += wait;
            const std::string answer = "**\x18" "B0300000000eed2\r\n";  // ZACK
            *got = 0;
            if (now >= answerAt && !told && max >= answer.size()) {
                std::copy(answer.begin(), answer.end(), buffer);
                *got = answer.size();
                told = true;
            }
            return IoStatus::Ok;
        }
        IoStatus Write(const uint8_t*, size_t) override { return IoStatus::Ok; }
        IoStatus Drain() override { return IoStatus::Ok; }
        void PurgeInput() override {}
        std::optional<size_t> Unsent() override {
            const auto gone = moving ? static_cast<size_t>(now.count() * Baud() / 10'000) : 0;
            return std::min(reportsAtMost, queued > gone ? queued - gone : 0);
        }
        uint32_t Baud() const override { return 2400; }

    private:
        bool told = false;
    };
    struct Case {
        const char* what;
        size_t queued;
        bool moving;
        ms answerAt;
        int result;
        size_t reportsAtMost = SIZE_MAX;
        ms within = ms(7000);
    } cases[] = {
        // 1,200 bytes take five seconds at 2400 bits per second.
        {"answer a while after the queue emptied", 1200, true, ms(5800), kDone},
        {"answer later than the wait after the queue emptied", 1200, true, ms(6500), kTimeout},
        {"nothing queued: the wait as it stands", 0, true, ms(1500), kTimeout},
        {"a line that does not move", 1200, false, ms(5800), kTimeout},
        // The estimate says 800 bytes but reports at most 600 (2.5 s): the
        // wait grows by no more than those 2.5 s and one look, never by a
        // second wait once what is left drops under the cap.
        {"an estimate capped", 800, true, ms(60000), kTimeout, 600, ms(3600)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SlowLine line;
        line.queued = c.queued;
        line.moving = c.moving;
        line.answerAt = c.answerAt;
        line.reportsAtMost = c.reportsAtMost;
        ZmodemSession s(line);
        EXPECT_EQ(s.ReadHeader(1), c.result);  // one second at this speed
        EXPECT_LE(line.now, c.within);
    }
}

TEST(ZmodemLink, ProgressPostsStateChangesAndPercentSteps) {
    struct Recorder : ZmodemObserver {
        std::vector<std::pair<int, int>> posts;  // code, percent
        void Notify(int code, const ZmodemStatus& st) override { posts.emplace_back(code, st.percent); }
        bool CancelRequested() override { return false; }
    } rec;
    MemoryChannel ch;
    ZmodemSession s(ch, &rec);
    s.expectedLength = 1000;
    s.Progress(kStateFileBegins);
    for (uint32_t p = 0; p <= 2000; p += 5) {
        s.filePosition = p;
        s.Progress(kStateReceiving);
    }
    s.Progress(kStateFileCompleted);
    ASSERT_FALSE(rec.posts.empty());
    EXPECT_EQ(rec.posts.front().first, kCodeFileBegins);
    EXPECT_EQ(rec.posts.back().first, kCodeFileEnded);
    // one post per percent step, capped at 100
    EXPECT_EQ(rec.posts.size(), 1u + 101u + 1u);
    EXPECT_EQ(rec.posts[rec.posts.size() - 2].second, 100);
}

// A sender that puts every header in hex, each ended by the line end of the
// case, and streams its data right behind the headers.
TEST(ZmodemReceive, DataRightAfterAHexHeaderStartsPastItsLineEnd) {
    struct Case {
        std::string lineEnd;
        const char* what;
    } cases[] = {
        {"\r\n\x11"s, "CR LF XON"},
        {"\r\x8a\x11"s, "LF with its top bit"},
        {"\x8d\x8a"s, "CR and LF with their top bits, no XON"},
        {"\n"s, "LF alone"},
        {""s, "no line end"},
    };
    const std::string content = "ALMANAC\r\n" + std::string(300, 'x') + "\r\n";
    auto bytes = [](const std::string& text) { return reinterpret_cast<const uint8_t*>(text.data()); };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MemoryChannel wire;
        ZmodemSession peer(wire);
        auto header = [&](int type, uint32_t value) {
            peer.SendHexHeader(type, value);
            wire.out.erase(wire.out.rfind('\r'));
            wire.out += c.lineEnd;
        };
        header(ZFILE, 0);
        const std::string info = "week862.alm\0"s + std::to_string(content.size()) + '\0';
        peer.SendSubpacket(bytes(info), info.size(), ZCRCW);
        header(ZDATA, 0);
        peer.SendSubpacket(bytes(content), content.size(), ZCRCE);
        header(ZEOF, static_cast<uint32_t>(content.size()));
        header(ZFIN, 0);
        wire.out += "OO";

        MemoryChannel line;
        line.in = wire.out;
        ZmodemSession receiver(line);
        testsupport::TempDir dir;
        std::vector<std::filesystem::path> got;
        EXPECT_EQ(ZmodemReceive(receiver, dir.path(), &got), 0);
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0], dir / "week862.alm");
        std::ifstream in(got[0], std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), content);
    }
}

// After its script, a line that goes on with `tail` for ever (or is silent
// when it is empty) at about one byte a millisecond of a manual clock; it
// gives up after 200 s so that a receiver that never stops still ends.
class EndlessLine final : public Channel {
public:
    EndlessLine(std::string script, std::string tail) : in_(std::move(script)), tail_(std::move(tail)) {}
    IoStatus Read(uint8_t* buffer, size_t max, size_t* got, std::chrono::milliseconds wait) override {
        *got = 0;
        if (clock_.Monotonic() - start_ > std::chrono::seconds(200))
            return IoStatus::Failed;
        if (!in_.empty()) {
            *got = std::min(max, in_.size());
            std::copy(in_.begin(), in_.begin() + static_cast<long>(*got), buffer);
            in_.erase(0, *got);
            return IoStatus::Ok;
        }
        if (tail_.empty()) {
            clock_.Advance(wait);
            return IoStatus::Ok;
        }
        *got = std::min<size_t>(max, 64);
        for (size_t i = 0; i < *got; ++i)
            buffer[i] = static_cast<uint8_t>(tail_[next_++ % tail_.size()]);
        clock_.Advance(std::chrono::milliseconds(*got));
        return IoStatus::Ok;
    }
    IoStatus Write(const uint8_t*, size_t) override { return IoStatus::Ok; }
    IoStatus Drain() override { return IoStatus::Ok; }
    void PurgeInput() override {}
    uint32_t Baud() const override { return 9600; }
    os::Clock& Clock() const override { return clock_; }

    std::chrono::steady_clock::duration Elapsed() const { return clock_.Monotonic() - start_; }

private:
    mutable os::ManualClock clock_;
    const std::chrono::steady_clock::time_point start_ = clock_.Monotonic();
    std::string in_, tail_;
    size_t next_ = 0;
};

// The sender's ZFIN ends the batch: whatever follows it, "OO", silence, line
// noise or a receiver's NMEA output, the transfer has succeeded, and the
// receiver is done within one short deadline.
TEST(ZmodemReceive, AfterTheSendersZfinTheBatchEndsWithinOneShortDeadline) {
    struct Case {
        const char* what;
        std::string tail;
    } cases[] = {
        {"over and out", "OO"},
        {"silence", ""},
        {"line noise", "\x5a\x13\xa7\x01q"s},
        {"NMEA sentences", "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MemoryChannel wire;
        ZmodemSession sender(wire);
        sender.SendHexHeader(ZFIN, 0);
        std::string script = wire.out;
        std::string tail = c.tail;
        if (tail == "OO") {
            script += tail;
            tail.clear();
        }
        EndlessLine line(script, tail);
        ZmodemSession receiver(line);
        testsupport::TempDir dir;
        EXPECT_EQ(ZmodemReceive(receiver, dir.path()), 0);
        EXPECT_LE(line.Elapsed(), std::chrono::seconds(3));
    }
}

// The user cancels 150 ms into a wait for a silent peer: the transfer ends
// within one slice of the wait, not at the end of its time-out, in every
// wait of a receive and of a send.
TEST(ZmodemCancel, ACancelIsSeenWithinOneSliceOfAWait) {
    struct SilentLine final : Channel {
        int64_t elapsedMs = 0;  // the time the waits took
        IoStatus Read(uint8_t*, size_t, size_t* got, std::chrono::milliseconds wait) override {
            *got = 0;
            elapsedMs += wait.count();
            return IoStatus::Ok;
        }
        IoStatus Write(const uint8_t*, size_t) override { return IoStatus::Ok; }
        IoStatus Drain() override { return IoStatus::Ok; }
        void PurgeInput() override {}
        uint32_t Baud() const override { return 0; }
    };
    struct User final : ZmodemObserver {
        const SilentLine* line = nullptr;
        int64_t pressedAtMs = 0;
        void Notify(int, const ZmodemStatus&) override {}
        bool CancelRequested() override { return line->elapsedMs >= pressedAtMs; }
    };
    testsupport::TempDir dir;
    const auto file = dir.path() / "out.bin";
    std::ofstream(file) << "data";
    for (bool receive : {true, false}) {
        SCOPED_TRACE(receive ? "receive" : "send");
        SilentLine line;
        User user;
        user.line = &line;
        user.pressedAtMs = 150;
        ZmodemSession session(line, &user);
        const int r = receive ? ZmodemReceive(session, dir.path()) : ZmodemSendFiles(session, {file});
        EXPECT_EQ(r, 1);
        EXPECT_TRUE(session.cancelled);
        EXPECT_LE(line.elapsedMs, 250);
    }
}

}  // namespace
