#include "classlib/log/posstat/nbodycursor.h"

#include <cstring>

#include "classlib/log/ndata.h"

uint64_t nBodyCursor::Take(int n)
{
    uint64_t v = 0;
    if (pos_ < 0 || pos_ + n > end_) {
        short_ = true;
    } else {
        for (int i = n - 1; i >= 0; --i)
            v = v << 8 | raw_[pos_ + i];
    }
    pos_ += n;
    return v;
}

float nBodyCursor::F32()
{
    const uint32_t u = static_cast<uint32_t>(Take(4));
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}

double nBodyCursor::F64()
{
    const uint64_t u = Take(8);
    double d;
    std::memcpy(&d, &u, 8);
    return d;
}

std::string nBodyCursor::Text(int width)
{
    std::string s;
    if (pos_ < 0 || pos_ + width > end_) {
        short_ = true;
    } else {
        const char* p = reinterpret_cast<const char*>(raw_ + pos_);
        s.assign(p, strnlen(p, static_cast<size_t>(width)));
    }
    pos_ += width;
    return s;
}

int nBinaryBodyEnd(const unsigned char* raw)
{
    // An OEM4-style CRC follows the body.
    return nMessageLength(raw) - (raw[2] == 0x12 ? 4 : 0);
}
