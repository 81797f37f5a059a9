#include "nerabell/port/zmodem.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <optional>
#include <system_error>

#include "indep/zmodem/receiver.h"
#include "indep/zmodem/sender.h"
#include "indep/zmodem/transportchannel.h"
#include "nerabell/port/clockwait.h"
#include "platform/os/clock.h"
#include "platform/protocol/checksum.h"

namespace nerabell::port {

namespace {

namespace fs = std::filesystem;

using Millis = std::chrono::milliseconds;

constexpr int kTransferTimeout = 4000;
// Said without an answer, an invitation or a file offer is given up after
// this many tries (each one read time-out long).
constexpr int kInvitations = 16;
// Read time-outs in a row with nothing at all received that end a transfer
// whose peer has gone.
constexpr int kSilentTimeouts = 3;
// A purge takes no more than this from a peer that keeps sending.
constexpr size_t kPurgeLimit = 64 * 1024;

}  // namespace

// The object's link (the port, or what a derived class puts in its place)
// as a byte transport for the engine's channel. A wait for input is the
// link's own read with a time-out; what it brings is kept for the next
// read.
class ZModem::LinkTransport final : public transport::ByteTransport {
public:
    explicit LinkTransport(ZModem& z) : z_(z) {}

    long ReadNow(void* buffer, size_t max) override {
        if (ahead_ < got_) {
            const size_t n = std::min(max, got_ - ahead_);
            std::memcpy(buffer, look_ + ahead_, n);
            ahead_ += n;
            return static_cast<long>(n);
        }
        const int32_t n = z_.LinkRead(static_cast<uint8_t*>(buffer), Clamped(max), 0);
        return n < 0 ? -1 : n;
    }
    long WriteNow(const void* data, size_t length) override {
        const int32_t n = z_.LinkWrite(static_cast<const uint8_t*>(data), Clamped(length));
        return n < 0 ? -1 : n;
    }
    bool PollReady(transport::Direction direction, transport::Millis wait) override {
        if (direction == transport::Direction::Out || ahead_ < got_)
            return true;
        const int32_t n = z_.LinkRead(look_, sizeof look_, static_cast<int>(std::max<int64_t>(0, wait.count())));
        ahead_ = 0;
        got_ = n > 0 ? static_cast<size_t>(n) : 0;
        return n != 0;  // a failed link is ready: the read says so
    }
    int InputCount() override { return static_cast<int>(got_ - ahead_) + (z_.LinkInputWaiting() ? 1 : 0); }
    // What the port reports; a link without a port has nothing queued.
    int OutputCount() override { return z_.port_ ? ComPortTxUnsent(z_.port_) : 0; }
    void PurgeInput() override {
        ahead_ = got_ = 0;
        uint8_t scrap[1024];
        for (size_t dropped = 0; dropped < kPurgeLimit && z_.LinkInputWaiting();) {
            const int32_t n = z_.LinkRead(scrap, sizeof scrap, 0);
            if (n <= 0) break;
            dropped += static_cast<size_t>(n);
        }
    }
    void PurgeOutput() override {
        if (z_.port_) ComPortFlushTx(z_.port_);
    }
    uint32_t Baud() const override { return static_cast<uint32_t>(std::max(z_.saved_.baud, 0)); }

private:
    static int32_t Clamped(size_t n) { return static_cast<int32_t>(std::min<size_t>(n, 1 << 20)); }

