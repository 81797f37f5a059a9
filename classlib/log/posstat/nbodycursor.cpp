/*
 * Hands out the bytes of a message in sequence, refusing reads past its end.
 */
#include "classlib/log/posstat/nbodycursor.h"

#include <cstring>

#include "classlib/log/ndata.h"

const unsigned char* nBodyCursor::Take(int n)
{
    const unsigned char* p = nullptr;
    if (pos_ < 0 || pos_ + n > end_)
        short_ = true;
    else
        p = raw_ + pos_;
    // Advances even when the read failed, so that Position still follows the layout.
    pos_ += n;
    return p;
}

std::string nBodyCursor::Text(int width)
{
    const char* p = reinterpret_cast<const char*>(Take(width));
    // strnlen bounds a field that fills its width without a NUL.
    return p ? std::string(p, strnlen(p, static_cast<size_t>(width))) : std::string();
}

int nBinaryBodyEnd(const unsigned char* raw)
{
    // An OEM4-style CRC follows the body.
    return nMessageLength(raw) - (raw[2] == 0x12 ? 4 : 0);
}
