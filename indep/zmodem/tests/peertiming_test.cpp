// Our sender and receiver against scripted peers that keep lrzsz's timing
// (rz asks again only after 20 s of silence; sz offers a file again only
// once the line has been quiet for 5 s), on a manual clock, with chosen
// frames damaged. The engine runs with the short waits of the library's
// settings (4 s, 3 silent waits, 16 invitations).
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "indep/zmodem/receiver.h"
#include "indep/zmodem/sender.h"
#include "indep/zmodem/session.h"
#include "platform/os/clock.h"
#include "testsupport/realdata.h"

namespace {

using namespace zmodem;
using namespace std::chrono_literals;
namespace fs = std::filesystem;
using Millis = std::chrono::milliseconds;

// The peer's own end: what our side wrote comes in, what the peer says goes out.
class PeerWire final : public Channel {
public:
    std::string in, out;
    IoStatus Read(uint8_t* buffer, size_t max, size_t* got, Millis) override {
        *got = std::min(max, in.size());
        std::copy(in.begin(), in.begin() + static_cast<long>(*got), buffer);
        in.erase(0, *got);
        return IoStatus::Ok;
    }
    IoStatus Write(const uint8_t* data, size_t n) override {
        out.append(reinterpret_cast<const char*>(data), n);
        return IoStatus::Ok;
    }
    IoStatus Drain() override { return IoStatus::Ok; }
    void PurgeInput() override {}
    uint32_t Baud() const override { return 0; }
};

// A scripted peer: it answers what our side writes at once, and speaks
// unasked only when its own timing says so (Due/Speak).
class ScriptedPeer : public Channel {
public:
    ScriptedPeer() : peer_(wire_) { peer_.timeoutSeconds = 1; }

    IoStatus Read(uint8_t* buffer, size_t max, size_t* got, Millis wait) override {
        *got = 0;
        if (toUs_.empty()) {
            const auto due = Due();
            if (due && *due <= clock_.Monotonic() + wait) {
                if (*due > clock_.Monotonic())
                    clock_.Advance(std::chrono::duration_cast<Millis>(*due - clock_.Monotonic()));
                Speak();
            } else {
                clock_.Advance(wait);
            }
        }
        *got = std::min(max, toUs_.size());
        std::copy(toUs_.begin(), toUs_.begin() + static_cast<long>(*got), buffer);
        toUs_.erase(0, *got);
        if (*got > 0)
            heard_ = clock_.Monotonic();
        return IoStatus::Ok;
    }
    IoStatus Write(const uint8_t* data, size_t n) override {
        heard_ = clock_.Monotonic();
        if (Lose(std::string(reinterpret_cast<const char*>(data), n)))
            return IoStatus::Ok;
        wire_.in.append(reinterpret_cast<const char*>(data), n);
        Take();
        return IoStatus::Ok;
    }
    IoStatus Drain() override { return IoStatus::Ok; }
    void PurgeInput() override { toUs_.clear(); }
    uint32_t Baud() const override { return baud; }
    os::Clock& Clock() const override { return clock_; }

    uint32_t baud = 0;  // the line's set speed (the peer takes every byte at once all the same)

    std::chrono::steady_clock::duration Elapsed() const { return clock_.Monotonic() - start_; }

protected:
    using TimePoint = std::chrono::steady_clock::time_point;
    virtual void Take() = 0;
    virtual std::optional<TimePoint> Due() const = 0;
    virtual void Speak() = 0;
    // Whether what our side wrote is lost on the way (its lead hit, so the
    // peer never knew a frame came).
    virtual bool Lose(const std::string&) { return false; }

    // A header or frame said; `damaged` spoils one of its hex digits.
    void Say(const std::string& bytes) {
        toUs_ += bytes;
        heard_ = clock_.Monotonic();
    }
    std::string Hex(int type, uint32_t value, bool damaged = false) {
        peer_.SendHexHeader(type, value);
        std::string h = std::move(wire_.out);
        wire_.out.clear();
        if (damaged)
            h[8] = h[8] == '0' ? '1' : '0';
        return h;
    }

