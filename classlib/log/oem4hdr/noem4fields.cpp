#include "classlib/log/oem4hdr/noem4fields.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "classlib/base/hextext.h"
#include "classlib/base/numparse.h"
#include "classlib/bufstr/nxstring.h"

namespace {

// Skips blanks and a sign; true when a decimal digit (or a point followed by
// one, for reals) starts the number there.
bool startsNumber(const char* p, bool real)
{
    while (*p == ' ' || *p == '\t')
        ++p;
    if (*p == '+' || *p == '-')
        ++p;
    if (*p >= '0' && *p <= '9')
        return true;
    return real && *p == '.' && p[1] >= '0' && p[1] <= '9';
}

}  // namespace

int32_t nLeadingLong(const char* text)
{
    if (!text || !startsNumber(text, false))
        return 0;
    const char* p = text;
    long v = 0;
    if (!boScanInt(p, v)) {  // digits beyond a long: the field saturates
        while (*p == ' ' || *p == '\t')
            ++p;
        return *p == '-' ? INT32_MIN : INT32_MAX;
    }
    return static_cast<int32_t>(std::clamp<long>(v, INT32_MIN, INT32_MAX));
}

double nLeadingDouble(const char* text)
{
    if (!text || !startsNumber(text, true))
        return 0.0;
    // A hexadecimal float ("0x1p3") is not a decimal number: the scan reads
    // its leading 0.
    const char* p = text;
    double v = 0.0;
    return boScanDouble(p, v) && std::isfinite(v) ? v : 0.0;
}

bool nLeadingUnsigned(const char* text, uint32_t max, uint32_t& value)
{
    const double v = nLeadingDouble(text);
    value = 0;
    if (!(v >= 0 && v <= max))
        return false;
    value = static_cast<uint32_t>(v);
    return true;
}

NOem4Fields::NOem4Fields(const unsigned char* text, int start, int length, const char* separators)
{
    // The splitting rules of NCString::NextField. A line is split for each
    // decoder, so one copy of it (cut at the separators) and one table of
    // fields, and a separator is found by a table, not a search.
    if (separators == nullptr)
        NC_THROW(NXString, NXString::kNullText);
    if (*separators == '\0')
        NC_THROW(NXString, NXString::kNoFieldSeparators);
    std::array<bool, 256> isSeparator{};
    for (const char* s = separators; *s != '\0'; ++s)
        isSeparator[static_cast<unsigned char>(*s)] = true;
    const char* chars = reinterpret_cast<const char*>(text);
    const int end = static_cast<int>(
        strnlen(chars, static_cast<size_t>(std::clamp(length, 0, kMaxText))));
    start_ = start < 0 || start > end ? end : start;
    const int n = end - start_;
    if (n == 0)
        return;
    text_.assign(chars + start_, static_cast<size_t>(n));
    // Every separator ends a field, and what follows the last is one more
    // (empty when the text ends with a separator).
    const auto separatorCount =
        std::count_if(text_.begin(), text_.end(), [&](char c) { return isSeparator[static_cast<unsigned char>(c)]; });
    fields_.reserve(static_cast<size_t>(separatorCount) + 1);
    int first = 0;
    for (int pos = 0; pos < n; ++pos) {
        if (isSeparator[static_cast<unsigned char>(text_[static_cast<size_t>(pos)])]) {
            text_[static_cast<size_t>(pos)] = '\0';
            fields_.push_back({first, start_ + pos + 1});
            first = pos + 1;
        }
    }
    fields_.push_back({first, start_ + n + 1});
}

NOem4Fields NOem4Fields::ToChecksum(const char* text, size_t start, const char* separators)
{
    start = std::min(start, strnlen(text, kMaxText));
    const size_t end = start + std::strcspn(text + start, "*\r\n");
    return NOem4Fields(reinterpret_cast<const unsigned char*>(text), static_cast<int>(start),
                       static_cast<int>(end), separators);
}

const char* NOem4Fields::Next()
{
    if (next_ == fields_.size())
        NC_THROW_MSG(NXSearchString, NXString::kNotEnoughFields, "not enough fields");
    return (*this)[static_cast<int>(next_++)];
}

uint32_t NOem4Fields::Hex()
{
    return HexToInt(Next());
}

NString NOem4Fields::Quoted()
{
    NCString field(Next());
    if (field.Length() < 2)
        return NString();
    field.RemoveEnds();
    return field;
}
