/*
 * Turns receiver output into single checked and classified messages, forwards or backwards.
 * ReadNext fills the window raw_ and calls ScanForward, which passes over bytes that cannot start
 * a message and hands each candidate to FrameCandidate. The framing methods test length and
 * checksum, copy the bytes into message_, set class_ and code_, and answer deliver, skip or wait.
 * A wait keeps the mark on the candidate while ReadNext fetches more bytes. ReadPrevious runs the
 * same framing on blocks read back from the current message. Both directions share raw_ and
 * scanState_, so either can follow the other.
 */
#include "classlib/log/nout.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <string_view>
#include <vector>

#include "classlib/base/crc32.h"
#include "classlib/base/bytefield.h"
#include "classlib/base/oemframe.h"

namespace {

constexpr char kReceiverNotice[] = "Receiver restarted: logging resumes shortly..";
// FrameCandidate compares exactly 45 bytes and expects a line of 48: line feed, these 45, CR and
// line feed. A change of the text must change those numbers too.
static_assert(sizeof kReceiverNotice - 1 == 45);

// The bytes are held twice: as a table for testing one byte, and as template arguments that
// bytesIn expands into one word comparison per member.
template <unsigned char... Bytes>
struct ByteSet {
    bool holds[256] = {};
    constexpr ByteSet() { ((holds[Bytes] = true), ...); }
};
// Bytes that can start a message; any other byte is passed over at once.
constexpr ByteSet<0x0A, 0x0D, '#', '$', '<', 'C', 'F', 'I', 'N', '[', 0xAA> kStart;
// Bytes that end the name of an ASCII log (and an OEM3 log's second field).
constexpr ByteSet<',', '*', '\r', '\n'> kOem3NameEnd;
constexpr ByteSet<',', ';', '*', '\r', '\n'> kOem4NameEnd;

// The framing passes over runs of bytes eight at a time: a few operations a
// word instead of several compares a byte (which coverage builds trace). Each
// result has the high bit of a byte set where the byte qualifies.
constexpr uint64_t kOnes = 0x0101010101010101ULL;
constexpr uint64_t kHigh = 0x8080808080808080ULL;

// The eight bytes at p, the first in the lowest byte.
uint64_t wordAt(const unsigned char* p)
{
    uint64_t w;
    std::memcpy(&w, p, sizeof w);
    if constexpr (std::endian::native == std::endian::big)
        w = __builtin_bswap64(w);
    return w;
}

uint64_t bytesEqual(uint64_t w, unsigned char value)
{
    // Matching bytes become zero. Adding 0x7F to the low seven bits then sets the high bit of a
    // byte unless those bits are all zero, and at most gives 0xFE, so no carry reaches the next
    // byte and each mark is exact.
    const uint64_t t = w ^ (kOnes * value);
    return ~(((t & ~kHigh) + ~kHigh) | t) & kHigh;
}

// Bytes ReadLine takes into a line: 0x1F to 0x7E and CR.
uint64_t textBytes(uint64_t w)
{
    // With the high bits masked off, adding 0x61 lifts 0x1F and above to 0x80 or more, and adding
    // 1 does so for 0x7F alone. The ~w term drops bytes whose high bit was set to begin with.
    const uint64_t low = w & ~kHigh;
    const uint64_t from1F = low + kOnes * (0x80 - 0x1F);
    const uint64_t from7F = low + kOnes * (0x80 - 0x7F);
    return (from1F & ~from7F & ~w & kHigh) | bytesEqual(w, 0x0D);
}

template <unsigned char... Bytes>
uint64_t bytesIn(uint64_t w, const ByteSet<Bytes...>&)
{
    return (bytesEqual(w, Bytes) | ...);
}

// Index in its word of the first byte a result marks.
int firstMarked(uint64_t marks) { return std::countr_zero(marks) / 8; }

// Where the first byte of the set lies in text (npos: nowhere), eight bytes
// at a time: find_first_of asks memchr once a byte.
template <unsigned char... Bytes>
size_t findFirstIn(std::string_view text, const ByteSet<Bytes...>& set)
{
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    size_t i = 0;
    // A word is read only when eight bytes remain; the last seven or fewer are left to the table
    // lookup below.
    for (; i + 8 <= text.size(); i += 8)
        if (const uint64_t marks = bytesIn(wordAt(p + i), set))
            return i + static_cast<size_t>(firstMarked(marks));
    for (; i < text.size(); ++i)
        if (set.holds[p[i]])
            return i;
    return std::string_view::npos;
}

bool startsWith(const unsigned char* p, int n, std::string_view text)
{
    return n >= static_cast<int>(text.size()) && std::memcmp(p, text.data(), text.size()) == 0;
}

bool equals(const unsigned char* p, int n, std::string_view text)
{
    return n == static_cast<int>(text.size()) && std::memcmp(p, text.data(), text.size()) == 0;
}

}  // namespace