    mutable os::ManualClock clock_;
    const TimePoint start_ = clock_.Monotonic();
    TimePoint heard_ = start_;  // the line last carried a byte either way
    PeerWire wire_;
    ZmodemSession peer_;
    std::string toUs_;
};

// rz: takes data at its own position only, answers ZCRCQ and ZCRCW, asks
// for its position when a subpacket is spoiled, ignores garbage and asks
// again only after 20 s of silence.
class RzLike final : public ScriptedPeer {
public:
    int spoilSubpacket = -1;   // this data subpacket (counted from 0) arrives damaged
    int damageAfterSpoil = -1;  // and the first answer of this type after it is damaged
    bool damageLead = false;    // in its header's lead (its ZDLE) rather than in a digit
    int loseHeader = -1;        // the first binary header of this type we send is lost
    bool loseAcknowledged = false;  // and the first subpacket that asks for an acknowledgement
    // After the first end of a file rz is busy this long (its file reaching
    // the disk): it reads nothing more and answers only then.
    Millis busyAfterEof{0};
    int eofsHeard = 0;
    bool damageEndAnswer = false;  // the answer to the first end of the file is damaged
    bool loseSpoiledAnswer = false;  // the position asked for after the spoiled subpacket is lost
    bool inviteOnFirstOffer = false;  // the first offer is answered with an invitation only (as a damaged one is)
    int offersHeard = 0, dataHeadersHeard = 0;
    std::string file;
    bool finished = false;

protected:
    bool Lose(const std::string& w) override {
        if (w.size() > 3 && w[0] == '*' && w[1] == ZDLE && (w[2] == ZBIN || w[2] == ZBIN32) && w[3] == loseHeader) {
            loseHeader = -1;
            return true;
        }
        if (loseAcknowledged && w.find("\x18k") != std::string::npos) {
            loseAcknowledged = false;
            return true;
        }
        return false;
    }
    void Take() override {
        if (busyUntil_)
            return;
        for (;;) {
            if (inData_) {
                std::vector<uint8_t> data;
                uint8_t end = 0;
                const int r = peer_.ReadSubpacket(data, &end);
                if (r == kTimeout)
                    return;
                if (r != kDone || subpackets_++ == spoilSubpacket) {
                    inData_ = false;
                    if (!spoiled_ && loseSpoiledAnswer) {
                        spoiled_ = true;
                        continue;
                    }
                    spoiled_ = true;
                    Answer(ZRPOS, rx_);
                    continue;
                }
                file.append(data.begin(), data.end());
                rx_ += static_cast<uint32_t>(data.size());
                if (end == ZCRCQ || end == ZCRCW)
                    Answer(ZACK, rx_);
                inData_ = end == ZCRCG || end == ZCRCQ;
                continue;
            }
            const int r = peer_.ReadHeaderMs(1ms);
            if (r == kTimeout)
                return;
            if (r != kDone)
                continue;
            const uint32_t v = peer_.lastValue;
            switch (peer_.lastType) {
            case ZRQINIT: Answer(ZRINIT, FlagsValue(CANFDX | CANOVIO | CANFC32)); break;
            case ZFILE: {
                std::vector<uint8_t> info;
                uint8_t end = 0;
                peer_.ReadSubpacket(info, &end);
                if (offersHeard++ == 0 && inviteOnFirstOffer) {
                    Answer(ZRINIT, FlagsValue(CANFDX | CANOVIO | CANFC32));
                    break;
                }
                if (!inFile_)
                    rx_ = 0;  // a new file
                inFile_ = true;
                Answer(ZRPOS, rx_);
                break;
            }
            case ZDATA:
                ++dataHeadersHeard;
                if (!inFile_) {
                    // Between files whatever comes is answered with an invitation.
                    Answer(ZRINIT, FlagsValue(CANFDX | CANOVIO | CANFC32));
                    break;
                }
                if (v == rx_)
                    inData_ = true;
                else
                    Answer(ZRPOS, rx_);
                break;
            case ZEOF:
                ++eofsHeard;
                if (v == rx_ && busyAfterEof.count() > 0 && !wasBusy_) {
                    wasBusy_ = true;
                    busyUntil_ = clock_.Monotonic() + busyAfterEof;
                    return;
                }
                if (v == rx_) {
                    inFile_ = false;
                    Answer(ZRINIT, FlagsValue(CANFDX | CANOVIO | CANFC32), damageEndAnswer);
                    damageEndAnswer = false;
                }
                break;
            case ZFIN:
                finished = true;
                Answer(ZFIN, 0);
                break;
            default: break;
            }
        }
    }
    std::optional<TimePoint> Due() const override { return busyUntil_ ? *busyUntil_ : heard_ + 20s; }
    void Speak() override {
        if (busyUntil_) {
            busyUntil_.reset();
            inFile_ = false;
            Answer(ZRINIT, FlagsValue(CANFDX | CANOVIO | CANFC32));
            Take();  // what came meanwhile
            return;
        }
        if (inFile_)
            Answer(ZRPOS, rx_);
        else
            Say(last_);
    }

private:
    void Answer(int type, uint32_t value, bool damaged = false) {
        const bool damage = (spoiled_ && type == damageAfterSpoil) || damaged;
        if (damage && !damaged)
            damageAfterSpoil = -1;
        last_ = Hex(type, value);
        std::string said = damage ? Hex(type, value, !damageLead) : last_;
        if (damage && damageLead)
            said[2] = 'X';
        Say(said);
    }

