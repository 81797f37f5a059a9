#include "nerabell/port/zmodem.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <system_error>

#include "indep/zmodem/filename.h"
#include "platform/os/debugout.h"
#include "platform/os/stagedfile.h"
#include "platform/protocol/checksum.h"

namespace nerabell::port {

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr uint8_t kPad = '*';
constexpr uint8_t kDle = 0x18;  // ZDLE, also CAN
constexpr uint8_t kXon = 0x11;
constexpr uint8_t kXoff = 0x13;
constexpr size_t kBlock = 1024;
// Subpackets taken may be up to the 8 KiB of senders that go beyond 1 KiB
// (sz -8), so that they stream on without being asked back.
constexpr size_t kMaxReceived = 8192;
constexpr int kTransferTimeout = 4000;

// ZRINIT capabilities.
constexpr uint8_t kCanFullDuplex = 0x01, kCanOverlapIo = 0x02, kCanBreak = 0x04, kCanCrc32 = 0x20,
                  kEscapeControls = 0x40;

// What the readers answer besides bytes.
constexpr int kErrCrc = -1;
constexpr int kErrTimeout = -2;
constexpr int kErrGarbage = -3;
constexpr int kErrCancel = -4;
constexpr int kErrTooLong = -5;
constexpr int kFrameEnd = 0x100;  // or'ed with the end character

bool IsFlowByte(int c) { return c == 0x11 || c == 0x13 || c == 0x91 || c == 0x93; }
bool NeedsDecoding(uint8_t c) { return c == kDle || IsFlowByte(c); }

const char kHex[] = "0123456789abcdef";

int HexValue(int c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

void Position(uint32_t p, uint8_t out[4]) {
    for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(p >> (8 * i));
}

// The file a receive writes until it is complete: written under its staged
// temporary name and renamed over the target by Commit. Subpackets are
// gathered into large writes; a failed write shows at the latest in Commit.
class PartFile {
public:
    explicit PartFile(const fs::path& target) : staged_(target.string()) {
        if (staged_.Ready()) fd_ = ::open(staged_.TempPath().c_str(), O_WRONLY | O_CLOEXEC);
        pending_.reserve(kGather);
    }
    ~PartFile() {
        if (fd_ >= 0) ::close(fd_);
    }
    bool Ok() const { return fd_ >= 0; }
    bool Write(const uint8_t* data, size_t n) {
        pending_.insert(pending_.end(), data, data + n);
        return pending_.size() < kGather || WritePending();
    }
    // Renames the finished file over its target.
    bool Commit() {
        if (fd_ < 0) return false;
        const bool written = WritePending();
        const bool closed = ::close(fd_) == 0;
        fd_ = -1;
        return written && closed && staged_.Commit();
    }

private:
    static constexpr size_t kGather = 64 * 1024;

    bool WritePending() {
        const uint8_t* data = pending_.data();
        size_t n = pending_.size();
        while (n > 0) {
            ssize_t w = ::write(fd_, data, n);
            if (w < 0) {
                if (errno == EINTR) continue;
                return false;
            }
            data += w;
            n -= static_cast<size_t>(w);
        }
        pending_.clear();
        return true;
    }

    os::StagedFile staged_;
    int fd_ = -1;
    std::vector<uint8_t> pending_;
};

}  // namespace

ZModem::ZModem() { SetEscapes(false); }
ZModem::~ZModem() = default;

uint32_t ZModem::Header::Position() const {
    return static_cast<uint32_t>(data[0]) | static_cast<uint32_t>(data[1]) << 8 |
           static_cast<uint32_t>(data[2]) << 16 | static_cast<uint32_t>(data[3]) << 24;
}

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
    readTimeout_ = kTransferTimeout;
    garbageLimit_ = 1400 + std::min(std::max(saved_.baud, 0), 19200);
    outLen_ = 0;
    inPos_ = inEnd_ = 0;
    lastSent_ = 0;
    SetEscapes(false);
    rxCrc32_ = txCrc32_ = receiverCrc32_ = false;
    receiverBuffer_ = 0x4000;
    attention_.clear();
    written_.clear();
}