bool NOutUnknown::CheckedFrames::Holds(int64_t offset, size_t& cursor) const
{
    // A scan asks for rising offsets: from where the last answer left off,
    // a step or a few; a jump or a step back is searched for.
    const auto begin = offsets_.begin(), end = offsets_.end();
    auto it = begin + static_cast<std::ptrdiff_t>(std::min(cursor, offsets_.size()));
    // An entry before the cursor that is not below the offset means the scanner went back, so the
    // answer lies in the part already passed. Otherwise up to seven steps forward are tried before
    // the binary search.
    if (it != begin && *(it - 1) >= offset) {
        it = std::lower_bound(begin, it, offset);
    } else {
        for (int step = 0; it != end && *it < offset; ++it)
            if (++step == 8) {
                it = std::lower_bound(it, end, offset);
                break;
            }
    }
    // The cursor rests on the match or on the next higher offset, so asking for the same offset
    // again is answered without a step.
    cursor = static_cast<size_t>(it - begin);
    return it != end && *it == offset;
}

void NOutUnknown::CheckedFrames::Take(int64_t offset)
{
    // Appending only higher offsets keeps the list sorted and free of duplicates, which the binary
    // searches in Holds rely on.
    if (offsets_.empty() || offsets_.back() < offset)
        offsets_.push_back(offset);
}

// Looks the mark's stream offset up first and runs the test only when it is not listed. Only a
// forward scan records: an offset taken near the end by a backward search would make Take leave
// out every lower one found later. Failures are not recorded, so they are tested and counted again
// on each pass.
template <class Test>
bool NOut::CrcPasses(bool forward, Test&& test)
{
    const int64_t start = raw_.BaseOffset() + raw_.Mark();
    if (checked_ && checked_->Holds(start, checkedCursor_))
        return true;
    if (!test())
        return false;
    if (checked_ && forward)
        checked_->Take(start);
    return true;
}

NOutUnknown::NOutUnknown()
{
    message_[0] = 0;
    nFillLogTable();
    Reset();
}

// Leaves the failure count and the shared offsets as they are; only the window, the scan state and
// the current message's length, class and code start over.
void NOutUnknown::Reset()
{
    code_ = 0;
    class_ = N_MSG_NONE;
    messageLength_ = 0;
    scanState_ = kFresh;
    raw_.Clear();
    // Clear sets the base offset back to zero, so a remembered run would otherwise be matched
    // against different bytes at the same offsets.
    textFrom_ = textTo_ = 0;
}