    bool inData_ = false, inFile_ = false, spoiled_ = false, wasBusy_ = false;
    std::optional<TimePoint> busyUntil_;
    int subpackets_ = 0;
    uint32_t rx_ = 0;
    std::string last_;
};

// sz: offers each file, sends it from the position asked for, and after an
// invitation that came while it waited for the answer to its offer, offers
// again only once the line has been quiet for 5 s.
class SzLike final : public ScriptedPeer {
public:
    std::vector<std::pair<std::string, std::string>> files;
    int damageOffer = -1;  // this file's first offer arrives damaged
    bool inData = false;   // in its file information, not in its header
    bool inLead = false;   // in its header's ZDLE: no header can be read in it
    bool loseEof = false;  // its first end of a file is lost (its lead hit)
    bool damageEnd = false;  // the end code of its first file's last subpacket is hit
    bool finished = false;
    // The first position asked for is sent from twice, as sz does when it
    // heard the same ZRPOS twice: each time a subpacket that asks for an
    // answer first, the rest of the file once that one is acknowledged.
    bool restartTwice = false;
    int acksOfOneSubpacket = 0;  // acknowledgements of the subpacket sent twice

    void Start() {
        Say("rz\r");
        Say(Hex(ZRQINIT, 0));
    }

protected:
    void Take() override {
        for (;;) {
            const int r = peer_.ReadHeaderMs(1ms);
            if (r == kTimeout)
                return;
            if (r != kDone)
                continue;
            switch (peer_.lastType) {
            case ZRINIT:
                if (state_ == State::Offered)
                    break;  // reads on until the line is quiet (Due)
                if (state_ == State::Sent)
                    ++next_;
                if (next_ < files.size()) {
                    Offer(next_ == static_cast<size_t>(damageOffer));
                } else if (state_ != State::Closing) {
                    state_ = State::Closing;
                    Say(Hex(ZFIN, 0));
                }
                break;
            case ZRPOS:
                if (restartTwice && state_ == State::Offered) {
                    RestartTwice(peer_.lastValue);
                    break;
                }
                if (state_ == State::Offered || state_ == State::Sent || state_ == State::AwaitingAck)
                    SendFrom(peer_.lastValue);
                break;
            case ZACK:
                if (restartTwice && peer_.lastValue == answered_ && ++acksOfOneSubpacket == 1)
                    SendFrom(answered_);
                break;
            case ZNAK:
                if (state_ == State::Offered)
                    Offer(false);  // refused: offered again at once
                break;
            case ZFIN:
                if (state_ == State::Closing) {
                    finished = true;
                    Say("OO");
                }
                break;
            default: break;
            }
        }
    }
    std::optional<TimePoint> Due() const override {
        if (state_ == State::Offered)
            return heard_ + 5s;
        return std::nullopt;
    }
    void Speak() override { Offer(false); }

private:
    enum class State { Idle, Offered, AwaitingAck, Sent, Closing };