void ZModem::End() {
    Flush();
    if (!port_) return;
    // Let the last bytes leave before the caller goes on (bounded).
    ComPortDrain(port_);
    PortSettings s;
    if (PortGetConfig(port_, &s)) {
        s.readTimeout = saved_.readTimeout;
        s.writeTimeout = saved_.writeTimeout;
        PortSetConfig(port_, s);
    }
}

// ---- output ----

void ZModem::Put(uint8_t byte) {
    out_[outLen_++] = byte;
    lastSent_ = byte;
    if (outLen_ >= kFlushAt) Flush();
}

void ZModem::SetEscapes(bool controls) {
    for (int c = 0; c < 256; ++c) {
        Escape e = Escape::None;
        if ((c & 0x60) == 0) {
            switch (c & 0x7F) {
            case 0x10:
            case 0x11:
            case 0x13:
            case 0x18: e = Escape::Dle; break;
            case 0x0D: e = controls ? Escape::Dle : Escape::AfterAt; break;
            default: e = controls ? Escape::Dle : Escape::None; break;
            }
        } else if (c == 0x7F && controls) {
            e = Escape::Delete;
        }
        escapes_[static_cast<size_t>(c)] = e;
    }
}

// Escapes `n` bytes into the output; at most twice as many bytes come out.
uint8_t* ZModem::Escaped(const uint8_t* data, size_t n, uint8_t* out) {
    uint8_t last = lastSent_;
    for (size_t i = 0; i < n; ++i) {
        const uint8_t c = data[i];
        Escape e = escapes_[c];
        if (e == Escape::AfterAt) e = (last & 0x7F) == '@' ? Escape::Dle : Escape::None;
        if (e == Escape::None) {
            *out++ = last = c;
        } else {
            *out++ = kDle;
            *out++ = last = e == Escape::Delete ? 'l' : static_cast<uint8_t>(c ^ 0x40);
        }
    }
    lastSent_ = last;
    return out;
}

void ZModem::PutEscaped(uint8_t c) { PutEscaped(&c, 1); }

void ZModem::PutEscaped(const uint8_t* data, size_t n) {
    while (n > 0) {
        if (outLen_ >= kFlushAt) Flush();
        const size_t take = std::min(n, (out_.size() - outLen_) / 2);
        outLen_ = static_cast<size_t>(Escaped(data, take, out_.data() + outLen_) - out_.data());
        data += take;
        n -= take;
    }
    if (outLen_ >= kFlushAt) Flush();
}

int32_t ZModem::LinkWrite(const uint8_t* data, int32_t length) {
    int32_t done = 0;
    auto until = Clock::now() + std::chrono::milliseconds(kTransferTimeout);
    while (done < length) {
        int32_t n = ComPortWriteSome(port_, data + done, length - done);
        if (n < 0) break;
        done += n;
        if (done < length) {
            if (Clock::now() >= until) break;
            // Half a ring at a time: fewer hand-overs between this thread
            // and the port's write thread, and the ring never runs dry.
            ComPortAwaitRoom(port_, 100, std::min(length - done, kComRingSize / 2));
        }
    }
    return done;
}

int32_t ZModem::LinkRead(uint8_t* buffer, int32_t max, int timeoutMs) {
    for (;;) {
        int32_t n = ComPortReadSome(port_, buffer, max);
        if (n != 0) return n;
        // Woken for half a ring at a time while the sender streams, at once
        // when it stops: fewer hand-overs from the port's read thread.
        int32_t code = ComPortAwaitData(port_, timeoutMs, kComRingSize / 2);
        if (code == kComTimeout) return 0;
        if (code != kComOk) return code;
    }
}