// Measures the line without moving the mark or the read index. Counting starts at 1 because the
// caller has already accepted the first byte, which may itself be a line feed. With the line feed
// included, a line has at most kMaxLine bytes, which fits message_ with its NUL.
int NOutUnknown::ReadLine(int& lineLength) const
{
    const unsigned char* d = raw_.Data() + raw_.Mark();
    const int avail = raw_.Length() - raw_.Mark();
    const int64_t start = raw_.BaseOffset() + raw_.Mark();
    int n = 1;
    // Every byte that can start a message inside a long line is a candidate
    // whose line runs to the same end: the bytes already found to be text
    // are not looked at again.
    if (textFrom_ <= start + 1 && start + 1 < textTo_)
        n = static_cast<int>(std::max<int64_t>(1, std::min<int64_t>({textTo_ - start, avail, kMaxLine})));
    const auto remember = [&] {
        // A line that begins inside the known run, or right at its end, extends it; any other line
        // replaces it.
        if (textFrom_ <= start + 1 && start + 1 <= textTo_) {
            textTo_ = std::max(textTo_, start + n);
        } else {
            textFrom_ = start + 1;
            textTo_ = start + n;
        }
    };
    for (const int limit = std::min(avail, kMaxLine); n + 8 <= limit; n += 8) {
        if (const uint64_t other = ~textBytes(wordAt(d + n)) & kHigh) {
            n += firstMarked(other);
            break;
        }
    }
    // The word loop stops at a byte that is not text or near the limit. This loop settles what
    // that byte is: a line feed, the end of the bytes present, or a byte no line may hold.
    // Reaching kMaxLine without a line feed is also no line.
    while (n < kMaxLine) {
        if (n >= avail) {
            remember();
            lineLength = n;
            return kIncomplete;
        }
        unsigned char c = d[n];
        if (c == 0x0A) {
            remember();
            lineLength = n + 1;
            return kLine;
        }
        if ((c >= 0x1F && c <= 0x7E) || c == 0x0D) {
            ++n;
            continue;
        }
        break;
    }
    remember();
    lineLength = n;
    return kNotALine;
}

// The caller must keep n within kMaxMessage; message_ has one byte more for the NUL. Lines are
// bounded by ReadLine and binary lengths by FrameBinary.
void NOutUnknown::TakeMessage(int n)
{
    std::memcpy(message_, raw_.Data() + raw_.Mark(), static_cast<size_t>(n));
    message_[n] = 0;
    messageLength_ = n;
}

// The mark stays on the message, so GetMessageOffset gives its first byte, while the read index
// goes past it for the next scan. Length may be shorter than the line, as for a prompt with text
// after it.
NOut::Outcome NOut::Deliver(int length, int cls, int code)
{
    TakeMessage(length);
    class_ = cls;
    code_ = code;
    raw_.SeekFromMark(length);
    return kDeliver;
}

// After a delivery the window may still hold messages, so it is scanned before anything is read.
// In the other states more bytes are fetched first. A scan that runs out sets kWaiting and the
// loop reads again, until a read comes up short.
int NOut::ReadNext(std::istream& file)
{
    for (;;) {
        bool atEnd = false;
        if (scanState_ != kDelivered && ViewHeldBytes(file)) {
            atEnd = true;
        } else if (scanState_ != kDelivered) {
            // Straight into the window, in reads larger than the stream's own
            // buffer so that the stream does not copy them through it. A
            // waiting candidate is shorter than the window's spare room, so a
            // whole read always fits; the free space is asked anyway. The
            // window grows while the stream fills it, so a short input keeps
            // it small.
            const int want = std::min(kForwardRead, raw_.Room());
            int got = 0;
            while (got < want) {
                int room = 0;
                // Tail may offer less than asked for because the window grows in stages, so the
                // read is repeated until it is complete or the stream gives fewer bytes than
                // offered.
                unsigned char* tail = raw_.Tail(want - got, room);
                file.read(reinterpret_cast<char*>(tail), room);
                const int step = static_cast<int>(file.gcount());
                raw_.Grow(step);
                got += step;
                if (step < room)
                    break;
            }
            if (got < want || file.eof()) {
                // A read that hits the end sets the fail bit, and a seek on a failed stream does
                // nothing, so the state is cleared first.
                file.clear();
                file.seekg(0, std::ios_base::end);
                atEnd = true;
            }
        }
        if (ScanForward(atEnd) == 1) {
            scanState_ = kDelivered;
            return 1;
        }
        scanState_ = kWaiting;
        if (atEnd) {
            code_ = 0;
            return 2;
        }
    }
}

