#include "indep/zmodem/session.h"

#include <algorithm>
#include <ctime>

#include "platform/os/hexdigits.h"
#include "platform/protocol/checksum.h"

namespace zmodem {

namespace {

using std::chrono::milliseconds;

constexpr uint8_t kCan = 0x18;
constexpr uint8_t kXon = 0x11;
constexpr int kTimeoutFloorSeconds = 5;
constexpr milliseconds kLineEndWait{200};
constexpr size_t kReadAhead = 16384;
constexpr milliseconds kWaitSlice{100};
// Bytes of a frame follow each other closely: this much quiet within a
// header, or after a byte that only a frame holds (ZDLE), means the frame
// has ended, and no header could be read in it.
constexpr milliseconds kFrameGap{250};
constexpr int kAnswerFactor = 4;
// Subpackets of a stream gather to this before they are written: one
// system call (and one wake-up of whatever passes the bytes on) for several.
constexpr size_t kWriteChunk = 8192;

bool IsEndCode(int c) { return c >= ZCRCE && c <= ZCRCW; }

}  // namespace

// CR after an at sign is escaped too: some networks take "@CR" as a command.
void ZmodemSession::PutEscaped(uint8_t b) {
    const uint8_t before = out_.empty() ? lastSent_ : out_.back();
    if (!EscapesOnSend(b) && !((b & 0x7F) == '\r' && (before & 0x7F) == '@')) {
        out_.push_back(b);
        return;
    }
    out_.push_back(ZDLE);
    out_.push_back(b == 0x7F ? 'l' : b == 0xFF ? 'm' : static_cast<uint8_t>(b ^ 0x40));
}

uint8_t Unescape(uint8_t code) {
    if (code == 'l') return 0x7F;
    if (code == 'm') return 0xFF;
    return static_cast<uint8_t>(code ^ 0x40);
}

ZmodemSession::ZmodemSession(Channel& channel, ZmodemObserver* observer)
    : channel_(channel), observer_(observer), inbuf_(kReadAhead) {
    BuildClasses();
    out_.reserve(kWriteChunk + 2 * kMaxSubpacket + 32);
}

void ZmodemSession::BuildClasses() {
    std::fill(std::begin(classes_), std::end(classes_), uint8_t{0});
    for (uint8_t b : {0x11, 0x13, 0x91, 0x93})
        classes_[b] |= kDrop;
    for (uint8_t b : {0x10, 0x11, 0x13, 0x18, 0x90, 0x91, 0x93, 0x98})
        classes_[b] |= kEscape;
    for (int b = 0x40; b <= 0x5F; ++b) {
        classes_[b] |= kValidEscape;
        classes_[b + 0x80] |= kValidEscape;
    }
    classes_['l'] |= kValidEscape;
    classes_['m'] |= kValidEscape;
    MarkRunEnds();
}

void ZmodemSession::MarkRunEnds() {
    for (int b = 0; b < 256; ++b) {
        classes_[b] &= static_cast<uint8_t>(~(kEndsReceivedRun | kEndsSentRun));
        if (b == ZDLE || classes_[b] & kDrop)
            classes_[b] |= kEndsReceivedRun;
        if (classes_[b] & kEscape || (b & 0x7F) == '\r')
            classes_[b] |= kEndsSentRun;
    }
}

size_t ZmodemSession::RunWithout(const uint8_t* p, size_t n, uint8_t ends) const {
    size_t i = 0;
    while (i < n && !(classes_[p[i]] & ends))
        ++i;
    return i;
}

void ZmodemSession::EscapeAllControls() {
    // DEL and 0xFF go out escaped as well, but a sender that escapes only
    // the control characters sends them as they are: never dropped.
    for (int b = 0; b < 256; ++b) {
        if ((b & 0x7F) < 0x20)
            classes_[b] |= kEscape | kDrop;
        else if (b == 0x7F || b == 0xFF)
            classes_[b] |= kEscape;
    }
    classes_[ZDLE] &= static_cast<uint8_t>(~kDrop);
    MarkRunEnds();
}

milliseconds ZmodemSession::Scaled(int seconds) const {
    uint32_t baud = channel_.Baud();
    double factor = baud ? std::min(1.0, 2800.0 / baud) : 1.0;
    // Scaling alone made ten seconds well under one at high speeds, so a
    // peer that paused briefly set off a storm of repositionings.
    double floor = std::min(seconds, kTimeoutFloorSeconds) * 1000.0;
    return milliseconds(static_cast<int64_t>(std::max(seconds * 1000.0 * factor, floor)));
}

bool ZmodemSession::CancelQuery() {
    if (!cancelled && observer_ && observer_->CancelRequested())
        cancelled = true;
    return cancelled;
}

int ZmodemSession::MapIo(IoStatus s) const {
    switch (s) {
    case IoStatus::Ok: return kDone;
    case IoStatus::LineError: return kBadData;
    case IoStatus::NoCarrier: return carrierTolerant ? kDone : kFatal;
    case IoStatus::Failed: return kFatal;
    }
    return kFatal;
}

milliseconds ZmodemSession::AnswerWait(milliseconds full, milliseconds transit) const {
    milliseconds wait = std::max(kAnswerFloor, kAnswerFactor * slowestAnswer_);
    for (int i = 0; i < quietWaits_ && wait < full; ++i)
        wait *= 2;
    return std::min(wait + transit, full);
}

milliseconds ZmodemSession::LineTime(size_t n) const {
    const uint32_t baud = channel_.Baud();
    return milliseconds(baud ? static_cast<int64_t>(n) * 10'000 / baud : 0);
}

milliseconds ZmodemSession::StillLeaving(size_t* lastUnsent, milliseconds wait) const {
    const size_t unsent = channel_.Unsent().value_or(0);
    if (unsent == 0 || unsent >= *lastUnsent)
        return milliseconds(0);
    const bool first = *lastUnsent == SIZE_MAX;
    *lastUnsent = unsent;
    if (first)
        return kWaitSlice;  // whether the line moves at all
    return LineTime(unsent) + wait;
}

int ZmodemSession::Fill(milliseconds wait) {
    if (cancelled)
        return kCancelled;
    // A look without a wait sees nothing new until something was written:
    // a sender looking between the blocks it holds back costs no system call.
    if (wait.count() <= 0 && !sentSinceLook_)
        return kTimeout;
    if (wait.count() > 0) {
        if (Flush() != kDone)
            return kFatal;
        if (sentSinceLook_ && !channel_.Unsent() && MapIo(channel_.Drain()) != kDone)
            return kFatal;
    }
    // A wait that begins with what was just written is one for its answer:
    // how long that took is what the next such wait allows for. Not before
    // the peer has said a header: the first answer waits for the peer's
    // program to start.
    const bool answer = sentSinceLook_ && wait.count() > 0 && lastType >= 0;
    sentSinceLook_ = false;
    os::Clock& clock = channel_.Clock();
    const auto began = clock.Monotonic();
    size_t got = 0;
    size_t lastUnsent = SIZE_MAX;
    // Bytes still leaving stretch the wait by no more than their line time
    // as it stood when the wait began (and one look whether the line moves):
    // a line faster than its set speed leaves the estimate behind, and
    // stretching by the whole wait again made a 5 s wait take 10 s.
    milliseconds stretch =
        wait.count() > 0 ? LineTime(channel_.Unsent().value_or(0)) + kWaitSlice : milliseconds(0);
    // A wait goes in slices, so that a cancel is seen within one.
    for (milliseconds left = wait;;) {
        const milliseconds slice = std::min(left, kWaitSlice);
        int r = MapIo(channel_.Read(inbuf_.data(), inbuf_.size(), &got, slice));
        if (CancelQuery())
            return kCancelled;
        if (r != kDone)
            return r;
        left -= slice;
        if (got > 0)
            break;
        // An answer cannot come before what it answers has left: on a slow
        // line the wait counts from when the written bytes will have gone.
        if (left.count() <= 0 && wait.count() > 0) {
            left = std::min(StillLeaving(&lastUnsent, wait), stretch);
            stretch -= left;
        }
        if (left.count() <= 0) {
            if (wait.count() > 0)
                ++quietWaits_;
            return kTimeout;
        }
    }
    // The slowest of late: each answer halves the weight of those before,
    // so that one slow moment does not slow every recovery after it.
    if (answer)
        slowestAnswer_ =
            std::max(slowestAnswer_ / 2, std::chrono::duration_cast<milliseconds>(clock.Monotonic() - began));
    quietWaits_ = 0;
    activity_ = true;
    inPos_ = 0;
    inEnd_ = got;
    return kDone;
}

int ZmodemSession::PeekByte(milliseconds wait) {
    if (inPos_ < inEnd_)
        return inbuf_[inPos_];
    int r = Fill(wait);
    return r == kDone ? inbuf_[inPos_] : -r;
}

// A hex header ends with CR LF (either may carry the top bit) and, for most
// types, XON. Left in the input, they would be read as the first bytes of a
// data subpacket that follows the header.
void ZmodemSession::SkipHexLineEnd() {
    int c = PeekByte(kLineEndWait);
    if (c >= 0 && (c & 0x7F) == '\r') {
        ++inPos_;
        c = PeekByte(kLineEndWait);
    }
    if (c >= 0 && (c & 0x7F) == '\n') {
        ++inPos_;
        c = PeekByte(milliseconds(0));
    }
    if (c >= 0 && (c & 0x7F) == kXon)
        ++inPos_;
}

int ZmodemSession::ReadByte(milliseconds wait) {
    if (inPos_ < inEnd_)
        return inbuf_[inPos_++];
    int r = Fill(wait);
    if (r != kDone)
        return -r;
    return inbuf_[inPos_++];
}

bool ZmodemSession::TakeActivity() {
    bool a = activity_;
    activity_ = false;
    return a;
}

int ZmodemSession::FlushInput(int seconds) {
    inPos_ = inEnd_ = 0;
    if (seconds == 0) {
        channel_.PurgeInput();
        return kDone;
    }
    // A line that never falls silent must not hold us for ever.
    os::Clock& clock = channel_.Clock();
    auto until = clock.Monotonic() + milliseconds(seconds * 10'000);
    while (clock.Monotonic() < until) {
        inPos_ = inEnd_ = 0;
        int r = Fill(milliseconds(seconds * 1000));
        if (r == kTimeout)
            return kDone;
        if (r != kDone && r != kBadData)
            return r;
    }
    inPos_ = inEnd_ = 0;
    return kDone;
}

int ZmodemSession::Flush() {
    if (out_.empty())
        return kDone;
    lastSent_ = out_.back();
    sentSinceLook_ = true;
    const IoStatus written = channel_.Write(out_.data(), out_.size());
    out_.clear();
    return MapIo(written) == kDone ? kDone : kFatal;
}

int ZmodemSession::Queue(bool hold) {
    if (cancelled) {
        out_.clear();
        return kCancelled;
    }
    if ((!hold || out_.size() >= kWriteChunk) && Flush() != kDone)
        return kFatal;
    return CancelQuery() ? kCancelled : kDone;
}

int ZmodemSession::SendRaw(const uint8_t* data, size_t n) {
    out_.insert(out_.end(), data, data + n);
    return Queue(false);
}

int ZmodemSession::SendRaw(const char* text) {
    return SendRaw(reinterpret_cast<const uint8_t*>(text), std::char_traits<char>::length(text));
}

int ZmodemSession::SendEscaped(const uint8_t* data, size_t n) {
    for (size_t i = 0; i < n; ++i)
        PutEscaped(data[i]);
    return Queue(false);
}

int ZmodemSession::Drain() {
    if (Flush() != kDone)
        return kFatal;
    int r = MapIo(channel_.Drain());
    if (r != kDone)
        return kFatal;
    return CancelQuery() ? kCancelled : kDone;
}

int ZmodemSession::SendAbort() {
    uint8_t seq[20];
    std::fill(seq, seq + 10, kCan);
    std::fill(seq + 10, seq + 20, uint8_t{8});
    bool wasCancelled = cancelled;
    cancelled = false;  // the abort goes out even after a cancel
    out_.clear();       // and before a stream held back
    int r = MapIo(channel_.Write(seq, sizeof seq));
    cancelled = wasCancelled;
    return r == kDone ? kDone : kFatal;
}

int ZmodemSession::SendHexHeader(int type, uint32_t value) {
    lastSentType = type;
    if (type == ZCAN)
        return SendAbort();
    uint8_t raw[7] = {static_cast<uint8_t>(type), static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                      static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
    uint16_t crc = checksum::Crc16Xmodem(raw, 5);
    raw[5] = static_cast<uint8_t>(crc >> 8);
    raw[6] = static_cast<uint8_t>(crc);
    uint8_t out[22] = {ZPAD, ZPAD, ZDLE, ZHEX};
    size_t n = 4;
    for (uint8_t b : raw) {
        out[n++] = static_cast<uint8_t>(os::HexDigit(b >> 4, os::HexCase::Lower));
        out[n++] = static_cast<uint8_t>(os::HexDigit(b, os::HexCase::Lower));
    }
    out[n++] = '\r';
    out[n++] = '\n';
    if (type != ZACK && type != ZFIN)
        out[n++] = kXon;
    return SendRaw(out, n);
}

int ZmodemSession::SendBinaryHeader(int type, uint32_t value) {
    lastSentType = type;
    if (type == ZCAN)
        return SendAbort();
    sendingCrc32 = useCrc32;
    uint8_t raw[9] = {static_cast<uint8_t>(type), static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                      static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
    size_t n = 5;
    if (sendingCrc32) {
        uint32_t crc = checksum::Crc32(raw, 5);
        for (int i = 0; i < 4; ++i)
            raw[n++] = static_cast<uint8_t>(crc >> (8 * i));
    } else {
        uint16_t crc = checksum::Crc16Xmodem(raw, 5);
        raw[n++] = static_cast<uint8_t>(crc >> 8);
        raw[n++] = static_cast<uint8_t>(crc);
    }
    out_.insert(out_.end(), {ZPAD, ZDLE, sendingCrc32 ? ZBIN32 : ZBIN});
    for (size_t i = 0; i < n; ++i)
        PutEscaped(raw[i]);
    return Queue(false);
}

int ZmodemSession::SendSubpacket(const uint8_t* data, size_t n, uint8_t end) {
    for (size_t i = 0; i < n;) {
        const size_t run = RunWithout(data + i, n - i, kEndsSentRun);
        out_.insert(out_.end(), data + i, data + i + run);
        i += run;
        if (i < n)
            PutEscaped(data[i++]);
    }
    out_.push_back(ZDLE);
    out_.push_back(end);
    if (sendingCrc32) {
        uint32_t crc = checksum::Crc32(&end, 1, checksum::Crc32(data, n));
        for (int i = 0; i < 4; ++i)
            PutEscaped(static_cast<uint8_t>(crc >> (8 * i)));
    } else {
        uint16_t crc = checksum::Crc16XmodemByte(end, checksum::Crc16Xmodem(data, n));
        PutEscaped(static_cast<uint8_t>(crc >> 8));
        PutEscaped(static_cast<uint8_t>(crc));
    }
    if (end == ZCRCE || end == ZCRCW)
        lastSentType = -1;
    return Queue(end == ZCRCG || end == ZCRCQ);
}

int ZmodemSession::ReadEscaped(milliseconds wait) {
    for (;;) {
        int c = ReadByte(wait);
        if (c < 0)
            return c;
        if (c != ZDLE) {
            if (DroppedOnReceive(static_cast<uint8_t>(c)))
                continue;
            return c;
        }
        int zdles = 1;
        for (;;) {
            c = ReadByte(wait);
            if (c < 0)
                return c;
            if (c == ZDLE) {
                if (++zdles >= 5)
                    return -kFatal;
                continue;
            }
            if (IsEndCode(c))
                return 0x100 | c;
            if (classes_[c] & kValidEscape)
                return Unescape(static_cast<uint8_t>(c));
            if (DroppedOnReceive(static_cast<uint8_t>(c)))
                continue;
            return -kBadData;
        }
    }
}

int ZmodemSession::ReadHeader(int seconds) {
    return ReadHeaderMs(seconds == 0 ? milliseconds(0) : Scaled(seconds));
}

int ZmodemSession::ReadHeaderMs(milliseconds wait) {
    int count = 0, cans = 0;
    // Whether what was passed over held a ZDLE: a frame came (its lead
    // hit), and the quiet after it says no header will come out of it.
    bool framed = false;
    int prevByte = -1;
    // The start of a header: '*'.
    for (;;) {
        const bool gap = framed && wait > kFrameGap;
        int c = ReadByte(gap ? kFrameGap : wait);
        if (c == -kBadData)
            continue;
        if (c == -kTimeout && gap)
            return kBadData;
        if (c < 0)
            return -c;
        // A frame that waits for its answer (its data ended by ZCRCW) came
        // with no header read in it: answered now, not after a wait.
        if (c == ZCRCW && framed && prevByte == ZDLE)
            return kBadData;
        framed = framed || c == ZDLE;
        prevByte = c;
        if (++count > headerSearchLimit)
            return kBadData;
        if (c == ZPAD)
            break;
        if (c == kCan) {
            if (++cans >= 5) {
                lastType = ZCAN;
                return kFatal;
            }
        } else {
            cans = 0;
        }
    }
    // A header begun and cut short by silence is a damaged one (its lead
    // or its end hit), not silence: the caller acts on it at once.
    const auto Cut = [](int c) { return c == -kTimeout ? kBadData : -c; };
    // Then '*', ZDLE and the format letter.
    int prev2 = -1, prev1 = ZPAD, format = 0;
    cans = 0;
    for (;;) {
        int c = ReadByte(kFrameGap);
        if (c < 0)
            return Cut(c);
        if (++count > headerSearchLimit)
            return kBadData;
        if (c == kCan) {
            if (++cans >= 5) {
                lastType = ZCAN;
                return kCancelled;
            }
        } else {
            cans = 0;
        }
        if (prev1 == ZDLE && c == ZCRCW)
            return kBadData;  // as above
        if (prev2 == ZPAD && prev1 == ZDLE && (c == ZBIN || c == ZHEX || c == ZBIN32)) {
            format = c;
            break;
        }
        prev2 = prev1;
        prev1 = c;
    }
    uint8_t raw[9];
    size_t need = format == ZBIN32 ? 9 : 7;
    if (format == ZHEX) {
        for (size_t i = 0; i < 7;) {
            int digits[2];
            for (int k = 0; k < 2;) {
                int c = ReadByte(kFrameGap);
                if (c < 0)
                    return Cut(c);
                if (DroppedOnReceive(static_cast<uint8_t>(c)))
                    continue;
                c &= 0x7F;
                // Hex headers are spelled in lower case only.
                const int digit = c >= 'A' && c <= 'F' ? -1 : os::HexValue(static_cast<char>(c));
                if (digit < 0)
                    return kBadData;
                digits[k++] = digit;
            }
            raw[i++] = static_cast<uint8_t>(digits[0] << 4 | digits[1]);
        }
        SkipHexLineEnd();
    } else {
        for (size_t i = 0; i < need; ++i) {
            int c = ReadEscaped(kFrameGap);
            if (c < 0)
                return Cut(c);
            if (c & 0x100)
                return kBadData;
            raw[i] = static_cast<uint8_t>(c);
        }
    }
    receivingCrc32 = format == ZBIN32;
    if (receivingCrc32) {
        uint32_t crc = checksum::Crc32(raw, 5);
        uint32_t got = raw[5] | raw[6] << 8 | raw[7] << 16 | static_cast<uint32_t>(raw[8]) << 24;
        if (crc != got)
            return kBadData;
    } else {
        uint16_t crc = checksum::Crc16Xmodem(raw, 5);
        if (crc != (raw[5] << 8 | raw[6]))
            return kBadData;
    }
    lastType = raw[0];
    lastValue = raw[1] | raw[2] << 8 | raw[3] << 16 | static_cast<uint32_t>(raw[4]) << 24;
    return lastType == ZABORT ? kCancelled : kDone;
}

int ZmodemSession::ReadSubpacket(std::vector<uint8_t>& out, uint8_t* end) {
    out.clear();
    // A sender streams a subpacket without a pause: quiet within one is a
    // sender waiting for the answer to an end that came damaged.
    const milliseconds wait = AnswerWait(Scaled(timeoutSeconds));
    for (;;) {
        // Most of a subpacket is bytes as they were: taken whole from the input.
        constexpr size_t kMost = kMaxReceivedSubpacket;
        const size_t room = kMost - std::min(out.size(), kMost);
        const size_t run = RunWithout(inbuf_.data() + inPos_, std::min(inEnd_ - inPos_, room), kEndsReceivedRun);
        out.insert(out.end(), inbuf_.begin() + static_cast<ptrdiff_t>(inPos_),
                   inbuf_.begin() + static_cast<ptrdiff_t>(inPos_ + run));
        inPos_ += run;
        int c = ReadEscaped(wait);
        if (c < 0)
            return -c;
        if (c & 0x100) {
            *end = static_cast<uint8_t>(c);
            uint8_t crcBytes[4];
            size_t n = receivingCrc32 ? 4 : 2;
            for (size_t i = 0; i < n; ++i) {
                int b = ReadEscaped(wait);
                if (b < 0)
                    return -b;
                if (b & 0x100)
                    return kBadData;
                crcBytes[i] = static_cast<uint8_t>(b);
            }
            if (receivingCrc32) {
                uint32_t crc = checksum::Crc32(end, 1, checksum::Crc32(out.data(), out.size()));
                uint32_t got = crcBytes[0] | crcBytes[1] << 8 | crcBytes[2] << 16 |
                               static_cast<uint32_t>(crcBytes[3]) << 24;
                return crc == got ? kDone : kBadData;
            }
            uint16_t crc = checksum::Crc16XmodemByte(*end, checksum::Crc16Xmodem(out.data(), out.size()));
            return crc == (crcBytes[0] << 8 | crcBytes[1]) ? kDone : kBadData;
        }
        if (out.size() >= static_cast<size_t>(kMaxReceivedSubpacket))
            return kBadData;
        out.push_back(static_cast<uint8_t>(c));
    }
}

void ZmodemSession::Progress(int state) {
    ZmodemStatus& st = status_;
    auto change = [&](auto& field, auto value, uint32_t flag) {
        if (field != value) {
            field = value;
            st.changes |= flag;
        }
    };
    change(st.name, currentName.substr(0, 128), kChangedName);
    change(st.fileType, int32_t{1}, kChangedFileType);
    change(st.length, static_cast<int32_t>(expectedLength), kChangedLength);
    change(st.position, static_cast<int32_t>(filePosition), kChangedPosition);
    if (st.length >= 1)
        change(st.percent,
               static_cast<int32_t>(std::min<int64_t>(100, int64_t{st.position} * 100 / st.length)),
               kChangedPercent);
    if (state == st.state &&
        (st.changes == 0 || (st.changes == kChangedPosition && st.length >= 1)))
        return;
    static const int kCodes[] = {2, 2, 2, 1, 3, 4, 2, 2, 4, 4};
    st.changes = 0;
    st.state = state;
    if (state == kStateFileBegins) {
        st.inFile = 1;
        st.fileStartTime = static_cast<int64_t>(std::time(nullptr));
    }
    int code = kCodes[state];
    if (observer_)
        observer_->Notify(code, st);
    if (code == kCodeFileEnded || code == kCodeAttention)
        st.inFile = 0;
}

}  // namespace zmodem
