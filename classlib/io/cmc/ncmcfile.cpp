#include "classlib/io/cmc/ncmcfile.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "classlib/base/bytefield.h"

namespace kestrova {

namespace {

// The sum of a frame's header and payload bytes, as its checksum holds it
// (16 bits). Eight bytes at a time in four 16-bit lanes, which cannot
// overflow for a payload of at most 255 bytes: every frame a search tries
// is summed, so this is the readers' inner loop.
unsigned frameSum(const unsigned char* header, const unsigned char* payload, int n)
{
    constexpr uint64_t kEvenBytes = 0x00FF00FF00FF00FFull;
    uint64_t lanes = 0;
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t w;
        std::memcpy(&w, payload + i, sizeof w);
        lanes += (w & kEvenBytes) + ((w >> 8) & kEvenBytes);
    }
    unsigned sum = static_cast<unsigned>((lanes * 0x0001000100010001ull) >> 48);
    for (; i < n; ++i)
        sum += payload[i];
    for (int k = 0; k < 4; ++k)
        sum += header[k];
    return sum & 0xFFFF;
}

}  // namespace

bool NCMCFile::IsHeader(const unsigned char* b) { return b[0] == 0x01 && 255 - b[2] == b[1]; }

void NCMCFile::Open(const NCMCSource& source)
{
    bytes_ = source.bytes;
    if (!bytes_) {
        in_.open(source.name.Chars(), std::ios::in | std::ios::binary);
        if (!in_.is_open())
            throw NXCMCFile(NXCMCFile::kCannotOpen);
    }
    pos_ = 0;
    scanStart_ = scanLength_ = 0;
    scanToEnd_ = false;
}

void NCMCFile::CheckOpen() const
{
    if (!bytes_ && !in_.is_open())
        throw NXCMCFile(NXCMCFile::kCannotRead);
}

void NCMCFile::SeekOrThrow(int64_t offset)
{
    CheckOpen();
    if (offset < 0)
        throw NXCMCFile(NXCMCFile::kCannotSeek);
    pos_ = offset;
}

void NCMCFile::Rewind()
{
    SeekOrThrow(0);
    frameStart_ = -1;
    headerPending_ = bodyRead_ = false;
}

int64_t NCMCFile::Tell() const
{
    CheckOpen();
    return pos_;
}

void NCMCFile::Seek(int64_t offset)
{
    // The next forward search starts at the offset, not behind the frame
    // read last.
    SeekOrThrow(offset);
    frameStart_ = -1;
    headerPending_ = bodyRead_ = false;
}

int64_t NCMCFile::StreamSize()
{
    CheckOpen();
    if (bytes_)
        return static_cast<int64_t>(bytes_->size());
    in_.clear();
    in_.seekg(0, std::ios::end);
    if (in_.fail())
        throw NXCMCFile(NXCMCFile::kCannotSeek);
    return static_cast<int64_t>(in_.tellg());
}

int64_t NCMCFile::GetSize() { return StreamSize(); }

int64_t NCMCFile::ReadAt(unsigned char* dst, int64_t n)
{
    int64_t have = 0;
    const unsigned char* src = ScanBytes(pos_, n, have);
    const int64_t got = std::min(n, have);
    std::copy(src, src + got, dst);
    pos_ += got;
    return got;
}

bool NCMCFile::ReadHeader()
{
    unsigned char b[4];
    if (ReadAt(b, 4) < 4 || !IsHeader(b))
        return false;
    std::copy(b, b + 4, header_);
    frameStart_ = pos_ - 4;
    headerPending_ = true;
    bodyRead_ = false;
    return true;
}

const unsigned char* NCMCFile::ScanBytes(int64_t offset, int64_t need, int64_t& n)
{
    CheckOpen();
    if (bytes_) {
        const auto size = static_cast<int64_t>(bytes_->size());
        n = std::max<int64_t>(0, size - offset);
        return bytes_->data() + std::clamp<int64_t>(offset, 0, size);
    }
    // A window too close to the cache's end to hold what is needed is read
    // anew, unless the cache already holds the rest of the file; one before
    // the cache (a backward search) with the offset in its middle, so that
    // the blocks before it and the frames behind it are both at hand.
    if (offset < scanStart_ || (offset + need > scanStart_ + scanLength_ && !scanToEnd_)) {
        const int64_t start = offset < scanStart_ ? std::max<int64_t>(0, offset - kScanBlock / 2) : offset;
        // No more than the file holds from there: a small file, a small cache.
        const int64_t size = StreamSize();
        const int64_t want = std::clamp<int64_t>(size - start, 0, kScanBlock);
        if (static_cast<int64_t>(scan_.size()) < want)
            scan_.resize(static_cast<size_t>(want));
        in_.seekg(start);
        in_.read(reinterpret_cast<char*>(scan_.data()), want);
        if (in_.bad())
            throw NXCMCFile(NXCMCFile::kCannotRead);
        scanStart_ = start;
        scanLength_ = in_.gcount();
        scanToEnd_ = scanStart_ + scanLength_ >= size;
        in_.clear();
    }
    n = std::max<int64_t>(0, scanStart_ + scanLength_ - offset);
    return scan_.data() + std::clamp<int64_t>(offset - scanStart_, 0, scanLength_);
}