    ZModem& z_;
    uint8_t look_[kComRingSize];
    size_t ahead_ = 0, got_ = 0;
};

class ZModem::Watch final : public zmodem::ZmodemObserver {
public:
    Watch(const ZModem& z, transport::WaitContext& waits) : z_(z), waits_(waits) {}
    void Notify(int, const zmodem::ZmodemStatus&) override {}
    // Asked after every wait slice of the engine: the library's message pump
    // has its turn there too.
    bool CancelRequested() override {
        PumpMessages();
        return Cancelled();
    }
    // The object's cancel, passed on to the waits of the channel.
    bool Cancelled() {
        if (z_.Cancelled()) waits_.Cancel();
        return waits_.Cancelled();
    }

private:
    const ZModem& z_;
    transport::WaitContext& waits_;
};

struct ZModem::Session {
    explicit Session(ZModem& z)
        : reads(z.port_, z.reads_), link(z), waits(z.clock_), watch(z, waits), line(link, waits),
          engine(line, &watch) {
        // A write that waits for room ends at the cancel too.
        waits.SetIdle([this] { return watch.Cancelled() ? transport::WaitContext::kCancelled : 0; });
        z.Configure(engine);
    }
    PortReads reads;
    LinkTransport link;
    transport::WaitContext waits;
    Watch watch;
    zmodem::TransportChannel line;
    zmodem::ZmodemSession engine;
};

ZModem::ZModem() = default;
ZModem::~ZModem() = default;

uint16_t ZModem::Crc16Of(const uint8_t* data, size_t n) { return checksum::Crc16Xmodem(data, n); }
uint32_t ZModem::Crc32Of(const uint8_t* data, size_t n) { return checksum::Crc32(data, n); }

void ZModem::Progress(int64_t, int64_t) {}

void ZModem::Begin(PortHandle port, const fs::path& local) {
    port_ = port;
    local_ = local;
    PortGetConfig(port_, &saved_);
    PortSettings s = saved_;
    s.readTimeout = kTransferTimeout;
    s.writeTimeout = kTransferTimeout;
    PortSetConfig(port_, s);
    written_.clear();
}

void ZModem::End() {
    if (!port_) return;
    // Let the last bytes leave before the caller goes on (bounded); a cancel
    // that comes meanwhile drops them.
    const bool cancelled = Cancelled();
    auto stop = [&] { return !cancelled && Cancelled(); };
    ComPortDrain(port_, stop);
    PortSettings s;
    if (PortGetConfig(port_, &s)) {
        s.readTimeout = saved_.readTimeout;
        s.writeTimeout = saved_.writeTimeout;
        PortSetConfig(port_, s, stop);
    }
}

void ZModem::Configure(zmodem::ZmodemSession& session) {
    constexpr int kPeerAsksAgainMs = 20'000;
    session.timeoutSeconds = kTransferTimeout / 1000;
    session.invitations = kInvitations;
    // A peer given up for silence has been silent longer than rz, which
    // asks again by itself only after 20 s, ever is while it still runs.
    session.silentTimeoutLimit = std::max(kSilentTimeouts, kPeerAsksAgainMs / kTransferTimeout + 1);
    session.requestResume = false;
    session.headerSearchLimit = 1400 + std::max(saved_.baud, 0);
}

bool ZModem::Cancelled() const { return cancel_ && cancel_->load(); }

int32_t ZModem::LinkWrite(const uint8_t* data, int32_t length) {
    return PortWriteWithin(port_, data, length, kTransferTimeout, [this] { return Cancelled(); });
}

int32_t ZModem::LinkRead(uint8_t* buffer, int32_t max, int timeoutMs) {
    if (reads_ && reads_->Held())
        return reads_->Read(buffer, max, timeoutMs);
    for (;;) {
        int32_t n = ComPortReadSome(port_, buffer, max);
        // A look between two blocks sent: no wait, and none of the yields a
        // wait for half a ring begins with.
        if (n != 0 || timeoutMs <= 0) {
            streaming_ = n >= kComRingSize / 4;
            return n;
        }
        int32_t code = kComTimeout;
        os::CurrentClock().AwaitFor(Millis(timeoutMs), [&](Millis real) {
            // Woken for half a ring at a time while the sender streams, at
            // once when it stops: fewer hand-overs from the port's read
            // thread. An answer awaited is taken at its first byte, without
            // the yields of a stream's wait (hundreds for each file of a
            // batch). A clock that only looks is told what is on its way.
            if (real.count() > 0)
                code = ComPortAwaitData(port_, static_cast<int32_t>(real.count()),
                                        streaming_ ? kComRingSize / 2 : 1);
            else
                code = PortRxReady(port_, 1, real) ? kComOk : kComTimeout;
            return code != kComTimeout;
        });
        if (code == kComTimeout) return ComPortReadSome(port_, buffer, max);
        if (code != kComOk) return code;
    }
}

bool ZModem::LinkInputWaiting() { return ComPortRxCount(port_) > 0; }

int ZModem::ReadByte() {
    uint8_t byte = 0;
    const int32_t n = LinkRead(&byte, 1, kTransferTimeout);
    return n == 1 ? byte : kTimeout;
}

void ZModem::WriteByte(uint8_t byte) { LinkWrite(&byte, 1); }

int ZModem::SendFiles(const std::vector<fs::path>& files) {
    Session s(*this);
    s.engine.onSubpacket = [&](uint8_t, uint32_t position) { Progress(s.engine.expectedLength, position); };
    const int r = zmodem::ZmodemSendFiles(s.engine, files);
    End();
    return r == 0 ? kDone : s.engine.cancelled ? kCancelled : kFailed;
}

int ZModem::ReceiveFiles(std::function<void(int64_t)> received) {
    Session s(*this);
    s.engine.onSubpacket = [&](uint8_t end, uint32_t position) {
        Progress(s.engine.expectedLength > 0 ? s.engine.expectedLength : -1, position);
        if (end == zmodem::ZCRCW && received) received(position);
    };
    // A folder takes every file under its own name; a file name takes the
    // first file, and the others go beside it.
    std::error_code ec;
    const bool folder = fs::is_directory(local_, ec);
    auto place = [&](const std::string& safeName) {
        if (!folder && written_.empty() && !local_.empty())
            return zmodem::ZmodemTarget{local_.parent_path(), local_.filename().string()};
        return zmodem::ZmodemTarget{folder ? local_ : local_.parent_path(), safeName};
    };
    const int r = zmodem::ZmodemReceive(s.engine, local_, &written_, place);
    End();
    return r == 0 ? kDone : s.engine.cancelled ? kCancelled : kFailed;
}

}  // namespace nerabell::port
