#include "nerabell/port/xmodem.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <utility>

#include "nerabell/port/clockwait.h"
#include "platform/os/clock.h"
#include "platform/os/stagedfile.h"
#include "platform/protocol/checksum.h"

namespace nerabell::port {

namespace {

constexpr uint8_t kSoh = 0x01;
constexpr uint8_t kStx = 0x02;
constexpr uint8_t kEot = 0x04;
constexpr uint8_t kAck = 0x06;
constexpr uint8_t kNak = 0x15;
constexpr uint8_t kCan = 0x18;
constexpr uint8_t kCrcRequest = 'C';

// A cancel is looked at at least this often while a wait runs.
constexpr int kSliceMs = 200;
// The line counts as quiet after this long without a byte.
constexpr int kQuietMs = 1000;
// Bytes read past while waiting for one answer before the wait counts as an
// error (a peer that streams noise never holds a transfer).
constexpr int kNoiseLimit = 2048;
// Once blocks flow, this many waits in a row without a byte mean the peer
// has gone (30 s at the usual 10 s), where the retries would take 110 s.
constexpr int kSilentWaits = 3;
// An end of transmission is answered at once or not at all: each is waited
// for at most this long, at most this many times (20 s in all).
constexpr int kEotWaitMs = 5000;
constexpr int kEotTries = 4;

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

}  // namespace

int32_t XModem::LinkRead(uint8_t* buffer, int32_t max, int timeoutMs) {
    if (reads_ && reads_->Held()) return reads_->Read(buffer, max, timeoutMs);
    int32_t n = ComPortReadSome(port_, buffer, max);
    if (n != 0) return n;
    int32_t failure = 0;
    bool ready = os::CurrentClock().AwaitFor(std::chrono::milliseconds(timeoutMs), [&](std::chrono::milliseconds w) {
        int32_t code = ComPortAwaitData(port_, static_cast<int32_t>(w.count()));
        if (code != kComOk && code != kComTimeout) failure = code;
        return code != kComTimeout;
    });
    if (failure != 0) return failure;
    return ready ? ComPortReadSome(port_, buffer, max) : 0;
}

int32_t XModem::LinkWrite(const uint8_t* data, int32_t length) {
    return PortWriteWithin(port_, data, length, options_.timeoutMs, [this] { return Cancelled(); });
}

void XModem::LinkPurge() { ComPortFlushRx(port_); }

int XModem::LinkQueuedMs() { return std::max(0, ComPortTxQueuedMs(port_)); }

void XModem::LinkDrain() { ComPortDrain(port_); }

int XModem::Byte(int timeoutMs) {
    if (inPos_ < in_.size()) return in_[inPos_++];
    in_.resize(4096);
    inPos_ = 0;
    bool owed = std::exchange(written_, false);
    for (int64_t left = timeoutMs, waited = 0;;) {
        const int slice = static_cast<int>(std::min<int64_t>(left, kSliceMs));
        int32_t n = LinkRead(in_.data(), static_cast<int32_t>(in_.size()), slice);
        if (n > 0) {
            in_.resize(static_cast<size_t>(n));
            return in_[inPos_++];
        }
        left -= slice;
        waited += slice;
        // A write still on its way puts off the wait's start until it has
        // left; asked only once an answer is late, since on a fast line it
        // has always left and the question would delay every answer.
        if (std::exchange(owed, false))
            if (const int queued = LinkQueuedMs(); queued > 0) left += waited + queued;
        if (n < 0 || left <= 0 || Cancelled()) {
            in_.clear();
            return n < 0 ? kBroken : kNothing;
        }
    }
}

bool XModem::Put(const uint8_t* data, size_t n) {
    if (LinkWrite(data, static_cast<int32_t>(n)) != static_cast<int32_t>(n)) return false;
    written_ = true;
    return true;
}

// Drops what came; with `untilQuiet` also what still comes until the line
// is quiet (bounded), so the answer that follows meets the start of the
// peer's next attempt and not the rest of a garbled one.
void XModem::Purge(bool untilQuiet) {
    in_.clear();
    inPos_ = 0;
    LinkPurge();
    if (!untilQuiet) return;
    for (int dropped = 0; dropped < 8 * kNoiseLimit; ++dropped)
        if (Byte(std::min(kQuietMs, options_.timeoutMs)) < 0) break;
    in_.clear();
    inPos_ = 0;
}

// Tells the peer to stop, then lets what it had under way pass, so the
// next command on the line meets a quiet peer.
int XModem::CancelPeer(int result) {
    const uint8_t cans[] = {kCan, kCan, kCan, kCan, kCan};
    // A user's cancel is heard at once, not after what was still queued.
    if (Cancelled() && port_) ComPortFlushTx(port_);
    if (Put(cans, sizeof cans)) {
        LinkDrain();
        written_ = false;
    }
    Purge(true);
    return result;
}

// ---- Sending ----

int XModem::AwaitRequest(Check* check) {
    int silent = 0;
    for (int noise = 0; noise < kNoiseLimit;) {
        if (Cancelled()) return CancelPeer(kCancelled);
        int c = Byte(options_.timeoutMs);
        if (c == kBroken) return kFailed;
        if (c == kNothing) {
            if (++silent > options_.retries) return CancelPeer(kTimedOut);
            continue;
        }
        if (c == kCrcRequest || c == kNak) {
            *check = c == kCrcRequest ? Check::Crc16 : Check::Sum8;
            return kDone;
        }
        if (c == kCan && Byte(kQuietMs) == kCan) return kPeerCancelled;
        ++noise;
    }
    return CancelPeer(kFailed);
}

int XModem::SendBlock(const std::vector<uint8_t>& block, const std::function<void()>& whileChecked) {
    int errors = 0, silent = 0;
    for (bool sent = false;; sent = true) {
        if (Cancelled()) return CancelPeer(kCancelled);
        if (!Put(block.data(), block.size())) return CancelPeer(kFailed);
        if (!sent) whileChecked();
        int c = kNothing;
        for (int noise = 0; noise < kNoiseLimit; ++noise) {
            c = Byte(options_.timeoutMs);
            if (c == kBroken) return kFailed;
            if (c == kNothing || c == kAck || c == kNak) break;
            if (c == kCan && Byte(kQuietMs) == kCan) return kPeerCancelled;
            // A receiver's repeated first request asks for the block again.
            if (c == kCrcRequest) {
                c = kNak;
                break;
            }
        }
        if (c == kAck) return kDone;
        if (Cancelled()) return CancelPeer(kCancelled);
        silent = c == kNothing ? silent + 1 : 0;
        if (silent >= kSilentWaits) return CancelPeer(kTimedOut);
        if (++errors > options_.retries) return CancelPeer(c == kNothing ? kTimedOut : kFailed);
        // A refusal leaves the line quiet; noise may go on.
        if (c != kNothing && c != kNak) Purge(true);
    }
}

int XModem::SendEnd() {
    for (int errors = 0; errors <= std::min(options_.retries, kEotTries - 1); ++errors) {
        if (Cancelled()) return CancelPeer(kCancelled);
        if (!Put(kEot)) return kFailed;
        int c = Byte(std::min(kEotWaitMs, options_.timeoutMs));
        if (c == kAck) return kDone;
        if (c == kBroken) return kFailed;
        if (c == kCan && Byte(kQuietMs) == kCan) return kPeerCancelled;
    }
    return kTimedOut;
}

int64_t XModem::MakeBlock(const Source& source, uint8_t number, Check check, std::vector<uint8_t>* block) {
    const auto size = static_cast<size_t>(BlockSize());
    block->resize(3 + size);
    uint8_t* data = block->data() + 3;
    size_t n = 0;
    while (n < size) {
        int64_t got = source(data + n, size - n);
        if (got < 0) return got;
        if (got == 0) break;
        n += static_cast<size_t>(got);
    }
    if (n == 0) return 0;
    std::fill(data + n, data + size, options_.pad);
    (*block)[0] = size == 1024 && !options_.longSoh ? kStx : kSoh;
    (*block)[1] = number;
    (*block)[2] = static_cast<uint8_t>(~number);
    if (check == Check::Crc16) {
        uint16_t crc = checksum::Crc16Xmodem(data, size);
        block->push_back(static_cast<uint8_t>(crc >> 8));
        block->push_back(static_cast<uint8_t>(crc));
    } else {
        block->push_back(checksum::Sum8(data, size));
    }
    return static_cast<int64_t>(n);
}

int XModem::Send(const Source& source) {
    PortReads reads(port_, reads_);
    transferred_ = 0;
    in_.clear();
    inPos_ = 0;
    Check check = Check::Crc16;
    if (int r = AwaitRequest(&check); r != kDone) return r;

    std::vector<uint8_t> block, next;
    int64_t n = MakeBlock(source, 1, check, &block);
    for (uint8_t number = 1; n > 0; ++number) {
        if (Cancelled()) return CancelPeer(kCancelled);
        // The next block is read and summed while the peer checks this one,
        // so the answer finds it ready to go.
        int64_t following = 0;
        auto makeNext = [&] {
            if (n == BlockSize()) following = MakeBlock(source, static_cast<uint8_t>(number + 1), check, &next);
        };
        if (int r = SendBlock(block, makeNext); r != kDone) return r;
        transferred_ += n;
        if (progress_) progress_(transferred_);
        block.swap(next);
        n = following;
    }
    if (n < 0) return CancelPeer(kLocalFailed);
    return SendEnd();
}

int XModem::SendFile(const std::filesystem::path& file) {
    File f(std::fopen(file.c_str(), "rb"));
    if (!f) return kLocalFailed;
    return Send([&f](uint8_t* buffer, size_t max) -> int64_t {
        size_t n = std::fread(buffer, 1, max, f.get());
        return n == 0 && std::ferror(f.get()) ? -1 : static_cast<int64_t>(n);
    });
}

// ---- Receiving ----

namespace {
// kDamaged: a whole block that failed its check; kBad: noise or a block cut short.
enum BlockOutcome { kKept, kRepeat, kDamaged, kBad, kOutOfOrder, kSinkRefused, kLinkBroken };
}

bool XModem::Fits(const std::vector<uint8_t>& bytes, const Form& form) {
    if (bytes[1] != static_cast<uint8_t>(~bytes[0])) return false;
    const uint8_t* data = bytes.data() + 2;
    const uint8_t* sent = data + form.size;
    if (form.check == Check::Sum8) return sent[0] == checksum::Sum8(data, form.size);
    const uint16_t crc = checksum::Crc16Xmodem(data, form.size);
    return sent[0] == static_cast<uint8_t>(crc >> 8) && sent[1] == static_cast<uint8_t>(crc);
}

// Reads the rest of a block that began with `first`; `expected` is the next
// number, `last` the number of the block kept before (-1 before the first).
int XModem::ReadBlock(int first, uint8_t expected, int last, const Sink& sink) {
    // The forms the block may take, shortest first. A shorter one is taken
    // when its check fits and nothing follows (its sender awaits the answer).
    std::vector<Form> forms;
    for (size_t size : {size_t{128}, size_t{1024}}) {
        if (size == 128 ? first != kSoh : first != kStx && !options_.longSoh) continue;
        if (options_.check == Check::Sum8 || options_.takeSum) forms.push_back({size, Check::Sum8});
        if (options_.check == Check::Crc16) forms.push_back({size, Check::Crc16});
    }
    auto length = [](const Form& f) { return 2 + f.size + (f.check == Check::Crc16 ? 2 : 1); };
    std::vector<uint8_t> bytes;
    Form form{};
    for (size_t f = 0;;) {
        int c = kNothing;
        if (bytes.size() == length(forms[f])) {
            const bool fits = Fits(bytes, forms[f]);
            if (f + 1 == forms.size()) {
                if (!fits) return kDamaged;
                form = forms[f];
                break;
            }
            if (fits) {
                c = Byte(kSliceMs);
                if (c == kNothing) {
                    form = forms[f];
                    break;
                }
            }
            ++f;
        }
        if (c == kNothing) c = Byte(std::min(kQuietMs, options_.timeoutMs));
        if (c == kBroken) return kLinkBroken;
        if (c == kNothing) return kBad;
        bytes.push_back(static_cast<uint8_t>(c));
    }
    const size_t size = form.size;
    const uint8_t number = bytes[0];
    const uint8_t* data = bytes.data() + 2;
    if (number != expected) return number == last ? kRepeat : kOutOfOrder;

    size_t n = size;
    if (options_.size >= 0) n = static_cast<size_t>(std::clamp<int64_t>(options_.size - transferred_, 0, static_cast<int64_t>(size)));
    if (n > 0 && !sink(data, n)) return kSinkRefused;
    transferred_ += static_cast<int64_t>(n);
    return kKept;
}

int XModem::Receive(const Sink& sink) {
    PortReads reads(port_, reads_);
    transferred_ = 0;
    in_.clear();
    inPos_ = 0;
    const uint8_t request = options_.check == Check::Crc16 ? kCrcRequest : kNak;
    uint8_t expected = 1;
    bool kept = false;     // a block was kept: a repeat of it is acknowledged
    bool started = false;  // a block came: from now on a refusal is NAK
    int errors = 0, silent = 0;
    if (!Put(request)) return kFailed;
    for (;;) {
        if (Cancelled()) return CancelPeer(kCancelled);
        int c = Byte(options_.timeoutMs);
        if (c == kBroken) return kFailed;
        if (c != kNothing) silent = 0;
        if (c == kEot) {
            // The last ACK must not sit queued where the caller's next flush
            // would drop it.
            if (Put(kAck)) LinkDrain();
            return kDone;
        }
        if (c == kCan && Byte(kQuietMs) == kCan) return kPeerCancelled;

        int outcome = kBad;
        if (c == kSoh || c == kStx) {
            outcome = ReadBlock(c, expected, kept ? static_cast<uint8_t>(expected - 1) : -1, sink);
            started = true;
        }
        switch (outcome) {
        case kKept:
            ++expected;
            kept = true;
            errors = 0;
            if (!Put(kAck)) return kFailed;
            if (progress_) progress_(transferred_);
            continue;
        case kRepeat:
            // Counted: a peer that only ever repeats must not hold the transfer.
            if (++errors > options_.retries) return CancelPeer(kFailed);
            if (!Put(kAck)) return kFailed;
            continue;
        case kOutOfOrder: return CancelPeer(kFailed);
        case kSinkRefused: return CancelPeer(kLocalFailed);
        case kLinkBroken: return kFailed;
        default: break;
        }
        if (Cancelled()) return CancelPeer(kCancelled);
        if (c == kNothing && started && ++silent >= kSilentWaits) return CancelPeer(kTimedOut);
        if (++errors > options_.retries) return CancelPeer(c == kNothing ? kTimedOut : kFailed);
        // A whole block that failed its check leaves the line quiet; after
        // noise or a block cut short the rest may still come.
        if (c != kNothing) {
            Purge(outcome != kDamaged);
            // A Cancel pressed during the pause is heard at once, not after it.
            if (options_.refusePauseMs > 0)
                PortWaitMs(port_, static_cast<uint32_t>(options_.refusePauseMs), [this] { return Cancelled(); });
            if (Cancelled()) return CancelPeer(kCancelled);
        }
        if (!Put(started ? kNak : request)) return kFailed;
    }
}

int XModem::ReceiveFile(const std::filesystem::path& target) {
    os::StagedFile staged(target.string());
    if (!staged.Ready()) return kLocalFailed;
    File f(staged.OpenStream());
    if (!f) return kLocalFailed;
    int r = Receive([&f](const uint8_t* data, size_t n) { return std::fwrite(data, 1, n, f.get()) == n; });
    std::FILE* raw = f.release();
    if (std::fclose(raw) != 0 && r == kDone) r = kLocalFailed;
    if (r == kDone && !staged.Commit()) r = kLocalFailed;
    return r;
}

}  // namespace nerabell::port
