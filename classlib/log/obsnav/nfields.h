#pragma once
// Little-endian reals of binary logs and the field list of ASCII logs.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "classlib/log/ndata.h"
#include "classlib/log/nlebytes.h"
#include "classlib/log/oem4hdr/noem4fields.h"

inline float nLeF32(const unsigned char* p)
{
    uint32_t u = nLeU32(p);
    float f;
    std::memcpy(&f, &u, sizeof f);
    return f;
}

inline double nLeF64(const unsigned char* p)
{
    uint64_t u = static_cast<uint64_t>(nLeU32(p)) | static_cast<uint64_t>(nLeU32(p + 4)) << 32;
    double d;
    std::memcpy(&d, &u, sizeof d);
    return d;
}

// The fields of an ASCII log line from character index start, split at any
// of the separators; two adjacent separators give an empty field. The text
// ends at the first "*" (the checksum is not a field) or line end. Fields
// past the end read empty.
class nLogFields {
public:
    nLogFields(const char* text, size_t start, const char* separators);

    int Count() const { return static_cast<int>(fields_.size()); }
    // Field i counted from 0; "" past the end.
    const char* operator[](int i) const;
    bool Has(int i) const { return i >= 0 && i < Count(); }

private:
    std::vector<std::string> fields_;
};

// The leading decimal integer or real of a text, whatever the process locale
// (0 when the text does not begin with a number).
long nLeadingInt(const char* text);
double nLeadingReal(const char* text);
