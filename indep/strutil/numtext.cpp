/*
 * Formats numbers through std::to_chars and makes bounded copies that end in a terminator even
 * when cut.
 */
#include "indep/strutil/numtext.h"

#include <charconv>
#include <cmath>
#include <cstring>

std::string strFormatFixed(double value, int decimals, int width, bool zeroPad) {
    char buffer[400];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    std::string text = ec == std::errc() ? std::string(buffer, end) : std::string("inf");
    if (static_cast<int>(text.size()) < width) {
        std::size_t pad = static_cast<std::size_t>(width) - text.size();
        // Zeros go in after the minus sign: -1.5 with one decimal and width 6 gives -001.5.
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
    // One byte is kept for the terminator: five characters fit a buffer of six, while six are cut
    // to five and give false.
    std::size_t n = text.size() < outSize ? text.size() : outSize - 1;
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
    return n == text.size();
}