bool NOut::ViewHeldBytes(std::istream& file)
{
    // Bytes held in memory are scanned where they lie: the window becomes a
    // view of all of them from the read position on, and the stream moves
    // past them as a read would. Every pass over a held input then copies
    // nothing but the messages it delivers.
    if (raw_.IsView())
        return true;
    auto* memory = dynamic_cast<NCMemoryBuffer*>(file.rdbuf());
    // A view replaces the window's contents, so this waits until every byte in the window has been
    // consumed.
    if (!memory || !file.good() || raw_.Mark() != raw_.Length())
        return false;
    const std::string_view ahead = memory->Ahead();
    if (ahead.empty() || ahead.size() > static_cast<size_t>(std::numeric_limits<int>::max() / 2))
        return false;
    // The window keeps only a pointer, so the held bytes must stay in place while the view is in
    // use.
    raw_.View(reinterpret_cast<const unsigned char*>(ahead.data()), static_cast<int>(ahead.size()));
    memory->Skip(static_cast<int>(ahead.size()));
    return true;
}

// Each turn either retries a waiting candidate from its first byte or commits what was passed
// over, then looks at the byte at the mark. Skips only move the read index; the next turn's Commit
// makes them final.
int NOut::ScanForward(bool atEnd)
{
    code_ = 0;
    class_ = N_MSG_NONE;
    for (;;) {
        if (scanState_ == kWaiting) {
            raw_.Rewind();
            // Only the first turn rewinds; from then on progress has to be committed, or the same
            // candidate would come up again.
            scanState_ = kDelivered;
        } else {
            raw_.Commit();
        }
        const unsigned char* d = raw_.Data();
        const int mark = raw_.Mark();
        const int length = raw_.Length();
        if (mark >= length) {
            scanState_ = kWaiting;
            return 3;
        }
        if (!kStart.holds[d[mark]]) {
            int i = mark + 1;
            for (; i + 8 <= length; i += 8) {
                if (const uint64_t starts = bytesIn(wordAt(d + i), kStart)) {
                    i += firstMarked(starts);
                    break;
                }
            }
            while (i < length && !kStart.holds[d[i]])
                ++i;
            raw_.SeekFromMark(i - mark);
            continue;
        }
        switch (FrameCandidate(false, 0)) {
        case kDeliver:
            return 1;
        case kSkip:
            SkipBytes(1);
            break;
        case kWait:
            if (atEnd) {
                SkipBytes(1);  // nothing more will come: the candidate was false
                break;
            }
            scanState_ = kWaiting;
            return 3;
        }
    }
}

