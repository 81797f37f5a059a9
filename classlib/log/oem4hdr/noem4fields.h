#pragma once
// Fields of an ASCII log: split on ",;*" (OEM4-style) or the separators
// given, with empty fields counted, read as their leading number the way the
// receiver's own tools do, whatever the process locale.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "classlib/bufstr/ncstring.h"

// Value of the leading decimal integer of text (0 when there is none),
// clamped to the int32 range.
int32_t nLeadingLong(const char* text);
// Value of the leading decimal real number of text (0 when there is none).
double nLeadingDouble(const char* text);
// The leading number of text as an unsigned word of at most max. Such words
// may pass the int32 range, so they are read as reals (exact below 2^53).
// False, with value 0, when the number is negative or above max.
bool nLeadingUnsigned(const char* text, uint32_t max, uint32_t& value);

class NOem4Fields {
public:
    // Longest ASCII message a framer delivers.
    static constexpr int kMaxText = 8192;

    // The fields of the NUL-terminated text from character index start to its
    // end (with a length, its first length characters), split at any of the
    // separators; two adjacent separators give an empty field.
    NOem4Fields(const unsigned char* text, int start, int length = kMaxText,
                const char* separators = ",;*");
    // The fields of a log line up to its checksum: they end at the first "*"
    // or line end from start.
    static NOem4Fields ToChecksum(const char* text, size_t start, const char* separators);

    // Read in turn. The next field; raises NXSearchString "not enough fields"
    // when none is left.
    const char* Next();
    int32_t Long() { return nLeadingLong(Next()); }
    double Double() { return nLeadingDouble(Next()); }
    uint32_t Hex();
    // A quoted text field without its first and last character.
    NString Quoted();
    // Character index just past the separator after the last field read.
    int Position() const { return next_ == 0 ? start_ : End(static_cast<int>(next_) - 1); }
    // Character index just past the separator after field i (which exists).
    int End(int i) const { return fields_[static_cast<size_t>(i)].end; }

    // Read by number. Field i counted from 0; "" past the end.
    int Count() const { return static_cast<int>(fields_.size()); }
    const char* operator[](int i) const
    {
        return Has(i) ? text_.c_str() + fields_[static_cast<size_t>(i)].begin : "";
    }
    bool Has(int i) const { return i >= 0 && i < Count(); }

private:
    struct Field {
        int begin;  // in text_
        int end;    // character index in the text split
    };

    // The range split, each separator replaced by a NUL: every field reads
    // in place, with no string of its own.
    std::string text_;
    std::vector<Field> fields_;
    int start_ = 0;
    size_t next_ = 0;
};