bool ZModem::LinkInputWaiting() { return ComPortRxCount(port_) > 0; }

bool ZModem::Flush() {
    const auto length = static_cast<int32_t>(outLen_);
    bool all = length == 0 || LinkWrite(out_.data(), length) == length;
    outLen_ = 0;
    return all;
}

void ZModem::WriteByte(uint8_t byte) {
    Put(byte);
    Flush();
}

void ZModem::SendHexHeader(int type, const uint8_t data[4]) {
    uint8_t bytes[5] = {static_cast<uint8_t>(type), data[0], data[1], data[2], data[3]};
    uint16_t crc = Crc16Of(bytes, 5);
    Put(kPad);
    Put(kPad);
    Put(kDle);
    Put('B');
    auto hex = [&](uint8_t b) {
        Put(static_cast<uint8_t>(kHex[b >> 4]));
        Put(static_cast<uint8_t>(kHex[b & 15]));
    };
    for (uint8_t b : bytes) hex(b);
    hex(static_cast<uint8_t>(crc >> 8));
    hex(static_cast<uint8_t>(crc));
    Put('\r');
    Put(0x8A);
    if (type != ZACK && type != ZFIN) Put(kXon);
    Flush();
}

void ZModem::SendBinaryHeader(int type, const uint8_t data[4]) {
    uint8_t bytes[5] = {static_cast<uint8_t>(type), data[0], data[1], data[2], data[3]};
    Put(kPad);
    Put(kDle);
    txCrc32_ = receiverCrc32_;
    Put(txCrc32_ ? 'C' : 'A');
    for (uint8_t b : bytes) PutEscaped(b);
    if (txCrc32_) {
        uint32_t crc = Crc32Of(bytes, 5);
        for (int i = 0; i < 4; ++i) PutEscaped(static_cast<uint8_t>(crc >> (8 * i)));
    } else {
        uint16_t crc = Crc16Of(bytes, 5);
        PutEscaped(static_cast<uint8_t>(crc >> 8));
        PutEscaped(static_cast<uint8_t>(crc));
    }
}

void ZModem::SendPositionHeader(int type, uint32_t position, bool hex) {
    uint8_t data[4];
    Position(position, data);
    if (hex)
        SendHexHeader(type, data);
    else
        SendBinaryHeader(type, data);
}

void ZModem::SendSubpacket(const uint8_t* data, size_t n, FrameEnd end) {
    PutEscaped(data, n);
    Put(kDle);
    const auto e = static_cast<uint8_t>(end);
    Put(e);
    if (txCrc32_) {
        uint32_t crc = checksum::Crc32(&e, 1, checksum::Crc32(data, n));
        for (int i = 0; i < 4; ++i) PutEscaped(static_cast<uint8_t>(crc >> (8 * i)));
    } else {
        uint16_t crc = checksum::Crc16Xmodem(&e, 1, checksum::Crc16Xmodem(data, n));
        PutEscaped(static_cast<uint8_t>(crc >> 8));
        PutEscaped(static_cast<uint8_t>(crc));
    }
    if (end == FrameEnd::W) {
        Put(kXon);
        Flush();
    }
}

void ZModem::SendCancel() {
    for (int i = 0; i < 5; ++i) Put(kDle);
    for (int i = 0; i < 5; ++i) Put(8);  // backspaces, so a terminal shows nothing
    Flush();
}

// ---- input ----

int ZModem::Refill(int timeoutMs) {
    Flush();
    inPos_ = inEnd_ = 0;
    int32_t n = LinkRead(in_.data(), static_cast<int32_t>(in_.size()), timeoutMs);
    if (n <= 0) return kErrTimeout;
    inEnd_ = static_cast<size_t>(n);
    return in_[inPos_++];
}

bool ZModem::InputWaiting() { return inPos_ < inEnd_ || LinkInputWaiting(); }

int ZModem::ReadByte() {
    int c = Raw();
    return c < 0 ? kTimeout : c;
}