// Chooses the framing by the first byte. Bracketed prompts and those starting with "C" are handled
// before ReadLine, as they can be complete without a line end; the remaining text forms need a
// whole line.
NOut::Outcome NOut::FrameCandidate(bool backward, int64_t limitEnd)
{
    const unsigned char* d = raw_.Data() + raw_.Mark();
    const unsigned char first = d[0];
    if (first == 0xAA)
        return FrameBinary(backward, limitEnd);
    if (backward && first != '$' && first != '#')
        return kSkip;
    if (first == '[') {
        if (raw_.Length() - raw_.Mark() < 6)
            return kWait;
        if (std::memcmp(d + 1, "COM1]", 5) == 0)
            return Deliver(6, N_MSG_PROMPT, N_LOG_COM1_PROMPT);
        if (std::memcmp(d + 1, "COM2]", 5) == 0)
            return Deliver(6, N_MSG_PROMPT, N_LOG_COM2_PROMPT);
        if (std::memcmp(d + 1, "COM3]", 5) == 0)
            return Deliver(6, N_MSG_PROMPT, N_LOG_COM3_PROMPT);
        return kSkip;
    }
    if (first == 'C')
        return FramePrompt();

    int n = 0;
    int r = ReadLine(n);
    if (r == kNotALine)
        return kSkip;
    if (r == kIncomplete)
        return kWait;

    switch (first) {
    case 0x0A:
        if (equals(d, n, "\n\r\n"))
            return Deliver(n, N_MSG_ACK, N_LOG_CRLF_PROMPT);
        if (n == 48 && std::memcmp(d + 1, kReceiverNotice, 45) == 0 && d[46] == '\r')
            return Deliver(n, N_MSG_ACK, N_LOG_RECEIVER_NOTICE);
        return kSkip;
    case 0x0D:
        if (equals(d, n, "\r\n"))
            return Deliver(n, N_MSG_ACK, N_LOG_CRLF_PROMPT);
        return kSkip;
    case '#':
        // The copy comes before the check because TestAscii reads NUL-terminated text, which the
        // window does not provide.
        TakeMessage(n);
        // A damaged line is passed over by one byte only: a message that a
        // truncated line ran into is still found.
        if (!CrcPasses(!backward, [&] {
                const int check = nTestCrc32::TestAscii(reinterpret_cast<const char*>(message_));
                // Only a real mismatch is counted; a line whose check gives any other result is
                // passed over without touching the count.
                checksumFailures_ += check == nTestCrc32::kMismatch;
                return check == nTestCrc32::kValid;
            }))
            return kSkip;
        ClassifyOem4Ascii();
        raw_.SeekFromMark(n);
        return kDeliver;
    case '$':
        if (equals(d, n, "$TRANSPARENTMODE OFF\r\n"))
            return Deliver(n, N_MSG_ACK, N_LOG_TRANSPARENTMODE_OFF);
        if (equals(d, n, "$TRANSPARENTMODE ON\r\n"))
            return Deliver(n, N_MSG_ACK, N_LOG_TRANSPARENTMODE_ON);
        return FrameDollar(n);
    case '<':
        if (startsWith(d + 1, n - 1, "ERROR:"))
            return Deliver(n, N_MSG_ERROR, N_LOG_INVALID_IN_DATA);
        if (startsWith(d + 1, n - 1, "OK"))
            return Deliver(n, N_MSG_ACK, N_LOG_OK_ACK);
        return Deliver(n, N_MSG_REPLY, N_LOG_UNKNOWN);
    default:
        return FrameTextReply(first);
    }
}

NOut::Outcome NOut::FrameTextReply(unsigned char first)
{
    int n = 0;
    // FrameCandidate has already found a whole line here, so only the length is needed, and the
    // remembered run lets ReadLine go almost straight to the line end.
    ReadLine(n);
    const unsigned char* d = raw_.Data() + raw_.Mark();
    const unsigned char* t = d + 1;
    const int tn = n - 1;
    if (first == 'F') {
        if (startsWith(t, tn, "SU Tuned"))
            return Deliver(n, N_MSG_ACK, N_LOG_FSU_TUNED);
        if (startsWith(t, tn, "SU DeTuned"))
            return Deliver(n, N_MSG_ACK, N_LOG_FSU_DETUNED);
        return kSkip;
    }
    if (first == 'N') {
        if (startsWith(t, tn, "VM Error - Unable To Save"))
            return Deliver(n, N_MSG_ERROR, N_LOG_NVM_ERROR);
        return kSkip;
    }
    if (first == 'I') {
        // Entries are matched as prefixes in this order, so a longer text must stand before a
        // shorter one it begins with: "nvalid Doppler Window" before "nvalid Doppler", and the
        // bare "nvalid" last.
        static const std::pair<std::string_view, int> kInvalid[] = {
            {"nvalid Command Name", N_LOG_INVALID_COMMAND_NAME},
            {"nvalid Number of Arguments", N_LOG_INVALID_NUMBER_OF_ARGUMENTS},
            {"nvalid Logger Datatype", N_LOG_INVALID_DATA_LOGGER_TYPE},
            {"nvalid Command Option", N_LOG_INVALID_COMMAND_OPTION},
            {"nvalid Channel Number", N_LOG_INVALID_CHANNEL_NUMBER},
            {"nvalid Satellite Number", N_LOG_INVALID_SATELLITE_NUMBER},
            {"nvalid Doppler Window", N_LOG_INVALID_DOPPLER_WINDOW},
            {"nvalid Doppler", N_LOG_INVALID_DOPPLER},
            {"nvalid", N_LOG_INVALID_IN_DATA},
        };
        for (const auto& [text, code] : kInvalid)
            if (startsWith(t, tn, text))
                return Deliver(n, N_MSG_ERROR, code);
        return kSkip;
    }
    return kSkip;
}

