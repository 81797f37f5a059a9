/*
 * Turns decimal text into a double in two stages: canonicalNumber checks the whole text and
 * rebuilds it, then std::from_chars converts the result, which keeps the locale out of it.
 * Integers take the shorter way through boScanInt, which needs no match to the end of the text.
 */
#include "indep/convert/dblcnvt.h"

#include <charconv>
#include <cmath>
#include <string>

#include "classlib/base/numparse.h"
#include "indep/except/pointer.h"

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Rebuilds the number in a form from_chars reads, or returns false when the
// text is not a number from start to end.
bool canonicalNumber(const char* text, std::string& number) {
    const char* p = text;
    while (isBlank(*p))
        ++p;
    if (*p == '+' || *p == '-')
        number += *p++;
    std::string mantissa;
    while (isDigit(*p))
        mantissa += *p++;
    if (*p == '.') {
        mantissa += *p++;
        while (isDigit(*p))
            mantissa += *p++;
    }
    bool anyDigit = mantissa.find_first_of("0123456789") != std::string::npos;
    // Blanks, a lone sign or a lone point give "0" here, so they read as a valid zero.
    number += anyDigit ? mantissa : "0";
    if (*p == 'e' || *p == 'E') {
        std::string exponent = "e";
        ++p;
        if (*p == '+' || *p == '-')
            exponent += *p++;
        bool exponentDigit = false;
        while (isDigit(*p)) {
            exponent += *p++;
            exponentDigit = true;
        }
        // An exponent without digits is dropped, so "1e" reads as 1; so is one without a mantissa.
        if (exponentDigit && anyDigit)
            number += exponent;
    }
    while (isBlank(*p))
        ++p;
    return *p == '\0';
}

}  // namespace

bool boStringToDouble(const char* text, double* out) {
    VXCheckPtr(text);
    VXCheckPtr(out);
    std::string number;
    double value = 0;
    bool valid = canonicalNumber(text, number);
    if (valid) {
        const char* begin = number.c_str();
        // from_chars takes no leading '+', so the sign is skipped here and a '-' is applied to the
        // value afterwards.
        const char* digits = begin + (number[0] == '+' || number[0] == '-' ? 1 : 0);
        auto [end, ec] = std::from_chars(digits, begin + number.size(), value);
        valid = ec == std::errc() && end == begin + number.size();
        if (number[0] == '-')
            value = -value;
        double magnitude = std::fabs(value);
        // Zero passes; other magnitudes must lie from 1e-306 up to, but not including, 1e307.
        valid = valid && (magnitude == 0 || (magnitude >= 1e-306 && magnitude < 1e307));
    }
    if (!valid) {
        const char* p = text;
        while (isBlank(*p))
            ++p;
        *out = *p == '-' ? -HUGE_VAL : HUGE_VAL;
        return false;
    }
    *out = value;
    return true;
}

long lStrToLong(const char* text) {
    // Zero stands both for a text that reads 0 and for one without an integer, so callers cannot
    // tell them apart.
    long value = 0;
    const char* p = VXCheckPtr(text);
    return boScanInt(p, value) ? value : 0;
}