// One byte of a binary header or subpacket, ZDLE sequences decoded; frame
// ends as kFrameEnd | end; five CANs kErrCancel.
int ZModem::Decoded() {
    int c;
    do {
        c = Raw();
        if (c < 0) return c;
    } while (IsFlowByte(c));
    if (c != kDle) return c;
    int cans = 1;
    for (;;) {
        c = Raw();
        if (c < 0) return c;
        if (IsFlowByte(c)) continue;
        if (c == kDle) {
            if (++cans >= 5) return kErrCancel;
            continue;
        }
        if (cans > 1) return kErrGarbage;
        break;
    }
    switch (c) {
    case 'h':
    case 'i':
    case 'j':
    case 'k': return kFrameEnd | c;
    case 'l': return 0x7F;
    case 'm': return 0xFF;
    default: return (c & 0x60) == 0x40 ? c ^ 0x40 : kErrGarbage;
    }
}

int ZModem::ReadHeader(Header* h) {
    int garbage = garbageLimit_;
    int cans = 0;
    for (;;) {
        int c = Raw();
        if (c < 0) return kErrTimeout;
        if (c == kDle) {
            if (++cans >= 5) return h->type = ZCAN;
            continue;
        }
        cans = 0;
        if ((c & 0x7F) != kPad) {
            if (--garbage <= 0) return kErrGarbage;
            continue;
        }
        // One or more pads, then ZDLE and the kind.
        do {
            c = Raw();
        } while (c >= 0 && (c & 0x7F) == kPad);
        if (c < 0) return kErrTimeout;
        if (c != kDle) {
            if (--garbage <= 0) return kErrGarbage;
            continue;
        }
        c = Raw();
        if (c < 0) return kErrTimeout;
        uint8_t bytes[9];
        if (c == 'B') {
            for (int i = 0; i < 7; ++i) {
                int hi = HexValue(Raw());
                int lo = HexValue(Raw());
                if (hi < 0 || lo < 0) return kErrGarbage;
                bytes[i] = static_cast<uint8_t>(hi << 4 | lo);
            }
            if (Crc16Of(bytes, 7) != 0) return kErrCrc;
            // CR (with or without its high bit), then LF.
            int end = Raw(100);
            if ((end & 0x7F) == '\r') Raw(100);
            rxCrc32_ = false;
        } else if (c == 'A' || c == 'C') {
            rxCrc32_ = c == 'C';
            const int n = rxCrc32_ ? 9 : 7;
            for (int i = 0; i < n; ++i) {
                int d = Decoded();
                if (d == kErrCancel) return h->type = ZCAN;
                if (d < 0 || d > 0xFF) return d < 0 ? d : kErrGarbage;
                bytes[i] = static_cast<uint8_t>(d);
            }
            if (rxCrc32_) {
                uint32_t sent = static_cast<uint32_t>(bytes[5]) | static_cast<uint32_t>(bytes[6]) << 8 |
                                static_cast<uint32_t>(bytes[7]) << 16 | static_cast<uint32_t>(bytes[8]) << 24;
                if (Crc32Of(bytes, 5) != sent) return kErrCrc;
            } else if (Crc16Of(bytes, 7) != 0) {
                return kErrCrc;
            }
        } else {
            if (--garbage <= 0) return kErrGarbage;
            continue;
        }
        h->type = bytes[0];
        std::memcpy(h->data, bytes + 1, 4);
        return h->type;
    }
}

