/*
 * Reads numbers with from_chars, which ignores the locale. The pScan functions work on a bounded
 * range; the boScan functions wrap them for NUL-terminated text and move the caller's pointer; the
 * boParse functions build on those and also demand that only blanks follow. On failure the
 * caller's value stays unchanged at every level.
 */
#include "classlib/base/numparse.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "classlib/base/clocale.h"

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

const char* skipBlanks(const char* p, const char* last)
{
    while (p < last && isBlank(*p))
        ++p;
    return p;
}

// from_chars leaves the value alone when it is out of range; strtod on the
// same digits tells overflow (HUGE_VAL) from underflow (nearest value).
double outOfRange(const char* begin, const char* end)
{
    // strtod needs a NUL behind the digits, which the scanned range may not have.
    const std::string digits(begin, end);
    NCLocaleScope c;
    return std::strtod(digits.c_str(), nullptr);
}

}  // namespace

const char* pScanInt(const char* first, const char* last, long& value)
{
    const char* s = skipBlanks(first, last);
    // from_chars takes a leading '-' but no '+', so a plus has to be stepped over here.
    const char* digits = (s < last && (*s == '+' || *s == '-')) ? s + 1 : s;
    // The sign is read with the digits so that LONG_MIN fits.
    const char* from = s < last && *s == '-' ? s : digits;
    long parsed = 0;
    auto [end, ec] = std::from_chars(from, last, parsed);
    if (ec != std::errc() || end == digits)
        return nullptr;
    value = parsed;
    return end;
}

const char* pScanDouble(const char* first, const char* last, double& value, bool* rangeError)
{
    const char* s = skipBlanks(first, last);
    // The sign is put back at the end, so "-1e999" is read as 1e999, becomes HUGE_VAL and is then
    // negated.
    const bool negative = s < last && *s == '-';
    if (s < last && (*s == '+' || *s == '-'))
        ++s;
    double parsed = 0;
    auto [end, ec] = std::from_chars(s, last, parsed, std::chars_format::general);
    if (end == s || (ec != std::errc() && ec != std::errc::result_out_of_range))
        return nullptr;
    if (ec == std::errc::result_out_of_range)
        parsed = outOfRange(s, end);
    if (rangeError)
        *rangeError = ec == std::errc::result_out_of_range;
    value = negative ? -parsed : parsed;
    return end;
}

bool boScanInt(const char*& p, long& value)
{
    const char* end = pScanInt(p, p + std::strlen(p), value);
    if (end)
        p = end;
    return end != nullptr;
}

bool boScanDouble(const char*& p, double& value)
{
    const char* end = pScanDouble(p, p + std::strlen(p), value);
    if (end)
        p = end;
    return end != nullptr;
}

bool boParseLong(const char* text, int32_t* value)
{
    if (text == nullptr || value == nullptr)
        return false;
    const char* p = text;
    long v = 0;
    // The order matters: the scan must move p before the blanks behind the number are checked. "
    // 42 " passes and "42x" fails; the range test counts where long is wider than 32 bits.
    if (!boScanInt(p, v) || *skipBlanks(p, p + std::strlen(p)) != '\0' || v < INT32_MIN || v > INT32_MAX)
        return false;
    *value = static_cast<int32_t>(v);
    return true;
}

bool boParseDouble(const char* text, double* value)
{
    if (text == nullptr || value == nullptr)
        return false;
    const char* p = text;
    double v = 0;
    if (!boScanDouble(p, v) || *skipBlanks(p, p + std::strlen(p)) != '\0' || !std::isfinite(v))
        return false;
    *value = v;
    return true;
}