    void RestartTwice(uint32_t at) {
        const std::string piece = files[next_].second.substr(at, 1024);
        answered_ = at + static_cast<uint32_t>(piece.size());
        for (int i = 0; i < 2; ++i)
            Say(Binary(ZDATA, at, piece, ZCRCW));
        state_ = State::AwaitingAck;
    }

    std::string Binary(int type, uint32_t value, const std::string& data, uint8_t end, bool damaged = false) {
        peer_.useCrc32 = true;
        peer_.SendBinaryHeader(type, value);
        if (damaged && !inData)
            wire_.out[inLead ? 1 : 4] = static_cast<char>(wire_.out[inLead ? 1 : 4] ^ 0x21);
        const size_t header = wire_.out.size();
        if (end)
            peer_.SendSubpacket(reinterpret_cast<const uint8_t*>(data.data()), data.size(), end);
        peer_.Drain();
        if (damaged && inData)
            wire_.out[header + 1] = static_cast<char>(wire_.out[header + 1] ^ 0x01);
        peer_.Drain();
        std::string f = std::move(wire_.out);
        wire_.out.clear();
        return f;
    }
    void Offer(bool damaged) {
        const auto& [name, bytes] = files[next_];
        const std::string info = name + '\0' + std::to_string(bytes.size()) + " 0";
        Say(Binary(ZFILE, 0, info, ZCRCW, damaged));
        state_ = State::Offered;
    }
    void SendFrom(uint32_t at) {
        const std::string& bytes = files[next_].second;
        peer_.SendBinaryHeader(ZDATA, at);
        for (size_t p = at; p < bytes.size(); p += 1024) {
            const std::string piece = bytes.substr(p, 1024);
            peer_.SendSubpacket(reinterpret_cast<const uint8_t*>(piece.data()), piece.size(),
                                p + 1024 >= bytes.size() ? ZCRCE : ZCRCG);
        }
        if (at >= bytes.size())
            peer_.SendSubpacket(nullptr, 0, ZCRCE);  // asked for the end: an empty subpacket ends the data
        if (!loseEof)
            peer_.SendBinaryHeader(ZEOF, static_cast<uint32_t>(bytes.size()));
        loseEof = false;
        peer_.Drain();
        if (damageEnd) {
            damageEnd = false;  // read as an escaped data byte: the data runs on into the end
            wire_.out[wire_.out.rfind("\x18h") + 1] = 'H';
        }
        Say(std::move(wire_.out));
        wire_.out.clear();
        state_ = State::Sent;
    }

    State state_ = State::Idle;
    size_t next_ = 0;
    uint32_t answered_ = 0;  // where the subpacket sent twice ends
};

std::string Pattern(size_t n, int salt) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i)
        s[i] = static_cast<char>('a' + (i * 7 + static_cast<size_t>(salt)) % 26);
    return s;
}

void LibrarySettings(ZmodemSession& s) {
    s.timeoutSeconds = 4;
    s.silentTimeoutLimit = 3;
    s.invitations = 16;
}

// sz's batch received with the library's settings: sz ends its batch and
// every file it offered is in `folder`, whole.
void ExpectSzBatchArrivesWhole(SzLike& sz, const fs::path& folder) {
    ZmodemSession session(sz);
    LibrarySettings(session);
    std::vector<fs::path> received;
    EXPECT_EQ(ZmodemReceive(session, folder, &received), 0);
    EXPECT_TRUE(sz.finished);
    ASSERT_EQ(received.size(), sz.files.size());
    for (const auto& [name, bytes] : sz.files) {
        std::ifstream in(folder / name, std::ios::binary);
        EXPECT_TRUE(std::string(std::istreambuf_iterator<char>(in), {}) == bytes) << name;
    }
}

