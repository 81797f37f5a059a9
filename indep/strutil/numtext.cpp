#include "indep/strutil/numtext.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace {

const char* skipBlanks(const char* p) {
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\f' || *p == '\v')
        ++p;
    return p;
}

}  // namespace

bool boScanInt(const char*& p, long& value) {
    const char* s = skipBlanks(p);
    bool negative = false;
    if (*s == '+' || *s == '-')
        negative = *s++ == '-';
    long parsed = 0;
    auto [end, ec] = std::from_chars(s, s + std::strlen(s), parsed);
    if (ec != std::errc() || end == s)
        return false;
    value = negative ? -parsed : parsed;
    p = end;
    return true;
}

bool boScanDouble(const char*& p, double& value) {
    const char* s = skipBlanks(p);
    bool negative = false;
    if (*s == '+' || *s == '-')
        negative = *s++ == '-';
    double parsed = 0;
    auto [end, ec] = std::from_chars(s, s + std::strlen(s), parsed, std::chars_format::general);
    if (end == s || (ec != std::errc() && ec != std::errc::result_out_of_range))
        return false;
    if (ec == std::errc::result_out_of_range)
        parsed = HUGE_VAL;  // as strtod would give; callers that care test the range
    value = negative ? -parsed : parsed;
    p = end;
    return true;
}

std::string strFormatFixed(double value, int decimals, int width, bool zeroPad) {
    char buffer[400];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    std::string text = ec == std::errc() ? std::string(buffer, end) : std::string("inf");
    if (static_cast<int>(text.size()) < width) {
        std::size_t pad = static_cast<std::size_t>(width) - text.size();
        if (zeroPad && !text.empty() && text[0] == '-')
            text.insert(1, pad, '0');
        else
            text.insert(0, pad, zeroPad ? '0' : ' ');
    }
    return text;
}

bool boCopyBounded(char* out, std::size_t outSize, const std::string& text) {
    if (!out || outSize == 0)
        return false;
    std::size_t n = text.size() < outSize ? text.size() : outSize - 1;
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
    return n == text.size();
}
