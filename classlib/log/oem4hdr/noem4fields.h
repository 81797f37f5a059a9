#pragma once
// Fields of an OEM4-style ASCII log: split on ",;*" with empty fields
// counted, read as their leading number the way the receiver's own tools do,
// whatever the process locale.

#include <cstdint>

#include "classlib/bufstr/ncstring.h"

// Value of the leading decimal integer of text (0 when there is none),
// clamped to the int32 range.
int32_t nLeadingLong(const char* text);
// Value of the leading decimal real number of text (0 when there is none).
double nLeadingDouble(const char* text);

class NOem4Fields {
public:
    // Longest ASCII message a framer delivers.
    static constexpr int kMaxText = 8192;

    // Walks the NUL-terminated text from character index start; with a
    // length, only its first length characters.
    NOem4Fields(const unsigned char* text, int start, int length = kMaxText);

    // The next field, valid until the next call; raises NXSearchString
    // "not enough fields" when none is left.
    const char* Next();
    int32_t Long() { return nLeadingLong(Next()); }
    double Double() { return nLeadingDouble(Next()); }
    uint32_t Hex();
    // A quoted text field without its first and last character.
    NString Quoted();

    int Position() const { return text_.Position(); }

private:
    NCString text_;
};
