/*
 * Formats printf-style arguments into a string, using the heap for the formatting buffer only when
 * 256 bytes are too few.
 */
#include "classlib/log/nformat.h"

#include <vector>

#include "classlib/base/clocale.h"

std::string nFormatV(const char* format, va_list args)
{
    if (!format)
        return {};
    char small[256];
    va_list copy;
    // Formatting uses up a va_list, so the first pass takes a copy and args stays usable for the
    // second.
    va_copy(copy, args);
    int n = iFormatC(small, sizeof small, format, copy);
    va_end(copy);
    if (n < 0)
        return {};
    // The NUL needs a place too: 255 characters fit, 256 do not.
    if (static_cast<size_t>(n) < sizeof small)
        return std::string(small, static_cast<size_t>(n));
    std::vector<char> big(static_cast<size_t>(n) + 1);
    iFormatC(big.data(), big.size(), format, args);
    return std::string(big.data(), static_cast<size_t>(n));
}

std::string nFormat(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string s = nFormatV(format, args);
    va_end(args);
    return s;
}
