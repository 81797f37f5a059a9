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

class nBodyCursor {
public:
    // raw[start] is the first body byte; the message has `end` bytes.
    nBodyCursor(const unsigned char* raw, int start, int end, bool gapped = false)
        : raw_(raw), pos_(start), end_(end), gapped_(gapped)
    {
    }

    uint8_t U8() { return static_cast<uint8_t>(Take(1)); }
    uint16_t U16() { return static_cast<uint16_t>(Take(2)); }
    int16_t I16() { return static_cast<int16_t>(Take(2)); }
    uint32_t U32() { return static_cast<uint32_t>(Take(4)); }
    int32_t I32() { return static_cast<int32_t>(Take(4)); }
    int8_t I8() { return static_cast<int8_t>(Take(1)); }
    float F32();
    double F64();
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
    uint64_t Take(int n);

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
