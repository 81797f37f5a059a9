#include "classlib/io/cmc/ncmcfile.h"

#include <algorithm>
#include <vector>

#include "classlib/base/bytefield.h"

namespace kestrova {

bool NCMCFile::IsHeader(const unsigned char* b) { return b[0] == 0x01 && 255 - b[2] == b[1]; }

void NCMCFile::Open(const NString& name)
{
    in_.open(name.Chars(), std::ios::in | std::ios::binary);
    if (!in_.is_open())
        throw NXCMCFile(NXCMCFile::kCannotOpen);
    pos_ = 0;
    scanStart_ = scanLength_ = 0;
    scanToEnd_ = false;
}

void NCMCFile::CheckOpen() const
{
    if (!in_.is_open())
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

void NCMCFile::Seek(int64_t offset) { SeekOrThrow(offset); }

int64_t NCMCFile::StreamSize()
{
    CheckOpen();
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
        for (int64_t i = 0; i + 4 <= n; ++i)
            if (IsHeader(buf + i) && buf[i + 3] > 0) {
                std::copy(buf + i, buf + i + 4, header_);
                headerPending_ = true;
                bodyRead_ = false;
                frameStart_ = base + i;
                skipped_ += base + i - start;
                SeekOrThrow(base + i + 4);
                return true;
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
    unsigned sum = 0;
    for (int i = 0; i < 4; ++i)
        sum += h[i];
    for (int i = 0; i < n; ++i)
        sum += frame[4 + i];
    return (sum & 0xFFFF) == nLeU16(frame + 4 + n);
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
    unsigned sum = 0;
    for (unsigned char b : header_)
        sum += b;
    for (int i = 0; i < n; ++i)
        sum += payload[i];
    damaged_ = (sum & 0xFFFF) != nLeU16(check);
    return !damaged_;
}

}  // namespace kestrova
