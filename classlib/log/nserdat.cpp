/*
 * Keeps a window of stream bytes, either in its own growing buffer or as a view of memory held
 * elsewhere, and tests XOR checksums. The mark and the read index count from the window's start,
 * and baseOffset_ gives that start's place in the stream. Bytes are added through Append, or
 * through Tail followed by Grow; both drop what lies before the mark first, so pointers into the
 * window do not survive them.
 */
#include "classlib/log/nserdat.h"

#include "classlib/base/oemframe.h"

#include <algorithm>
#include <cstring>

#include "classlib/base/ncexception.h"

void nSerDat::Clear()
{
    view_ = nullptr;
    mark_ = 0;
    readIndex_ = 0;
    length_ = 0;
    baseOffset_ = 0;
}

void nSerDat::View(const unsigned char* data, int n)
{
    if (mark_ != length_ || n < 0)
        throw NCException("nserdat", __LINE__, -1);
    // The consumed bytes are added to the base, so stream offsets run on unbroken into the view.
    baseOffset_ += mark_;
    readIndex_ -= mark_;
    view_ = data;
    mark_ = 0;
    length_ = n;
}

void nSerDat::DropConsumed()
{
    if (view_) {
        const unsigned char* rest = view_ + mark_;
        baseOffset_ += mark_;
        readIndex_ -= mark_;
        length_ -= mark_;
        mark_ = 0;
        view_ = nullptr;
        const int n = length_;
        if (n > kSize)
            throw NCException("nserdat", __LINE__, -1);
        // Reserve copies length_ bytes of the old buffer when it grows; at zero it copies none, as
        // the bytes to keep are in the view.
        length_ = 0;
        Reserve(n);
        if (n > 0)
            std::memcpy(buffer_.get(), rest, static_cast<size_t>(n));
        length_ = n;
        return;
    }
    if (mark_ != 0) {
        baseOffset_ += mark_;
        readIndex_ -= mark_;
        std::memmove(buffer_.get(), buffer_.get() + mark_, static_cast<size_t>(length_ - mark_));
        length_ -= mark_;
        mark_ = 0;
    }
}

void nSerDat::Reserve(int need)
{
    if (need <= capacity_)
        return;
    const int size = std::min(kSize, std::max({need, 2 * capacity_, kFirstSize}));
    auto bigger = std::make_unique_for_overwrite<unsigned char[]>(static_cast<size_t>(size));
    if (length_ > 0)
        std::memcpy(bigger.get(), buffer_.get(), static_cast<size_t>(length_));
    buffer_ = std::move(bigger);
    capacity_ = size;
}

unsigned char* nSerDat::Tail(int want, int& room)
{
    DropConsumed();
    want = std::clamp(want, 0, Room());
    // Grows only when the free space is below both the request and kFirstSize; otherwise Tail
    // offers what is free, perhaps less than asked for.
    if (capacity_ - length_ < std::min(want, kFirstSize))
        Reserve(std::min(kSize, std::max(length_ + 1, 2 * capacity_)));
    room = std::min(want, capacity_ - length_);
    return buffer_.get() + length_;
}

void nSerDat::Grow(int n)
{
    // Only bytes written into the space Tail offered may be counted.
    if (n < 0 || n > capacity_ - length_)
        throw NCException("nserdat", __LINE__, -1);
    length_ += n;
}

int nSerDat::Append(const unsigned char* data, int n)
{
    DropConsumed();
    if (n < 0 || n > kSize - length_)
        return 1;
    if (n > 0) {
        Reserve(length_ + n);
        std::memcpy(buffer_.get() + length_, data, static_cast<size_t>(n));
    }
    length_ += n;
    return 0;
}

int nSerDat::Read(unsigned char* out, int n)
{
    if (n < 0 || n > length_ - readIndex_)
        return 1;
    if (out && n > 0)
        std::memcpy(out, Data() + readIndex_, static_cast<size_t>(n));
    readIndex_ += n;
    return 0;
}

void nSerDat::SeekFromMark(int k)
{
    int i = mark_ + k;
    // Clamped to the window, so a skip past the end stops at the last byte held.
    readIndex_ = i < 0 ? 0 : (i > length_ ? length_ : i);
}

const unsigned char* nSerDat::At(int i) const
{
    if (i < 0 || i >= length_)
        throw NCException("nserdat", 405, -1);
    return Data() + i;
}

void nSerDat::SetMark(int i)
{
    if (i < 0 || i >= length_)
        throw NCException("nserdat", 426, -1);
    // Byte i keeps its stream position: only the mark and read index move.
    mark_ = i;
    readIndex_ = i;
}

unsigned char nTestXor::Compute(const unsigned char* data, int count)
{
    return oemframe::Xor(data, count);
}

// Gives 0 for a good checksum, 1 for a wrong one, 2 when there is no "*" and 3 when the text does
// not start with "$".
int nTestXor::TestAscii(const char* text)
{
    if (!text || text[0] != '$')
        return 3;
    const char* star = std::strchr(text, '*');
    if (!star)
        return 2;
    return oemframe::TextXorOk(text, star) ? 0 : 1;
}

int nTestXor::TestBinary(const unsigned char* data, int count)
{
    if (!data || count < 1 || data[0] != oemframe::kSync0)
        return 4;
    // The count includes the checksum byte, which cancels the XOR of the others to zero.
    return Compute(data, count) == 0 ? 0 : 1;
}
