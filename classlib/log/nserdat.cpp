#include "classlib/log/nserdat.h"

#include <cstring>

#include "classlib/base/ncexception.h"

void nSerDat::Clear()
{
    mark_ = 0;
    readIndex_ = 0;
    length_ = 0;
    baseOffset_ = 0;
}

int nSerDat::Append(const unsigned char* data, int n)
{
    if (mark_ != 0) {
        baseOffset_ += mark_;
        readIndex_ -= mark_;
        std::memmove(buffer_, buffer_ + mark_, static_cast<size_t>(length_ - mark_));
        length_ -= mark_;
        mark_ = 0;
    }
    if (n < 0 || n > kSize - length_)
        return 1;
    if (n > 0)
        std::memcpy(buffer_ + length_, data, static_cast<size_t>(n));
    length_ += n;
    return 0;
}

int nSerDat::Read(unsigned char* out, int n)
{
    if (n < 0 || n > length_ - readIndex_)
        return 1;
    if (out && n > 0)
        std::memcpy(out, buffer_ + readIndex_, static_cast<size_t>(n));
    readIndex_ += n;
    return 0;
}

void nSerDat::SeekFromMark(int k)
{
    int i = mark_ + k;
    readIndex_ = i < 0 ? 0 : (i > length_ ? length_ : i);
}

const unsigned char* nSerDat::At(int i) const
{
    if (i < 0 || i >= length_)
        throw NCException("nserdat", 405, -1);
    return buffer_ + i;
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
    unsigned char x = 0;
    for (int i = 0; i < count; ++i)
        x ^= data[i];
    return x;
}

namespace {
int hexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}
}  // namespace

int nTestXor::TestAscii(const char* text)
{
    if (!text || text[0] != '$')
        return 3;
    const char* star = std::strchr(text, '*');
    if (!star)
        return 2;
    // Both checksum characters must be hexadecimal digits: anything else is a
    // damaged line, never a checksum that happens to match.
    int hi = hexDigit(star[1]);
    int lo = hi < 0 ? -1 : hexDigit(star[2]);
    if (hi < 0 || lo < 0)
        return 1;
    unsigned char sum = static_cast<unsigned char>(hi * 16 + lo);
    for (const char* p = text + 1; p < star; ++p)
        sum ^= static_cast<unsigned char>(*p);
    return sum == 0 ? 0 : 1;
}

int nTestXor::TestBinary(const unsigned char* data, int count)
{
    if (!data || count < 1 || data[0] != 0xAA)
        return 4;
    return Compute(data, count) == 0 ? 0 : 1;
}
