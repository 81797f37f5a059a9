#include "nerabell/port/zmodem.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <system_error>

#include "indep/zmodem/receiver.h"
#include "indep/zmodem/sender.h"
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
// The most a device keeps queued without saying so.
constexpr size_t kUnreportedQueue = 16 * 1024;
// A purge takes no more than this from a peer that keeps sending.
constexpr size_t kPurgeLimit = 64 * 1024;

}  // namespace

// The engine's byte channel on the object's link.
class ZModem::Line final : public zmodem::Channel {
public:
    explicit Line(ZModem& z) : z_(z) {}

    zmodem::IoStatus Read(uint8_t* buffer, size_t max, size_t* got, std::chrono::milliseconds wait) override {
        const int32_t n = z_.LinkRead(buffer, static_cast<int32_t>(std::min<size_t>(max, 1 << 20)),
                                      static_cast<int>(wait.count()));
        *got = n > 0 ? static_cast<size_t>(n) : 0;
        return n < 0 ? zmodem::IoStatus::Failed : zmodem::IoStatus::Ok;
    }
    zmodem::IoStatus Write(const uint8_t* data, size_t length) override {
        // After a cancel only the abort is written: what was still queued
        // goes unsent, so the peer hears it now and not after a ring of data.
        if (z_.Cancelled() && z_.port_) ComPortFlushTx(z_.port_);
        const auto n = static_cast<int32_t>(length);
        const int32_t put = z_.LinkWrite(data, n);
        Sent(put);
        if (put == n) return zmodem::IoStatus::Ok;
        // Cut short by the cancel: the engine asks for it next and tells the
        // peer to stop, where a failed line would end it without a word.
        return z_.Cancelled() ? zmodem::IoStatus::Ok : zmodem::IoStatus::Failed;
    }
    // The port's write thread sends what was queued; End waits for it.
    zmodem::IoStatus Drain() override { return zmodem::IoStatus::Ok; }
    // An answer is awaited from when what it answers has left the port:
    // what the port reports, or what the line cannot have sent yet at its
    // speed, whichever is more, since a device need not report all its
    // queue (a pseudo-terminal reports none of its 12 KiB, an adapter not
    // its own buffer). Never more than such a queue holds: a line faster
    // than its set speed would otherwise stretch every wait.
    std::optional<size_t> Unsent() override {
        const int32_t n = z_.port_ ? ComPortTxUnsent(z_.port_) : -1;
        if (n < 0) return std::nullopt;
        const auto left = std::chrono::duration_cast<Millis>(lineFreeAt_ - os::CurrentClock().Monotonic());
        const auto onLine = static_cast<size_t>(std::max<int64_t>(0, left.count()) * Baud() / 10'000);
        return std::max(static_cast<size_t>(n), std::min(onLine, kUnreportedQueue));
    }
    void PurgeInput() override {
        uint8_t scrap[1024];
        for (size_t dropped = 0; dropped < kPurgeLimit && z_.LinkInputWaiting();) {
            const int32_t n = z_.LinkRead(scrap, sizeof scrap, 0);
            if (n <= 0) break;
            dropped += static_cast<size_t>(n);
        }
    }
    uint32_t Baud() const override { return static_cast<uint32_t>(std::max(z_.saved_.baud, 0)); }

private:
    // The line sends ten bits a byte at its speed, one write after another.
    void Sent(int32_t n) {
        const uint32_t baud = Baud();
        if (n <= 0 || baud == 0) return;
        const auto now = os::CurrentClock().Monotonic();
        lineFreeAt_ = std::max(lineFreeAt_, now) + Millis(int64_t{n} * 10'000 / baud);
    }

    ZModem& z_;
    std::chrono::steady_clock::time_point lineFreeAt_{};
};

class ZModem::Watch final : public zmodem::ZmodemObserver {
public:
    explicit Watch(const ZModem& z) : z_(z) {}
    void Notify(int, const zmodem::ZmodemStatus&) override {}
    // Asked after every wait slice of the engine: the library's message pump
    // has its turn there too.
    bool CancelRequested() override {
        PumpMessages();
        return z_.Cancelled();
    }

private:
    const ZModem& z_;
};

struct ZModem::Session {
    explicit Session(ZModem& z) : reads(z.port_, z.reads_), line(z), watch(z), engine(line, &watch) {
        z.Configure(engine);
    }
    PortReads reads;
    Line line;
    Watch watch;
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
    size_t got = 0;
    const auto status = Line(*this).Read(&byte, 1, &got, std::chrono::milliseconds(kTransferTimeout));
    return status == zmodem::IoStatus::Ok && got == 1 ? byte : kTimeout;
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