// A subpacket of at most 8192 bytes: its frame end ('h'..'k'), or an error.
// A longer one is refused whatever came before it.
int ZModem::ReadSubpacket(std::vector<uint8_t>* data, int* end) {
    data->clear();
    for (;;) {
        // Bytes that need no decoding are taken from the input in runs.
        const size_t from = inPos_;
        while (inPos_ < inEnd_ && !NeedsDecoding(in_[inPos_])) ++inPos_;
        if (inPos_ > from) {
            const size_t room = kMaxReceived - data->size();
            if (inPos_ - from > room) {
                inPos_ = from + room + 1;  // where the byte by byte reading refused
                return kErrTooLong;
            }
            data->insert(data->end(), in_.begin() + static_cast<std::ptrdiff_t>(from),
                         in_.begin() + static_cast<std::ptrdiff_t>(inPos_));
        }
        int c = Decoded();
        if (c < 0) return c;
        if (c & kFrameEnd) {
            *end = c & 0xFF;
            break;
        }
        if (data->size() >= kMaxReceived) return kErrTooLong;
        data->push_back(static_cast<uint8_t>(c));
    }
    const auto e = static_cast<uint8_t>(*end);
    if (rxCrc32_) {
        uint8_t b[4];
        for (auto& x : b) {
            int c = Decoded();
            if (c < 0 || c > 0xFF) return c < 0 ? c : kErrGarbage;
            x = static_cast<uint8_t>(c);
        }
        uint32_t sent = static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
                        static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24;
        if (checksum::Crc32(&e, 1, checksum::Crc32(data->data(), data->size())) != sent) return kErrCrc;
    } else {
        uint8_t b[2];
        for (auto& x : b) {
            int c = Decoded();
            if (c < 0 || c > 0xFF) return c < 0 ? c : kErrGarbage;
            x = static_cast<uint8_t>(c);
        }
        uint16_t crc = checksum::Crc16Xmodem(&e, 1, checksum::Crc16Xmodem(data->data(), data->size()));
        if (crc != (b[0] << 8 | b[1])) return kErrCrc;
    }
    return *end;
}

// ---- sending ----

int ZModem::AwaitReceiverInit() {
    const uint8_t zero[4] = {};
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (attempt > 0 || !InputWaiting()) {
            for (char c : std::string_view("rz\r")) Put(static_cast<uint8_t>(c));
            SendHexHeader(ZRQINIT, zero);
        }
        for (int headers = 0; headers < 10; ++headers) {
            Header h;
            int t = ReadHeader(&h);
            if (t == ZRINIT) {
                receiverCrc32_ = (h.data[3] & kCanCrc32) != 0;
                SetEscapes((h.data[3] & kEscapeControls) != 0);
                receiverBuffer_ = h.data[0] | h.data[1] << 8;
                return kDone;
            }
            if (t == ZCHALLENGE) {
                SendHexHeader(ZACK, h.data);
            } else if (t == ZCOMMAND) {
                SendHexHeader(ZRQINIT, zero);
            } else if (t == kErrTimeout || t == ZCAN || (t == ZRQINIT && h.data[3] != ZCOMMAND)) {
                break;
            } else {
                SendHexHeader(ZNAK, zero);
            }
        }
    }
    return kFailed;
}

uint32_t ZModem::CrcOfFirst(std::FILE* f, uint32_t n) {
    std::fseek(f, 0, SEEK_SET);
    uint32_t crc = 0;
    std::vector<uint8_t> buffer(64 * 1024);
    while (n > 0) {
        size_t got = std::fread(buffer.data(), 1, std::min<size_t>(n, buffer.size()), f);
        if (got == 0) break;
        crc = checksum::Crc32(buffer.data(), got, crc);
        n -= static_cast<uint32_t>(got);
    }
    return crc;
}