NOut::Outcome NOut::FramePrompt()
{
    int n = 0;
    int r = ReadLine(n);
    const unsigned char* d = raw_.Data() + raw_.Mark();
    if (r == kLine) {
        if (equals(d, n, "Com1>\r\n"))
            return Deliver(n, N_MSG_PROMPT, N_LOG_COM1_PROMPT);
        if (equals(d, n, "Com1>\n"))
            return Deliver(n, N_MSG_PROMPT, N_LOG_COM1_PROMPT_LF);
        // Text after the prompt on the same line is not part of it. "Com1>log" with its line end
        // yields five bytes, and the scan goes on at the "l".
        if (startsWith(d, n, "Com1>"))
            return Deliver(5, N_MSG_PROMPT, N_LOG_COM1_PROMPT_LF);
        if (equals(d, n, "Com2>\r\n"))
            return Deliver(n, N_MSG_PROMPT, N_LOG_COM2_PROMPT);
        if (equals(d, n, "Com2>\n"))
            return Deliver(n, N_MSG_PROMPT, N_LOG_COM2_PROMPT_LF);
        if (startsWith(d, n, "Com2>"))
            return Deliver(5, N_MSG_PROMPT, N_LOG_COM2_PROMPT_LF);
        if (equals(d, n, "Console>\n") || equals(d, n, "Console>\r\n"))
            return Deliver(n, N_MSG_PROMPT, N_LOG_CONSOLE_PROMPT);
        return kSkip;
    }
    // A port prompt is taken without waiting for a line end, together with the text bytes present
    // after it. A shorter piece such as "Com" waits, and so does "Console>".
    if (r == kIncomplete) {
        if (startsWith(d, n, "Com1>"))
            return Deliver(n, N_MSG_PROMPT, N_LOG_COM1_PROMPT_LF);
        if (startsWith(d, n, "Com2>"))
            return Deliver(n, N_MSG_PROMPT, N_LOG_COM2_PROMPT_LF);
        return kWait;
    }
    return kSkip;
}

NOut::Outcome NOut::FrameDollar(int n)
{
    TakeMessage(n);
    int check = nTestXor::TestAscii(reinterpret_cast<const char*>(message_));
    // 1 is a wrong checksum and is counted; 3 means the text does not start with "$". A line with
    // no "*" gives 2 and goes on, since its class decides whether that is acceptable.
    if (check == 1 || check == 3) {
        checksumFailures_ += check == 1;
        return kSkip;
    }
    ClassifyOem3Ascii();
    if (code_ == N_LOG_UNKNOWN)
        return kSkip;
    // OEM3-style logs must carry a good checksum; NMEA, X-family and test-bed
    // logs may come without one.
    if (check == 2 && class_ == N_MSG_OEM3_ASCII) {
        code_ = 0;
        class_ = N_MSG_NONE;
        return kSkip;
    }
    raw_.SeekFromMark(n);
    return kDeliver;
}