// A damaged answer to our data (an acknowledgement, or the position the
// receiver asked for after a damaged subpacket) never ends the send: the
// sender goes back to what was confirmed under a fresh header, and the
// receiver, which would ask again only after 20 s, says where it is.
TEST(ZmodemPeerTiming, ADamagedAnswerToOurDataDoesNotEndTheSend) {
    struct Case {
        const char* what;
        int damaged;
    } cases[] = {
        {"acknowledgement", ZACK},
        {"position asked for", ZRPOS},
    };
    testsupport::TempDir dir;
    const std::string bytes = Pattern(20'000, 1);
    std::ofstream(dir.path() / "out.bin", std::ios::binary) << bytes;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RzLike rz;
        rz.spoilSubpacket = 3;
        rz.damageAfterSpoil = c.damaged;
        ZmodemSession session(rz);
        LibrarySettings(session);
        EXPECT_EQ(ZmodemSendFiles(session, {dir.path() / "out.bin"}), 0);
        EXPECT_TRUE(rz.file == bytes);
        EXPECT_TRUE(rz.finished);
        EXPECT_LT(rz.Elapsed(), 20s);  // never left waiting for the peer to ask again
    }
}

// While the sender streams, the position the receiver asked for after a
// damaged subpacket comes damaged: the sender sends again from what was
// confirmed at once, and the receiver says where it is, where waiting for
// an answer to the next subpacket cost a time-out. A header whose lead was
// hit is known as damaged once the rest of it fails to come.
TEST(ZmodemPeerTiming, ADamagedPositionWhileStreamingIsAnsweredAtOnce) {
    struct Case {
        const char* what;
        bool lead;
        Millis within;
    } cases[] = {
        {"a digit of the position", false, 0ms},
        {"the lead of its header", true, 250ms},  // the wait for a header's next byte
    };
    testsupport::TempDir dir;
    const std::string bytes = Pattern(20'000, 6);
    std::ofstream(dir.path() / "out.bin", std::ios::binary) << bytes;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RzLike rz;
        rz.spoilSubpacket = 3;
        rz.damageAfterSpoil = ZRPOS;
        rz.damageLead = c.lead;
        ZmodemSession session(rz);
        LibrarySettings(session);
        EXPECT_EQ(ZmodemSendFiles(session, {dir.path() / "out.bin"}), 0);
        EXPECT_TRUE(rz.file == bytes);
        EXPECT_TRUE(rz.finished);
        EXPECT_LE(rz.Elapsed(), c.within);
    }
}