int ZModem::SendOne(const fs::path& file) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(file.c_str(), "rb"), &std::fclose);
    if (!f) return kDone;  // passed over
    // Large reads: the data goes out in 1 KiB blocks.
    std::setvbuf(f.get(), nullptr, _IOFBF, 64 * 1024);
    struct stat st {};
    if (::fstat(::fileno(f.get()), &st) != 0) return kDone;
    const auto size = static_cast<int64_t>(st.st_size);
    const auto seconds = static_cast<int64_t>(st.st_mtime);
    // The base name only: the receiver has no business with our folders.
    std::string info = file.filename().string();
    info += '\0';
    char fields[64];
    int n = std::snprintf(fields, sizeof fields, "%lld %llo 0 0 0 0", static_cast<long long>(size),
                          static_cast<unsigned long long>(std::max<int64_t>(0, seconds)));
    info.append(fields, static_cast<size_t>(n));
    info += '\0';

    const uint8_t zero[4] = {};
    for (int tries = 0; tries < 10; ++tries) {
        SendBinaryHeader(ZFILE, zero);
        SendSubpacket(reinterpret_cast<const uint8_t*>(info.data()), info.size(), FrameEnd::W);
        for (int headers = 0; headers < 20; ++headers) {
            Header h;
            int t = ReadHeader(&h);
            if (t == ZRINIT) continue;  // an echo of the invitation
            if (t == kErrTimeout || t == kErrCrc || t == kErrGarbage) break;  // send the file's header again
            if (t == ZSKIP) return kDone;
            if (t == ZRPOS) return SendData(f.get(), size, h.Position());
            if (t == ZABORT || t == ZFIN || t == ZCAN) return kFailed;
            if (t == ZCRC) {
                uint8_t crc[4];
                Position(CrcOfFirst(f.get(), h.Position()), crc);
                SendBinaryHeader(ZCRC, crc);
                Flush();
            }
        }
    }
    return kFailed;
}

int ZModem::SendData(std::FILE* f, int64_t size, uint32_t position) {
    std::vector<uint8_t> block(kBlock);
    int eofTries = 0;
    bool afterRpos = false;
    auto restart = [&](uint32_t p) {
        position = p;
        std::fseek(f, static_cast<long>(p), SEEK_SET);
        SendPositionHeader(ZDATA, position, false);
    };
    restart(position);
    uint32_t sinceWait = 0;
    int errors = 0;
    for (;;) {
        if (Cancelled()) {
            SendCancel();
            return kCancelled;
        }
        size_t got = std::fread(block.data(), 1, kBlock, f);
        FrameEnd end = FrameEnd::Q;
        sinceWait += static_cast<uint32_t>(got);
        if (got < kBlock)
            end = FrameEnd::E;
        else if (afterRpos || (receiverBuffer_ && sinceWait + kBlock > receiverBuffer_))
            end = FrameEnd::W;
        SendSubpacket(block.data(), got, end);
        afterRpos = false;
        position += static_cast<uint32_t>(got);
        Progress(size, position);

        // What the receiver said meanwhile (after ZCRCW, wait for it).
        bool interrupted = false;
        while (!interrupted && (end == FrameEnd::W || InputWaiting())) {
            int c = Raw();
            if (c < 0) return kFailed;  // the receiver no longer answers
            if ((c & 0x7F) == kXoff) {
                // The receiver's line is full: hold the data until it says go.
                for (c = Raw(); c >= 0 && (c & 0x7F) == kXoff;) c = Raw();
                if (c < 0) return kFailed;
                if ((c & 0x7F) == kXon) continue;
            }
            if ((c & 0x7F) != kPad && c != kDle) continue;
            --inPos_;  // the header reader takes the pad again
            Header h;
            int t = ReadHeader(&h);
            if (t == ZACK) {
                if (end == FrameEnd::W) {
                    // ZCRCW ended the frame: the data goes on under a new header.
                    sinceWait = 0;
                    if (got == kBlock) SendPositionHeader(ZDATA, position, false);
                }
                end = FrameEnd::Q;
                continue;
            }
            if (t == ZRPOS) {
                if (++errors > 20) return kFailed;
                if (end == FrameEnd::Q && got == kBlock) SendSubpacket(nullptr, 0, FrameEnd::E);
                restart(h.Position());
                afterRpos = true;
                sinceWait = 0;
                interrupted = true;
                continue;
            }
            if (t == ZRINIT || t == ZSKIP) return kDone;
            if (t == ZABORT || t == ZFIN || t == ZCAN || t == kErrTimeout) return kFailed;
            if (++errors > 20) return kFailed;
            SendPositionHeader(ZNAK, position, false);
            end = FrameEnd::Q;
        }
        if (interrupted || end != FrameEnd::E) continue;

        // End of the file. Acknowledgements of data still on the way come
        // first; the number of headers read is bounded all the same.
        SendPositionHeader(ZEOF, position, false);
        Flush();
        bool restarted = false;
        for (int headers = 0; headers < 1000 && !restarted; ++headers) {
            Header h;
            int t = ReadHeader(&h);
            if (t == ZRINIT || t == ZSKIP) return kDone;
            if (t == ZACK) continue;
            if (t == ZRPOS) {
                if (++errors > 20) return kFailed;
                restart(h.Position());
                sinceWait = 0;
                restarted = true;
            } else if (t == ZABORT || t == ZFIN || t == ZCAN) {
                return kFailed;
            } else if (++eofTries >= 3) {
                return kFailed;
            } else {
                SendPositionHeader(ZEOF, position, false);
                Flush();
            }
        }
        if (!restarted) return kFailed;
    }
}