bool NCMCFile::ScanForward()
{
    constexpr int64_t kFrame = 4 + kMaxPayload + 2;
    // Candidates are tried byte by byte to the end of the file: damage of
    // any length loses only itself.
    const int64_t start = Tell();
    for (int64_t base = start;;) {
        int64_t n = 0;
        const unsigned char* buf = ScanBytes(base, kFrame, n);
        if (n < 4) {
            skipped_ += std::max<int64_t>(0, base + n - start);
            SeekOrThrow(base + std::max<int64_t>(0, n));
            return false;
        }
        // Only a 0x01 starts a frame: the candidates are found by memchr.
        const unsigned char* const last = buf + n - 3;
        for (const unsigned char* p = buf; p < last; ++p) {
            p = static_cast<const unsigned char*>(std::memchr(p, 0x01, static_cast<size_t>(last - p)));
            if (!p)
                break;
            if (IsHeader(p) && p[3] > 0) {
                const int64_t i = p - buf;
                std::copy(p, p + 4, header_);
                headerPending_ = true;
                bodyRead_ = false;
                frameStart_ = base + i;
                skipped_ += base + i - start;
                SeekOrThrow(base + i + 4);
                return true;
            }
        }
        base += n - 3;
    }
}

bool NCMCFile::IsWholeFrame(int64_t offset, const unsigned char* h)
{
    const int n = h[3];
    int64_t have = 0;
    const unsigned char* frame = ScanBytes(offset, 4 + n + 2, have);
    if (have < 4 + n + 2)
        return false;
    return frameSum(h, frame + 4, n) == nLeU16(frame + 4 + n);
}

bool NCMCFile::FindLastMessage()
{
    // Walks back block by block to the start of the file at most.
    int64_t p = Tell();
    const int64_t limit = p;
    while (p > 0) {
        const int64_t n = std::min<int64_t>(p, kBackwardBlock);
        const int64_t from = p - n;
        const int64_t have = std::min<int64_t>(limit - from, n + 3);
        int64_t got = 0;
        const unsigned char* block = ScanBytes(from, have, got);
        if (got < have)
            throw NXCMCFile(NXCMCFile::kCannotRead);
        unsigned char h[4];
        int64_t damaged = -1;
        for (int64_t i = have - 4; i >= 0; --i) {
            if (!IsHeader(block + i) || block[i + 3] == 0)
                continue;
            std::copy(block + i, block + i + 4, h);
            const bool whole = IsWholeFrame(from + i, h);
            // The check may have moved the cache.
            block = ScanBytes(from, have, got);
            if (whole) {
                SeekOrThrow(from + i);
                return true;
            }
            // An observation frame must fit before the search position.
            if (damaged < 0 && (h[1] != 23 || limit - (from + i) >= h[3]))
                damaged = from + i;
        }
        if (damaged >= 0) {
            SeekOrThrow(damaged);
            return true;
        }
        p = from;
    }
    SeekOrThrow(limit);
    return false;
}

bool NCMCFile::ReadMessage(int mode)
{
    switch (mode) {
    case 1:
        Rewind();
        [[fallthrough]];
    case 2:
        // Behind the current frame; one byte behind its start after a
        // failed checksum, or when a frame left unread is not whole, so
        // that a false or cut header hides no frame.
        if (frameStart_ >= 0 && (headerPending_ || bodyRead_)) {
            const bool whole = !damaged_ && (bodyRead_ || IsWholeFrame(frameStart_, header_));
            SeekOrThrow(whole ? frameStart_ + 4 + Length() + 2 : frameStart_ + 1);
        }
        damaged_ = false;
        return ScanForward();
    case 3:
        SeekOrThrow(StreamSize());
        headerPending_ = bodyRead_ = false;
        frameStart_ = -1;
        [[fallthrough]];
    case 4:
        if (frameStart_ >= 0 && (headerPending_ || bodyRead_))
            SeekOrThrow(frameStart_);
        if (!FindLastMessage())
            return false;
        return ReadHeader();
    default:
        throw NXCMCFile(NXCMCFile::kCannotSeek);
    }
}

bool NCMCFile::ReadBody(unsigned char* payload, int size)
{
    if (!headerPending_ || bodyRead_)
        throw NXCMCFile(NXCMCFile::kCannotRead);
    const int n = Length();
    bodyRead_ = true;
    headerPending_ = false;
    damaged_ = true;
    if (n == 0 || n > size)
        return false;
    unsigned char check[2];
    if (ReadAt(payload, n) < n || ReadAt(check, 2) < 2)
        return false;
    damaged_ = frameSum(header_, payload, n) != nLeU16(check);
    return !damaged_;
}

}  // namespace kestrova
