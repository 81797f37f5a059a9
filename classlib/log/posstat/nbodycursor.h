#pragma once
// Sequential reader of the little-endian fields of a binary log body. Reads
// never pass the end of the message: a field beyond it reads as 0 and marks
// the body short.
//
// Several logs exist in two layouts: the receivers' own, packed one, and one
// with 4-byte gaps before some doubles. Gap() skips only in the gapped layout;
// the message length tells which one a message uses.

#include <cstdint>
#include <string>

#include "classlib/base/bytefield.h"

class nBodyCursor {
public:
    // raw[start] is the first body byte; the message has `end` bytes.
    nBodyCursor(const unsigned char* raw, int start, int end, bool gapped = false)
        : raw_(raw), pos_(start), end_(end), gapped_(gapped)
    {
    }

    uint8_t U8()
    {
        const unsigned char* p = Take(1);
        return p ? p[0] : 0;
    }
    int8_t I8() { return static_cast<int8_t>(U8()); }
    uint16_t U16()
    {
        const unsigned char* p = Take(2);
        return p ? nLeU16(p) : 0;
    }
    int16_t I16() { return static_cast<int16_t>(U16()); }
    uint32_t U32()
    {
        const unsigned char* p = Take(4);
        return p ? nLeU32(p) : 0;
    }
    int32_t I32() { return static_cast<int32_t>(U32()); }
    float F32()
    {
        const unsigned char* p = Take(4);
        return p ? nLeF32(p) : 0.0f;
    }
    double F64()
    {
        const unsigned char* p = Take(8);
        return p ? nLeF64(p) : 0.0;
    }
    // A character field of `width` bytes, up to its first NUL.
    std::string Text(int width);
    void Skip(int n) { pos_ += n; }
    void Gap(int n)
    {
        if (gapped_)
            pos_ += n;
    }

    int Position() const { return pos_; }
    bool Short() const { return short_; }

private:
    // The next n bytes, or nullptr (and the body marked short) past the end.
    const unsigned char* Take(int n);

    const unsigned char* raw_;
    int pos_;
    int end_;
    bool gapped_;
    bool short_ = false;
};

// Where the body of a binary message ends, from its header: OEM3-style
// (AA 44 11) the total length at 8, OEM4-style (AA 44 12) 28 + the body
// length at 8 (the CRC follows).
int nBinaryBodyEnd(const unsigned char* raw);
