#include "classlib/log/oem4hdr/noem4fields.h"

#include <algorithm>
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
    // The splitting rules of NCString::NextField, on the text in place: a
    // line is split for each decoder, so no copies of it or its fields.
    if (separators == nullptr)
        NC_THROW(NXString, NXString::kNullText);
    if (*separators == '\0')
        NC_THROW(NXString, NXString::kNoFieldSeparators);
    const char* chars = reinterpret_cast<const char*>(text);
    const int end = static_cast<int>(
        strnlen(chars, static_cast<size_t>(std::clamp(length, 0, kMaxText))));
    start_ = start < 0 || start > end ? end : start;
    const char* range = chars + start_;
    const int n = end - start_;
    const auto isSeparator = [separators](char c) { return c != '\0' && std::strchr(separators, c) != nullptr; };
    int pos = 0;
    while (pos < n) {
        const int first = pos;
        while (pos < n && !isSeparator(range[pos]))
            ++pos;
        fields_.emplace_back(range + first, static_cast<size_t>(pos - first));
        ++pos;  // past the separator, or one past the end
        ends_.push_back(start_ + pos);
    }
    // A text that ends with a separator has one last, empty field.
    if (n > 0 && pos == n && isSeparator(range[n - 1])) {
        fields_.emplace_back();
        ends_.push_back(start_ + n + 1);
    }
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
    return fields_[next_++].c_str();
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