// Works from the header: first enough bytes for the sync, then for the header, then for the length
// it states. Lengths over kMaxMessage are refused before any wait or copy, so a false header
// cannot hold up the scan or overrun message_.
NOut::Outcome NOut::FrameBinary(bool backward, int64_t limitEnd)
{
    const unsigned char* d = raw_.Data() + raw_.Mark();
    const int avail = raw_.Length() - raw_.Mark();
    const int64_t start = raw_.BaseOffset() + raw_.Mark();
    if (avail < 3)
        return kWait;
    if (d[1] != oemframe::kSync1)
        return kSkip;
    if (d[2] == oemframe::kOem3Sync2) {
        if (avail < oemframe::kOem3HeaderSize)
            return kWait;
        int32_t total = oemframe::Oem3Length(d);
        if (total <= 12 || total > kMaxMessage)
            return kSkip;
        // Going backward, a candidate that would run into the current message is refused. This
        // comes before the wait for bytes, which a backward search treats as a skip.
        if (backward && start + total > limitEnd)
            return kSkip;
        if (avail < total)
            return kWait;
        if (nTestXor::TestBinary(d, total) != 0) {
            ++checksumFailures_;
            return kSkip;
        }
        TakeMessage(total);
        ClassifyOem3Binary();
        raw_.SeekFromMark(total);
        return kDeliver;
    }
    if (d[2] == oemframe::kOem4Sync2) {
        if (avail < oemframe::kOem4MinHeaderSize)
            return kWait;
        if (oemframe::Oem4HeaderLength(d) != oemframe::kOem4MinHeaderSize)
            return kSkip;
        int total = oemframe::Oem4Length(d);
        if (total > kMaxMessage)
            return kSkip;
        if (backward && start + total > limitEnd)
            return kSkip;
        if (avail < total)
            return kWait;
        if (!CrcPasses(!backward, [&] {
                // The CRC is taken over the window itself, so a rejected binary candidate is never
                // copied.
                const bool valid = nTestCrc32::TestBinary(d, total) == 0;
                checksumFailures_ += !valid;
                return valid;
            }))
            return kSkip;
        TakeMessage(total);
        ClassifyOem4Binary();
        raw_.SeekFromMark(total);
        return kDeliver;
    }
    return kSkip;
}

void NOut::ClassifyOem3Ascii()
{
    // Name: after the "$" up to the first ",", or to the checksum or line end.
    const char* line = reinterpret_cast<const char*>(message_);
    std::string_view text(line + 1, static_cast<size_t>(messageLength_ - 1));
    size_t end = findFirstIn(text, kOem3NameEnd);
    std::string_view name = text.substr(0, end);
    std::string_view second;
    if (end != std::string_view::npos && text[end] == ',') {
        std::string_view rest = text.substr(end + 1);
        second = rest.substr(0, findFirstIn(rest, kOem3NameEnd));
    }
    int cls = N_MSG_OEM3_ASCII;
    code_ = nOem3AsciiCode(name, second, cls);
    class_ = cls;
}

// A name ending in "R" is a response, classed by its text; other names are looked up. For
// "#LOGR,COM1;OK*" and a CRC, the name is "LOGR", the second field is "OK", and the class is
// N_MSG_ACK.
void NOut::ClassifyOem4Ascii()
{
    const char* line = reinterpret_cast<const char*>(message_);
    std::string_view text(line + 1, static_cast<size_t>(messageLength_ - 1));
    std::string_view name = text.substr(0, findFirstIn(text, kOem4NameEnd));
    if (!name.empty() && name.back() == 'R') {
        code_ = N_LOG_ASCII_RESPONSE;
        // The response text is the second ";"-separated field before the "*".
        std::string_view body = text.substr(0, text.find('*'));
        std::string_view second;
        int field = 0;
        size_t pos = 0;
        while (pos <= body.size()) {
            size_t next = body.find(';', pos);
            std::string_view f = body.substr(pos, next == std::string_view::npos ? next : next - pos);
            // Empty fields are not counted, so two semicolons in a row act as one separator.
            if (!f.empty() && ++field == 2) {
                second = f;
                break;
            }
            if (next == std::string_view::npos)
                break;
            pos = next + 1;
        }
        class_ = (field == 2 && second == "OK") ? N_MSG_ACK : N_MSG_ERROR;
        return;
    }
    class_ = N_MSG_OEM4_ASCII;
    code_ = nOem4AsciiCode(name);
}

