#include "indep/zmodem/sender.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <string>

#include "platform/protocol/checksum.h"

namespace zmodem {

namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

constexpr uint32_t kWindow = 32000;     // the most sent beyond what is confirmed
constexpr int kFileInfoTries = 20;      // file information is not resent for ever

// The file being sent, read through a cache.
class Source {
public:
    Source() = default;
    Source(const Source&) = delete;
    Source& operator=(const Source&) = delete;
    ~Source() { if (fd_ >= 0) ::close(fd_); }
    bool Open(const fs::path& path) {
        fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        struct stat st{};
        if (fd_ < 0 || ::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > 0xFFFFFFFFLL)
            return false;
        length_ = static_cast<uint32_t>(st.st_size);
        mtime_ = st.st_mtime;
        return true;
    }
    uint32_t Length() const { return length_; }
    int64_t Mtime() const { return mtime_; }
    // n bytes from `at`; false when the file cannot be read that far.
    bool Get(uint32_t at, uint32_t n, const uint8_t** out) {
        if (at < start_ || at + n > start_ + cache_.size()) {
            cache_.resize(std::max<size_t>(65536, n));
            ssize_t got = ::pread(fd_, cache_.data(), cache_.size(), at);
            if (got < 0)
                return false;
            cache_.resize(static_cast<size_t>(got));
            start_ = at;
            if (at + n > start_ + cache_.size())
                return false;
        }
        *out = cache_.data() + (at - start_);
        return true;
    }

private:
    int fd_ = -1;
    uint32_t length_ = 0;
    int64_t mtime_ = 0;
    std::vector<uint8_t> cache_;
    uint32_t start_ = 0;
};

class Sender {
public:
    explicit Sender(ZmodemSession& s) : s_(s) {}
    int Run(const std::vector<fs::path>& paths);

private:
    int Batch(const std::vector<fs::path>& paths);
    int SendFile(const fs::path& path);
    int SendInfo(const fs::path& path);
    int SendData(uint32_t start);
    void TakeZrinit();
    // The time `bytes` sent and not confirmed need to reach the receiver: at
    // the line's speed, or at the speed the receiver has been confirming
    // this file's data when that is faster (a line faster than its set
    // speed, a pseudo-terminal, where a full window took 3 s at the set
    // speed and milliseconds in truth).
    std::chrono::milliseconds Transit(uint32_t bytes) const;
    int CloseFrame() {
        return s_.lastSentType == ZDATA ? s_.SendSubpacket(nullptr, 0, ZCRCE) : kDone;
    }