int ZModem::SendFiles(const std::vector<fs::path>& files) {
    int result = AwaitReceiverInit();
    for (size_t i = 0; result == kDone && i < files.size(); ++i) result = SendOne(files[i]);
    if (result == kDone) {
        const uint8_t zero[4] = {};
        for (int tries = 0; tries < 3; ++tries) {
            SendHexHeader(ZFIN, zero);
            Header h;
            int t = ReadHeader(&h);
            if (t == ZFIN || t == ZCAN || t == kErrTimeout) break;
        }
        Put('O');
        Put('O');
    }
    End();
    return result;
}

// ---- receiving ----

fs::path ZModem::TargetFor(const std::string& sentName) {
    std::error_code ec;
    const bool folder = fs::is_directory(local_, ec);
    if (!folder && written_.empty() && !local_.empty()) return local_;
    const fs::path dir = folder ? local_ : local_.parent_path();
    return dir / zmodem::ZmodemMakeFileName(sentName);
}

// Invites the next file: 1 with its information, 0 when the sender ended
// the batch, or a result.
int ZModem::Invite(std::vector<uint8_t>* info, bool* finished) {
    uint8_t init[4] = {0, 0, 0, kCanFullDuplex | kCanOverlapIo | kCanBreak | kCanCrc32};
    for (int attempt = 0; attempt < 16; ++attempt) {
        PumpMessages();
        if (Cancelled()) return kCancelled;
        SendHexHeader(ZRINIT, init);
        // A peer that keeps sending headers of no consequence is bounded too.
        bool again = true;
        for (int headers = 0; again && headers < 100; ++headers) {
            again = false;
            Header h;
            int t = ReadHeader(&h);
            int end = 0;
            if (t == ZSINIT) {
                int r = ReadSubpacket(&attention_, &end);
                if (attention_.size() > 32) attention_.resize(32);
                const uint8_t zero[4] = {};
                SendHexHeader(r == 'k' ? ZACK : ZNAK, zero);
                again = true;
            } else if (t == ZFILE) {
                if (ReadSubpacket(info, &end) == 'k') return 1;
                const uint8_t zero[4] = {};
                SendHexHeader(ZNAK, zero);
                again = true;
            } else if (t == ZFIN) {
                const uint8_t zero[4] = {};
                for (int tries = 0; tries < 4; ++tries) {
                    SendHexHeader(ZFIN, zero);
                    // The sender's "OO"; a sender that is gone does not matter.
                    int c;
                    while ((c = Raw(1000)) >= 0 && c != 'O') {
                        if ((c & 0x7F) == kPad) break;
                    }
                    if (c == 'O' || c < 0) {
                        if (c == 'O') Raw(100);
                        break;
                    }
                }
                *finished = true;
                return 0;
            } else if (t == ZCOMPL) {
                again = true;
            } else if (t == ZCAN) {
                return kFailed;
            }
        }
    }
    // Nothing came of sixteen invitations: that is no transfer.
    return kFailed;
}

