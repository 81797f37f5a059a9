/*
 * Finds frames by searching for "$BIN" and hands out their bodies once the checksum agrees. Open
 * comes first and succeeds once per object; FindMessage then makes a frame current, and ReadBody
 * may follow it once. A search records the frame's offset, id and length, and the next search
 * starts from these and from whether the body failed. A search that finds nothing clears the
 * current frame, so next and previous return false until a first or last search succeeds.
 */
#include "classlib/io/doltrak/ndoltrakfile.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "classlib/base/bytefield.h"

namespace kestrova {
namespace {

constexpr int kHeader = 8;   // "$BIN", id, length
constexpr int kTrailer = 4;  // checksum, two closing bytes
constexpr int64_t kChunk = 65536;

}  // namespace

void NDoltrakFile::Open(const NString& name)
{
    if (held_ || file_.is_open())
        throw NXDoltrakFile(NXDoltrakFile::kCannotOpen);
    held_ = NCHeldBytes(name);
    if (held_) {
        memory_.Attach(held_.get());
        in_.rdbuf(&memory_);
    } else {
        if (!file_.open(name.Chars(), std::ios::in | std::ios::binary))
            throw NXDoltrakFile(NXDoltrakFile::kCannotOpen);
        // in_ was built on a null buffer and so carries badbit; rdbuf() also clears that state,
        // which lets the seeks below work.
        in_.rdbuf(&file_);
    }
    in_.seekg(0, std::ios::end);
    size_ = static_cast<int64_t>(in_.tellg());
    in_.seekg(0);
}

bool NDoltrakFile::HeaderAt(int64_t offset)
{
    if (offset < 0 || offset + kHeader > size_)
        return false;
    unsigned char h[kHeader];
    // An earlier short read may have left failbit set, and seekg and read would then do nothing.
    in_.clear();
    in_.seekg(offset);
    in_.read(reinterpret_cast<char*>(h), kHeader);
    if (in_.gcount() < kHeader || std::memcmp(h, "$BIN", 4) != 0 || !IsAcceptedId(nLeU16(h + 4)))
        return false;
    // The frame at offset 100 with length 300 needs a file of at least 100 + 8 + 300 + 4 = 412
    // bytes. The members change only after this test, so a rejected candidate leaves them alone.
    const int length = nLeU16(h + 6);
    // A frame cut by the end of the file is not a frame.
    if (offset + kHeader + length + kTrailer > size_)
        return false;
    id_ = nLeU16(h + 4);
    length_ = length;
    frame_ = offset;
    damaged_ = false;
    headerRead_ = true;
    bodyRead_ = false;
    return true;
}

char* NDoltrakFile::ScanBuffer(int64_t size)
{
    if (static_cast<int64_t>(scan_.size()) < size)
        scan_.resize(static_cast<size_t>(size));
    return scan_.data();
}

bool NDoltrakFile::ScanForward(int64_t from)
{
    // Held bytes are searched in place.
    if (held_) {
        const unsigned char* const d = held_->data();
        for (int64_t i = from; from >= 0 && i + kHeader <= size_; ++i) {
            const void* dollar = std::memchr(d + i, '$', static_cast<size_t>(size_ - kHeader - i + 1));
            if (!dollar)
                break;
            i = static_cast<const unsigned char*>(dollar) - d;
            if (std::memcmp(d + i, "$BIN", 4) == 0 && HeaderAt(i)) {
                in_.seekg(frame_ + kHeader);
                return true;
            }
        }
        headerRead_ = bodyRead_ = false;
        frame_ = -1;
        return false;
    }
    // Every offset is a candidate, to the end of the file. The buffer is no
    // larger than what is left to read: a small file costs a small buffer.
    const int64_t chunk = std::clamp<int64_t>(size_ - from, 0, kChunk);
    char* const buf = ScanBuffer(chunk);
    for (int64_t base = from; base + kHeader <= size_;) {
        in_.clear();
        // HeaderAt moves the stream while candidates are tried, so every block seeks to its own
        // start.
        in_.seekg(base);
        in_.read(buf, chunk);
        const int64_t n = in_.gcount();
        if (n < 4)
            break;
        for (int64_t i = 0; i + 4 <= n; ++i)
            if (buf[static_cast<size_t>(i)] == '$' && std::memcmp(&buf[static_cast<size_t>(i)], "$BIN", 4) == 0 &&
                HeaderAt(base + i)) {
                in_.seekg(frame_ + kHeader);
                return true;
            }
        // Steps back 3 bytes so that a "$BIN" split between blocks is found: a block of 65536
        // tests starts 0 to 65532, and the next begins at 65533.
        base += n - 3;
    }
    headerRead_ = bodyRead_ = false;
    frame_ = -1;
    return false;
}

bool NDoltrakFile::ScanBackward(int64_t before)
{
    // Block by block towards the start of the file, nearest frame first.
    const int64_t chunk = std::clamp<int64_t>(before, 0, kChunk);
    char* const buf = ScanBuffer(chunk + 3);
    for (int64_t end = before; end > 0;) {
        const int64_t start = std::max<int64_t>(0, end - chunk);
        // Reads up to 3 bytes past the block, but not past `before`, so a "$BIN" that starts in
        // this block and ends in the one already searched is still seen.
        const int64_t n = std::min<int64_t>(before, end + 3) - start;
        in_.clear();
        in_.seekg(start);
        in_.read(buf, n);
        const int64_t got = in_.gcount();
        for (int64_t i = std::min(got, end - start) - 1; i >= 0; --i)
            if (i + 4 <= got && std::memcmp(&buf[static_cast<size_t>(i)], "$BIN", 4) == 0 &&
                HeaderAt(start + i)) {
                in_.seekg(frame_ + kHeader);
                return true;
            }
        end = start;
    }
    headerRead_ = bodyRead_ = false;
    frame_ = -1;
    return false;
}

bool NDoltrakFile::FindMessage(int mode)
{
    switch (mode) {
    case 1: return ScanForward(0);
    case 2:
        if (frame_ < 0)
            return false;
        // A damaged frame may be a false header: resynchronise right behind
        // its start.
        return ScanForward(damaged_ ? frame_ + 1 : frame_ + kHeader + length_ + kTrailer);
    case 3: return ScanBackward(size_);
    case 4:
        if (frame_ <= 0)
            return false;
        return ScanBackward(frame_);
    default: throw NXDoltrakFile(NXDoltrakFile::kBadCall);
    }
}

bool NDoltrakFile::ReadBody(unsigned char* body, int size)
{
    if (!headerRead_ || bodyRead_)
        throw NXDoltrakFile(NXDoltrakFile::kBadCall);
    headerRead_ = false;
    bodyRead_ = true;
    // Assumed damaged until the checksum agrees, so each early return below makes the next forward
    // search start one byte behind this frame's start.
    damaged_ = true;
    if (length_ > size)
        return false;
    unsigned char check[2];
    in_.clear();
    in_.seekg(frame_ + kHeader);
    in_.read(reinterpret_cast<char*>(body), length_);
    in_.read(reinterpret_cast<char*>(check), 2);
    if (!in_)
        return false;
    unsigned sum = 0;
    for (int i = 0; i < length_; ++i)
        sum += body[i];
    // Only the low 16 bits count: 300 bytes of 255 add up to 76500, stored as 10964. On a mismatch
    // the caller's buffer has already been overwritten.
    damaged_ = (sum & 0xFFFF) != nLeU16(check);
    return !damaged_;
}

}  // namespace kestrova