// A damaged file offer in the middle of a batch: a damaged header and
// damaged file information are both refused, and sz offers again at once,
// where an invitation would make it wait for 5 s of quiet first. The batch
// ends whole either way.
TEST(ZmodemPeerTiming, ADamagedFileOfferInABatchIsOfferedAgain) {
    struct Case {
        const char* what;
        bool inData;
        std::chrono::seconds within;
    } cases[] = {
        {"header", false, 1s},
        {"file information", true, 1s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempDir dir;
        SzLike sz;
        sz.files = {{"a.bin", Pattern(3000, 2)}, {"b.bin", Pattern(5000, 3)}, {"c.bin", Pattern(100, 4)}};
        sz.damageOffer = 1;
        sz.inData = c.inData;
        sz.Start();
        ExpectSzBatchArrivesWhole(sz, dir.path());
        EXPECT_LT(sz.Elapsed(), c.within);
    }
}

// A subpacket damaged in a stream costs the sender one round trip: it
// sends again from the position asked for at once, never after a pause.
TEST(ZmodemPeerTiming, ARepositionedSendGoesOnWithoutAPause) {
    testsupport::TempDir dir;
    const std::string bytes = Pattern(20'000, 5);
    std::ofstream(dir.path() / "out.bin", std::ios::binary) << bytes;
    RzLike rz;
    rz.spoilSubpacket = 3;
    ZmodemSession session(rz);
    EXPECT_EQ(ZmodemSendFiles(session, {dir.path() / "out.bin"}), 0);
    EXPECT_TRUE(rz.file == bytes);
    EXPECT_TRUE(rz.finished);
    EXPECT_EQ(rz.Elapsed(), std::chrono::steady_clock::duration::zero());
}

// Data from a position the receiver holds already (sz sending again from a
// position it heard twice) is answered with the receiver's own position,
// never acknowledged a second time: after a second answer to one subpacket
// sz was seen to wait silent until the receiver's time-out. The program's
// own settings.
TEST(ZmodemPeerTiming, DataAlreadyHeldIsAnsweredWithThePositionNotASecondAcknowledgement) {
    testsupport::TempDir dir;
    SzLike sz;
    sz.files = {{"a.bin", Pattern(5000, 6)}};
    sz.restartTwice = true;
    sz.Start();
    ZmodemSession session(sz);
    std::vector<fs::path> received;
    EXPECT_EQ(ZmodemReceive(session, dir.path(), &received), 0);
    EXPECT_TRUE(sz.finished);
    EXPECT_EQ(sz.acksOfOneSubpacket, 1);
    ASSERT_EQ(received.size(), 1u);
    std::ifstream in(dir.path() / "a.bin", std::ios::binary);
    EXPECT_TRUE(std::string(std::istreambuf_iterator<char>(in), {}) == sz.files[0].second);
}

// An end we send (a file's ZEOF, a file offer, the subpacket after a
// reposition that asks for an acknowledgement) is lost, its lead hit: rz,
// which never knew it came, keeps silent for 20 s. The sender says it again
// once the line has been quiet for as long as an answer takes, not after
// its whole time-out (4 s here).
TEST(ZmodemPeerTiming, AnEndWhoseAnswerNeverComesIsSaidAgainSoon) {
    struct Case {
        const char* what;
        int header;
        bool acknowledged;
        size_t size;
        Millis within;
    } cases[] = {
        {"end of file", ZEOF, false, 20'000, 1000ms},
        {"file offer", ZFILE, false, 20'000, 1000ms},
        {"subpacket asking for an acknowledgement", -1, true, 20'000, 1000ms},
        // rz ignores the data and the end at another place than its own: a
        // file no longer than a subpacket goes again at the first quiet.
        {"data header of a short file", ZDATA, false, 800, 500ms},
    };
    testsupport::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string bytes = Pattern(c.size, 7);
        std::ofstream(dir.path() / "out.bin", std::ios::binary | std::ios::trunc) << bytes;
        RzLike rz;
        rz.loseHeader = c.header;
        rz.loseAcknowledged = c.acknowledged;
        if (c.acknowledged)
            rz.spoilSubpacket = 3;  // the sender asks for one after the reposition
        ZmodemSession session(rz);
        LibrarySettings(session);
        EXPECT_EQ(ZmodemSendFiles(session, {dir.path() / "out.bin"}), 0);
        EXPECT_TRUE(rz.file == bytes);
        EXPECT_TRUE(rz.finished);
        EXPECT_LT(rz.Elapsed(), c.within);
    }
}

// sz waits silent when what it said last was lost: the end of a file, or
// the end code of its last subpacket (it waits for the invitation), or a
// file offer whose lead was hit (it waits for an answer). The receiver asks
// again once the line has been quiet for as long as an answer takes: its
// position, or a refusal that has sz offer again at once (at the end of the
// offer, which asks for an answer, when no header could be read in it).
TEST(ZmodemPeerTiming, ASilentSenderIsAskedAgainSoon) {
    struct Case {
        const char* what;
        bool loseEof;
        int damageOffer;
        bool damageEnd;
        Millis within;
    } cases[] = {
        {"end of file lost", true, -1, false, 500ms},
        // The offer's information ends with ZCRCW: sz waits for the answer.
        {"lead of a file offer hit", false, 1, false, 0ms},
        {"end code of the last subpacket hit", false, -1, true, 500ms},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempDir dir;
        SzLike sz;
        sz.files = {{"a.bin", Pattern(3000, 8)}, {"b.bin", Pattern(5000, 9)}};
        sz.loseEof = c.loseEof;
        sz.damageOffer = c.damageOffer;
        sz.damageEnd = c.damageEnd;
        sz.inLead = true;
        sz.Start();
        ExpectSzBatchArrivesWhole(sz, dir.path());
        EXPECT_LE(sz.Elapsed(), c.within);
    }
}

// rz is busy for 10 s after the end of a file (its file reaching the disk)
// and answers only then. The sender says its end again after short quiet,
// but less and less often: a few times in those 10 s, not every quarter
// of a second; and the short waits do not count towards giving the peer up.
TEST(ZmodemPeerTiming, AReceiverBusyAfterAnEndIsAskedLessAndLessOften) {
    testsupport::TempDir dir;
    const std::string bytes = Pattern(20'000, 10);
    std::ofstream(dir.path() / "out.bin", std::ios::binary) << bytes;
    RzLike rz;
    rz.busyAfterEof = 10s;
    ZmodemSession session(rz);
    LibrarySettings(session);
    EXPECT_EQ(ZmodemSendFiles(session, {dir.path() / "out.bin"}), 0);
    EXPECT_TRUE(rz.file == bytes);
    EXPECT_TRUE(rz.finished);
    EXPECT_GE(rz.eofsHeard, 2);
    EXPECT_LE(rz.eofsHeard, 6);
}

// Each answer too many brings a frame too many, which the receiver answers
// again: an echo that went on file after file until the sender gave up.
// A damaged answer to the end of a file (the invitation to the next) brings
// the end again, not the file's data, which the receiver would answer
// twice. The invitations to an end said again while the receiver was busy
// come after the next offer: they do not bring the offer again while its
// answer is on its way. An invitation that answers an offer alone (a
// damaged offer) brings it again at once.
TEST(ZmodemPeerTiming, AnAnswerTooManyIsNotEchoed) {
    struct Case {
        const char* what;
        bool damageEndAnswer;
        Millis busyAfterEof;
        bool inviteOnFirstOffer;
        int offers, dataHeaders;
        Millis within;
    } cases[] = {
        {"damaged answer to the end", true, 0ms, false, 2, 2, 1000ms},
        // The last subpacket goes again with each end.
        {"end said again to a busy receiver", false, 3000ms, false, 2, 5, 4000ms},
        {"offer answered with an invitation", false, 0ms, true, 3, 2, 0ms},
    };
    testsupport::TempDir dir;
    const std::string a = Pattern(20'000, 11), b = Pattern(3'000, 12);
    std::ofstream(dir.path() / "a.bin", std::ios::binary) << a;
    std::ofstream(dir.path() / "b.bin", std::ios::binary) << b;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RzLike rz;
        rz.damageEndAnswer = c.damageEndAnswer;
        rz.busyAfterEof = c.busyAfterEof;
        rz.inviteOnFirstOffer = c.inviteOnFirstOffer;
        ZmodemSession session(rz);
        LibrarySettings(session);
        EXPECT_EQ(ZmodemSendFiles(session, {dir.path() / "a.bin", dir.path() / "b.bin"}), 0);
        EXPECT_TRUE(rz.file == a + b);
        EXPECT_TRUE(rz.finished);
        EXPECT_EQ(rz.offersHeard, c.offers);
        EXPECT_EQ(rz.dataHeadersHeard, c.dataHeaders);
        EXPECT_LE(rz.Elapsed(), c.within);
    }
}

// A subpacket is spoiled on a line faster than its set speed and the
// position rz asks for is lost: rz ignores the rest of the stream and the
// sender fills its window. The window's data needs no 3 s at the set speed
// to arrive, as the receiver's confirmations have shown: the sender sends
// again from what was confirmed after a short quiet.
TEST(ZmodemPeerTiming, AWindowFilledWhileTheReceiverIsSilentIsSentAgainSoon) {
    testsupport::TempDir dir;
    const std::string bytes = Pattern(200'000, 13);
    std::ofstream(dir.path() / "out.bin", std::ios::binary) << bytes;
    RzLike rz;
    rz.baud = 115200;
    rz.spoilSubpacket = 40;  // after more than half a window was confirmed
    rz.loseSpoiledAnswer = true;
    ZmodemSession session(rz);
    LibrarySettings(session);
    EXPECT_EQ(ZmodemSendFiles(session, {dir.path() / "out.bin"}), 0);
    EXPECT_TRUE(rz.file == bytes);
    EXPECT_TRUE(rz.finished);
    EXPECT_LT(rz.Elapsed(), 1s);
}

}  // namespace