void NOut::ClassifyOem3Binary()
{
    class_ = N_MSG_OEM3_BINARY;
    code_ = N_LOG_UNKNOWN;
    int32_t id = nLeI32(message_ + 4);
    if (id == 1112822612) {  // "TSTB": the test-bed binary log
        class_ = N_MSG_TESTBED_BINARY;
        const unsigned char* body = message_ + 12;
        int n = messageLength_ - 12;
        // Test-bed logs share one id and are told apart by the text that opens the body; a body
        // with none of these names keeps N_LOG_UNKNOWN.
        if (startsWith(body, n, "TIME,"))
            code_ = 265;
        else if (startsWith(body, n, "TESTID,"))
            code_ = 266;
        else if (startsWith(body, n, "REPORT,"))
            code_ = 267;
        else if (startsWith(body, n, "MIRROR,"))
            code_ = 268;
        return;
    }
    code_ = nOem3BinaryCode(id);
}

void NOut::ClassifyOem4Binary()
{
    class_ = N_MSG_OEM4_BINARY;
    if (message_[6] & 0x80) {
        // The word at bytes 28 to 31 is the response result, with 1 for success. The minimum of 36
        // leaves four bytes after it for the CRC, so a shorter response counts as an error.
        bool ok = messageLength_ >= 36 && nLeU32(message_ + 28) == 1;
        class_ = ok ? N_MSG_ACK : N_MSG_ERROR;
    }
    code_ = nOem4BinaryCode(nLeU16(message_ + 4));
}

// Walks back in blocks of kBlock start positions and tries each possible start from the highest
// down, so the first that frames is the nearest. Waits count as skips, because the block already
// reaches far enough ahead.
int NOut::ReadPrevious(std::istream& file)
{
    file.clear();
    const int64_t entry = static_cast<int64_t>(file.tellg());
    file.seekg(0, std::ios_base::end);
    const int64_t fileSize = static_cast<int64_t>(file.tellg());
    if (entry < 0 || fileSize < 0) {
        file.clear();
        return 0;
    }
    // Only complete messages that end before the current one qualify.
    const int64_t current = entry - raw_.Length() + raw_.Mark();
    int64_t hi = std::clamp<int64_t>(current, 0, fileSize);
    std::vector<char> window;
    while (hi > 0) {
        // Starts are sought below hi, but bytes are read up to kBlock past it so that a message of
        // the greatest length is still whole. For hi 20000 in a long file, 11808 to 28192 is read,
        // and the next turn has hi 11808.
        const int64_t lo = std::max<int64_t>(0, hi - kBlock);
        const int64_t end = std::min<int64_t>(fileSize, hi + kBlock);
        window.resize(static_cast<size_t>(end - lo));
        file.clear();
        file.seekg(lo);
        file.read(window.data(), static_cast<std::streamsize>(window.size()));
        const int got = static_cast<int>(file.gcount());
        file.clear();
        raw_.Clear();
        // Clear zeroes the base offset, so it is set afterwards; CrcPasses and the limit test need
        // true stream offsets.
        raw_.SetBaseOffset(lo);
        raw_.Append(reinterpret_cast<const unsigned char*>(window.data()), got);
        for (int i = static_cast<int>(std::min<int64_t>(hi - lo, got)) - 1; i >= 0; --i) {
            unsigned char b = raw_.Data()[i];
            if (b != '$' && b != '#' && b != 0xAA)
                continue;
            raw_.SetMark(i);
            if (FrameCandidate(true, current) == kDeliver) {
                // Puts the stream back at the window's end, which the next ReadPrevious relies on
                // to work out the current offset and ReadNext to read on without a gap.
                file.seekg(lo + got);
                scanState_ = kDelivered;
                return 1;
            }
        }
        hi = lo;
    }
    // With nothing earlier, the window is emptied and the stream put at the start, so the next
    // ReadNext delivers the first message of the file.
    raw_.Clear();
    file.clear();
    file.seekg(0);
    scanState_ = kFresh;
    return 0;
}