    ZmodemSession& s_;
    std::unique_ptr<Source> srcHolder_;
    uint32_t rxBuffer_ = 0;
    // Frames said after a file's end was first offered that a receiver done
    // with the file answers with an invitation each (the end said again,
    // data headers sent again): all but one of those invitations come
    // after the next offer, stale, and are not taken as a call to offer again.
    int saidAfterEnd_ = 0;
    int staleInvitations_ = 0;
    // Since when and from where this file's data has been confirmed.
    std::chrono::steady_clock::time_point dataBegan_{};
    uint32_t dataFrom_ = 0;
};

milliseconds Sender::Transit(uint32_t bytes) const {
    const milliseconds atLineSpeed = s_.LineTime(bytes);
    const uint32_t confirmed = s_.filePosition - std::min(s_.filePosition, dataFrom_);
    if (confirmed < kWindow / 2)
        return atLineSpeed;  // too little seen yet to tell
    const auto took = std::chrono::duration_cast<milliseconds>(s_.Line().Clock().Monotonic() - dataBegan_);
    return std::min(atLineSpeed, milliseconds(took.count() * bytes / confirmed));
}

void Sender::TakeZrinit() {
    s_.peerZrinit = s_.lastValue;
    uint32_t f = Zf0(s_.lastValue);
    s_.useCrc32 = (f & CANFC32) != 0;
    if ((f & ESCCTL) && !(s_.zsinitFlags & FlagsValue(TESCCTL))) {
        s_.EscapeAllControls();
        s_.zsinitFlags |= FlagsValue(TESCCTL);
    }
    rxBuffer_ = s_.lastValue & 0xFFFF;
}

int Sender::Run(const std::vector<fs::path>& paths) {
    s_.Status().direction = 1;
    int r = Batch(paths);
    s_.Progress(kStateFinishing);
    if (r == kEndOfBatch) {
        r = kDone;
        for (int tries = 0; tries < 102; ++tries) {
            int w = s_.SendHexHeader(ZFIN, 0);
            if (w != kDone)
                break;
            w = s_.ReadHeaderMs(s_.AnswerWait(s_.Scaled(s_.timeoutSeconds)));
            if (w == kDone && s_.lastType == ZFIN) {
                s_.peerFinished = true;
                s_.SendRaw("OO");
                break;
            }
            if (w != kDone && w != kBadData && w != kTimeout)
                break;
        }
    }
    if (r == kCancelled) {
        s_.SendAbort();
        s_.FlushInput(2);
        r = kFatal;
    }
    s_.Drain();  // nothing held back when the session ends
    s_.Progress(r == kDone ? kStateFinished : s_.cancelled ? kStateCancelled : kStateFailed);
    return r == kDone ? 0 : 1;
}

int Sender::Batch(const std::vector<fs::path>& paths) {
    s_.dataPosition = s_.filePosition = 0;
    s_.Progress(kStateNegotiating);
    int r = s_.SendRaw("rz\r");
    if (r != kDone)
        return r;
    for (int sent = 0, first = 1;; first = 0) {
        r = s_.ReadHeader(first ? 0 : s_.timeoutSeconds);
        if (r == kDone && s_.lastType == ZRINIT) {
            TakeZrinit();
            break;
        }
        if (r != kDone && r != kBadData && r != kTimeout)
            return r;
        if (++sent > s_.invitations)
            return kFatal;
        if ((r = s_.SendHexHeader(ZRQINIT, s_.zrqinitValue)) != kDone)
            return r;
    }
    if (s_.zsinitFlags & FlagsValue(TESCCTL)) {
        for (int tries = 0;; ++tries) {
            if (tries > 100)
                return kCancelled;
            if ((r = s_.SendHexHeader(ZSINIT, s_.zsinitFlags)) != kDone ||
                (r = s_.SendSubpacket(nullptr, 0, ZCRCW)) != kDone)
                return r;
            r = s_.ReadHeader(s_.timeoutSeconds);
            if (r == kDone && s_.lastType == ZACK)
                break;
            if (r != kDone && r != kBadData && r != kTimeout)
                return r;
        }
    }
    for (const auto& path : paths) {
        srcHolder_ = std::make_unique<Source>();
        if (!srcHolder_->Open(path))
            continue;
        r = SendFile(path);
        s_.dataPosition = s_.filePosition = 0;
        if (r != kDone)
            return r;
    }
    return kEndOfBatch;
}

int Sender::SendInfo(const fs::path& path) {
    uint32_t flags = s_.zfileFlags;
    if (Zf0(flags) == 0)
        flags |= FlagsValue(s_.requestResume ? ZCRESUM : ZCBIN);
    // The base name only (never the local folders) and the file's own
    // modification time.
    std::string info = path.filename().string();
    info.push_back('\0');
    char fields[64];
    std::snprintf(fields, sizeof fields, "%u %llo", srcHolder_->Length(),
                  static_cast<unsigned long long>(std::max<int64_t>(0, srcHolder_->Mtime())));
    info += fields;
    int r = s_.SendBinaryHeader(ZFILE, flags);
    return r != kDone ? r : s_.SendSubpacket(reinterpret_cast<const uint8_t*>(info.data()), info.size(), ZCRCW);
}

int Sender::SendFile(const fs::path& path) {
    s_.currentName = path.string();
    s_.expectedLength = srcHolder_->Length();
    s_.filePosition = 0;
    s_.Progress(kStateFileBegins);
    int r = SendInfo(path);
    if (r != kDone)
        return r;
    uint32_t start = 0;
    for (int tries = 0;;) {
        r = s_.ReadHeaderMs(s_.AnswerWait(s_.Scaled(5 * s_.timeoutSeconds)));
        if (r == kDone && s_.lastType == ZSKIP) {
            s_.Progress(kStateFileSkipped);
            return kDone;
        }
        if (r == kDone && s_.lastType == ZRPOS) {
            start = s_.lastValue;
            break;
        }
        if (r == kDone && s_.lastType == ZCRC) {
            uint32_t n = std::min(s_.lastValue, srcHolder_->Length());
            const uint8_t* data = nullptr;
            uint32_t crc = srcHolder_->Get(0, n, &data) ? checksum::Crc32(data, n) : 0;
            if ((r = s_.SendHexHeader(ZCRC, crc)) != kDone)
                return r;
            continue;
        }
        if (r != kDone && r != kBadData && r != kTimeout)
            return r;
        if (++tries > kFileInfoTries)
            return kCancelled;
        // An invitation that answers something said twice before (an end)
        // is stale: the answer to the offer is still on its way. Offered
        // again at once, the receiver would answer twice again, for ever;
        // the offer goes again only if the line then stays quiet. Any other
        // invitation says the offer was lost: offered again at once.
        if (r == kDone && s_.lastType == ZRINIT) {
            TakeZrinit();
            if (staleInvitations_ > 0) {
                --staleInvitations_;
                continue;
            }
        }
        if ((r = SendInfo(path)) != kDone)
            return r;
    }
    if (start > srcHolder_->Length())
        start = srcHolder_->Length();
    s_.Progress(kStateSending);
    r = SendData(start);
    if (r == kDone)
        s_.Progress(kStateFileCompleted);
    return r;
}

int Sender::SendData(uint32_t start) {
    const uint32_t length = srcHolder_->Length();
    saidAfterEnd_ = 0;
    dataBegan_ = s_.Line().Clock().Monotonic();
    dataFrom_ = start;
    uint32_t pos = start;
    s_.filePosition = start;  // confirmed by the receiver
    uint32_t interval = std::clamp<uint32_t>(length / 100, 1024, 16384);
    if (!(Zf0(s_.peerZrinit) & (CANFDX | CANOVIO)))
        interval = rxBuffer_ ? 2 * rxBuffer_ : 1024;
    uint32_t block = std::min<uint32_t>(kMaxSubpacket, interval);
    uint32_t lastRequest = pos, windowBase = pos;
    bool error = false, awaitAck = false, eofSent = false;
    bool endOffered = false;  // a ZEOF for the whole file went out
    bool endSaidAgain = false;  // since the data last went out
    int goodAcks = 0, sameRpos = 0, retriesLeft = s_.retries, silent = 0;
    uint32_t lastRpos = UINT32_MAX;
    int r;
    for (;;) {
        uint32_t limit = std::min({block, interval, rxBuffer_ ? rxBuffer_ / 4 : block});
        limit = std::max<uint32_t>(limit, 32);
        bool waiting = eofSent || awaitAck || pos - s_.filePosition >= kWindow ||
                       (rxBuffer_ && pos + limit > windowBase + rxBuffer_);
        // After an error only a look at what has come, no wait: a receiver
        // that asked for a position says nothing more until data comes, and
        // the first subpacket after it asks for an answer (as sz's does), so
        // a recovery costs one round trip and never a pause. The answer
        // awaited (to a ZCRCW, a ZEOF, the subpacket that ends a full
        // window) may be lost: it is asked for again once the line has been
        // quiet for as long as an answer takes, beside the line time of what
        // the receiver has not confirmed yet.
        const milliseconds full = s_.Scaled(s_.timeoutSeconds);
        const milliseconds wait = waiting ? s_.AnswerWait(full, Transit(pos - s_.filePosition)) : milliseconds(0);
        s_.TakeActivity();
        r = s_.ReadHeaderMs(wait);
        if (r == kBadData || (r == kTimeout && waiting)) {
            error = r == kBadData ? true : error;
            // Only a whole time-out of silence counts towards giving up.
            silent = (r == kTimeout && !s_.TakeActivity()) ? silent + (wait >= full ? 1 : 0) : 0;
            if (--retriesLeft <= 0 || silent >= s_.silentTimeoutLimit)
                return kCancelled;
            // After the end of the whole file a damaged answer is most
            // likely the invitation to the next one, and quiet most likely an
            // end lost or a receiver still busy with the file: the end again,
            // not the data, which a receiver done with the file would answer
            // twice (for the data's header and for the end), each answer too
            // many bringing a frame too many. A receiver that wanted data
            // ignores an end at another place than its own and stays quiet:
            // quiet after the end said again sends the data. Data no longer
            // than a subpacket goes at the first quiet, with the end after it:
            // it costs less than a second wait.
            const bool little = length - std::min(length, s_.filePosition) <= kMaxSubpacket;
            if (eofSent && (r == kBadData || s_.filePosition >= length || (!endSaidAgain && !little))) {
                if ((r = s_.SendBinaryHeader(ZEOF, length)) != kDone)
                    return r;
                ++saidAfterEnd_;
                endSaidAgain = true;
                continue;
            }
            // A damaged answer while streaming is as good as lost too: a
            // position the receiver asked for, which it would ask for again
            // only after its own long time-out. The answer awaited came
            // damaged or not at all (a position asked for, an
            // acknowledgement): data from what the receiver confirmed, under
            // a header of its own, makes it say where it is at once, where
            // waiting leaves both sides silent.
            if ((r = CloseFrame()) != kDone)
                return r;
            windowBase -= std::min(windowBase, pos - s_.filePosition);
            pos = s_.filePosition;
            eofSent = awaitAck = false;
            error = true;
            continue;
        }
        if (r == kDone) {
            retriesLeft = s_.retries;
            silent = 0;
            uint32_t v = s_.lastValue;
            switch (s_.lastType) {
            case ZRINIT:
                TakeZrinit();
                if (endOffered) {
                    staleInvitations_ = saidAfterEnd_ - 1;
                    return kDone;
                }
                error = true;
                break;
            case ZACK:
                if (v >= s_.filePosition && v <= pos) {
                    s_.filePosition = v;
                    if (v == pos) {
                        if (awaitAck)
                            windowBase = v;
                        awaitAck = false;
                        error = false;
                    }
                    if (--goodAcks < -4) {
                        block = std::min<uint32_t>(kMaxSubpacket, block * 2);
                        goodAcks = 0;
                    }
                } else {
                    error = true;
                }
                break;
            case ZRPOS:
                if (v >= s_.filePosition && v <= length) {
                    if ((r = CloseFrame()) != kDone)
                        return r;
                    windowBase -= std::min(windowBase, pos - v);
                    s_.filePosition = v;
                    pos = v;
                    eofSent = awaitAck = false;
                    if (v == lastRpos) {
                        if (++sameRpos > 4 && block > 32) {
                            block /= 2;
                            sameRpos = 0;
                        } else if (sameRpos > s_.retries) {
                            return kCancelled;
                        }
                    } else {
                        lastRpos = v;
                        sameRpos = 1;
                    }
                    goodAcks = 0;
                }
                error = true;
                break;
            case ZNAK:
                if ((r = CloseFrame()) != kDone)
                    return r;
                pos = s_.filePosition;
                eofSent = awaitAck = false;
                error = true;
                break;
            case ZSKIP:
                s_.Progress(kStateFileSkipped);
                return kDone;
            default:
                error = true;
                break;
            }
            s_.Progress(kStateSending);
            continue;
        }
        if (r != kTimeout)
            return r;
        if (waiting)
            continue;

        // Nothing came in: send one block.
        uint32_t n = std::min(limit, length - pos);
        const uint8_t* data = nullptr;
        if (!srcHolder_->Get(pos, n, &data))
            return kCancelled;
        if (s_.lastSentType != ZDATA) {
            if ((r = s_.SendBinaryHeader(ZDATA, pos)) != kDone)
                return r;
            saidAfterEnd_ += endOffered ? 1 : 0;
        }
        if (pos + n >= length) {
            if ((r = s_.SendSubpacket(data, n, ZCRCE)) != kDone)
                return r;
            pos += n;
            if (s_.onSubpacket)
                s_.onSubpacket(ZCRCE, pos);
            if ((r = s_.SendBinaryHeader(ZEOF, length)) != kDone)
                return r;
            eofSent = endOffered = true;
            endSaidAgain = false;
            ++saidAfterEnd_;
            error = true;
            continue;
        }
        uint8_t end;
        if (pos + n - lastRequest < interval) {
            end = error ? ZCRCW : ZCRCG;
        } else {
            end = error ? ZCRCW : ZCRCQ;
        }
        if (end != ZCRCG)
            lastRequest = pos + n;
        if ((r = s_.SendSubpacket(data, n, end)) != kDone)
            return r;
        pos += n;
        s_.dataPosition = pos;
        if (s_.onSubpacket)
            s_.onSubpacket(end, pos);
        if (end == ZCRCW)
            awaitAck = true;
    }
}

}  // namespace

int ZmodemSendFiles(ZmodemSession& session, const std::vector<std::filesystem::path>& paths) {
    return Sender(session).Run(paths);
}

}  // namespace zmodem
