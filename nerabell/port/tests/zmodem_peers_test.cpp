// The ZModem class against peers that misbehave: one that keeps talking
// after its ZFIN, one that vanishes, and a user who cancels while the class
// waits.
#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "nerabell/port/testing/memoryzmodem.h"
#include "nerabell/port/zmodem.h"
#include "testsupport/realdata.h"

namespace nerabell::port {
namespace {

namespace fs = std::filesystem;
namespace fr = testing::frames;

const std::string kNmea = "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n";

// The peer says `script` at once, then `chatter` over and over (silence when
// empty); the time the class spends waiting for nothing is added up.
class LoosePeer : public ZModem {
public:
    std::string script, chatter;
    std::string output;
    std::atomic<bool> cancel{false};
    // Looked at before every read; may set `cancel`.
    std::function<void(LoosePeer&)> beforeRead;
    int64_t waitedMs = 0;
    size_t chattered = 0;
    int readsAfterCancel = 0;
    // An engine that reads until the line falls silent stops here.
    static constexpr size_t kChatterCap = 16u << 20;

    LoosePeer() {
        SetCancel(&cancel);
        UseClock(&clock);
    }
    os::ManualClock clock;

protected:
    int32_t LinkRead(uint8_t* buffer, int32_t max, int timeoutMs) override {
        if (cancel) ++readsAfterCancel;
        if (beforeRead) beforeRead(*this);
        const auto room = static_cast<size_t>(max);
        if (pos_ < script.size()) {
            const size_t n = std::min(room, script.size() - pos_);
            script.copy(reinterpret_cast<char*>(buffer), n, pos_);
            pos_ += n;
            return static_cast<int32_t>(n);
        }
        if (!chatter.empty() && chattered < kChatterCap) {
            const size_t n = std::min(room, chatter.size());
            chatter.copy(reinterpret_cast<char*>(buffer), n);
            chattered += n;
            return static_cast<int32_t>(n);
        }
        (void)timeoutMs;  // the waits run on the manual clock
        waitedMs = std::chrono::duration_cast<std::chrono::milliseconds>(clock.Monotonic() - start_).count();
        return 0;
    }
    int32_t LinkWrite(const uint8_t* data, int32_t length) override {
        output.append(reinterpret_cast<const char*>(data), static_cast<size_t>(length));
        return length;
    }
    bool LinkInputWaiting() override { return pos_ < script.size() || (!chatter.empty() && chattered < kChatterCap); }

private:
    size_t pos_ = 0;
    const std::chrono::steady_clock::time_point start_ = clock.Monotonic();
};

class ZModemPeers : public ::testing::Test {
protected:
    fs::path Dst() const { return dir_.path(); }
    fs::path Source(const std::string& bytes) {
        fs::path p = src_.path() / "out.bin";
        std::ofstream(p, std::ios::binary) << bytes;
        return p;
    }
    testsupport::TempDir dir_, src_;
};

// After the sender's ZFIN the batch is over: a peer that goes on talking
// (an instrument's NMEA output, or noise) is read for one short deadline
// and a few kilobytes at most, and the transfer has succeeded.
TEST_F(ZModemPeers, AfterZfinATalkingPeerEndsTheBatchAtOnce) {
    for (const std::string& chatter : {kNmea, std::string(1000, '\x93')}) {
        SCOPED_TRACE(chatter.substr(0, 6));
        fs::remove_all(Dst() / "f.txt");
        LoosePeer z;
        z.script = fr::WholeFile("f.txt", "payload") + fr::Hex(ZFIN);
        z.chatter = chatter;
        z.Begin(nullptr, Dst());
        EXPECT_EQ(z.ReceiveFiles(), ZModem::kDone);
        EXPECT_LT(z.chattered, 64u * 1024);
        std::ifstream in(Dst() / "f.txt");
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "payload");
    }
}

// The cancel is seen in the wait that finds it set: no further read and no
// further wait.
TEST_F(ZModemPeers, CancelDuringAnyWaitEndsTheTransferInOneSlice) {
    auto cancelWhenIdle = [](LoosePeer& p) {
        if (p.waitedMs > 0) p.cancel = true;
    };
    auto cancelWhenTalking = [](LoosePeer& p) {
        if (p.chattered > 0) p.cancel = true;
    };
    struct Case {
        const char* what;
        bool receive;
        std::string script, chatter;
        std::function<void(LoosePeer&)> when;
    } cases[] = {
        {"receiver inviting a silent sender", true, "", "", cancelWhenIdle},
        {"receiver in the middle of a file", true,
         fr::Binary(ZFILE) + fr::Subpacket(fr::FileInfo("f.bin", 9000), 'k') + fr::Binary(ZDATA, 0) +
             fr::Subpacket(std::string(1024, 'd'), 'i'),
         "", cancelWhenIdle},
        {"receiver after ZFIN, the peer talking", true, fr::WholeFile("f.txt", "x") + fr::Hex(ZFIN), kNmea,
         cancelWhenTalking},
        {"receiver in the data, the peer sending noise", true,
         fr::Binary(ZFILE) + fr::Subpacket(fr::FileInfo("f.bin", 9000), 'k') + fr::Binary(ZDATA, 0), kNmea,
         cancelWhenTalking},
        {"sender waiting for the receiver", false, "", "", cancelWhenIdle},
        {"sender waiting for the end of a file to be confirmed", false,
         fr::Hex(ZRINIT, fr::kCrc32Flags) + fr::Hex(ZRPOS, 0), "", cancelWhenIdle},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LoosePeer z;
        z.script = c.script;
        z.chatter = c.chatter;
        z.beforeRead = c.when;
        z.Begin(nullptr, Dst());
        const int result = c.receive ? z.ReceiveFiles() : z.SendFiles({Source("abc")});
        EXPECT_EQ(result, ZModem::kCancelled);
        EXPECT_LE(z.readsAfterCancel, 1);
        EXPECT_LE(z.chattered, 64u * 1024);
        // The peer is told to stop.
        EXPECT_NE(z.output.find(std::string(5, '\x18')), std::string::npos);
    }
}

// A peer that stops answering in the middle of a file is given up within
// the protocol's own time-outs (seconds, not minutes), and no file is left.
TEST_F(ZModemPeers, AVanishedPeerIsNoticedWithinSeconds) {
    struct Case {
        const char* what;
        bool receive;
        std::string script;
    } cases[] = {
        {"sender gone mid-file", true,
         fr::Binary(ZFILE) + fr::Subpacket(fr::FileInfo("f.bin", 90000), 'k') + fr::Binary(ZDATA, 0) +
             fr::Subpacket(std::string(1024, 'd'), 'i')},
        {"receiver gone mid-file", false, fr::Hex(ZRINIT, fr::kCrc32Flags) + fr::Hex(ZRPOS, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LoosePeer z;
        z.script = c.script;
        z.Begin(nullptr, Dst());
        const int result = c.receive ? z.ReceiveFiles() : z.SendFiles({Source(std::string(90000, 's'))});
        EXPECT_EQ(result, ZModem::kFailed);
        EXPECT_LE(z.waitedMs, 30'000);
        EXPECT_TRUE(fs::is_empty(Dst()));
    }
}

}  // namespace
}  // namespace nerabell::port