int ZModem::ReceiveOne(const std::vector<uint8_t>& info, const std::function<void(int64_t)>& received) {
    const auto nul = std::find(info.begin(), info.end(), 0);
    const std::string sentName(info.begin(), nul);
    int64_t size = 0;
    if (nul != info.end()) {
        const char* p = reinterpret_cast<const char*>(&*nul) + 1;
        const char* e = reinterpret_cast<const char*>(info.data()) + info.size();
        while (p < e && *p == ' ') ++p;
        std::from_chars(p, e, size);
    }
    const int64_t total = size > 0 ? size : -1;
    const uint8_t zero[4] = {};

    const fs::path target = TargetFor(sentName);
    PartFile file(target);
    if (!file.Ok()) {
        os::OutputDebugString("zmodem: cannot create a file in " + target.parent_path().string() + "\n");
        SendHexHeader(ZSKIP, zero);
        return kDone;
    }
    uint32_t position = 0;
    int errors = 0;
    std::vector<uint8_t> data;
    auto askAgain = [&] {
        if (!attention_.empty()) {
            for (uint8_t b : attention_) Put(b);
            Flush();
        }
        SendPositionHeader(ZRPOS, position, true);
    };
    SendPositionHeader(ZRPOS, position, true);
    for (;;) {
        if (Cancelled()) return kCancelled;  // the caller tells the sender
        if (errors > 20) return kFailed;
        Header h;
        int t = ReadHeader(&h);
        if (t == ZDATA && h.Position() == position) {
            for (;;) {
                int end = 0;
                int r = ReadSubpacket(&data, &end);
                if (r == kErrCancel) return kFailed;
                if (r < 0) {
                    ++errors;
                    askAgain();
                    break;
                }
                if (!file.Write(data.data(), data.size())) {
                    SendHexHeader(ZFERR, zero);
                    return kFailed;
                }
                position += static_cast<uint32_t>(data.size());
                Progress(total, position);
                if (Cancelled()) break;
                if (r == 'h') break;
                if (r == 'j') SendPositionHeader(ZACK, position, true);
                if (r == 'k') {
                    if (received) received(position);
                    SendPositionHeader(ZACK, position, true);
                    WriteByte(kXon);
                    break;
                }
            }
        } else if (t == ZDATA) {
            ++errors;
            askAgain();
        } else if (t == ZNAK || t == kErrTimeout || t == kErrCrc || t == kErrGarbage) {
            ++errors;
            SendPositionHeader(ZRPOS, position, true);
        } else if (t == ZEOF) {
            if (h.Position() != position) {
                ++errors;  // data of ours still on the way, or a confused peer
                continue;
            }
            if (!file.Commit()) {
                SendHexHeader(ZFERR, zero);
                return kFailed;
            }
            written_.push_back(target);
            return kDone;
        } else if (t == ZFILE) {
            int end = 0;
            ReadSubpacket(&data, &end);
            ++errors;
            SendPositionHeader(ZRPOS, position, true);
        } else if (t == ZSKIP) {
            return kDone;
        } else {
            return kFailed;
        }
    }
}

int ZModem::ReceiveFiles(std::function<void(int64_t)> received) {
    int result = kFailed;
    for (;;) {
        std::vector<uint8_t> info;
        bool finished = false;
        int r = Invite(&info, &finished);
        if (finished) {
            result = kDone;
            break;
        }
        if (r != 1) {
            result = r;
            break;
        }
        r = ReceiveOne(info, received);
        if (r != kDone) {
            result = r;
            break;
        }
    }
    if (result == kCancelled) SendCancel();
    End();
    return result;
}

}  // namespace nerabell::port
