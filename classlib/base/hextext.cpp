/*
 * Converts between raw bytes and hexadecimal text, and reverses byte order, all in buffers the
 * caller supplies; nothing is allocated and no state is kept between calls.
 */
#include "classlib/base/hextext.h"

#include <algorithm>

#include "platform/os/hexdigits.h"

void ReverseBytes(void* data, int count)
{
    if (data == nullptr || count < 2)
        return;
    auto* p = static_cast<unsigned char*>(data);
    std::reverse(p, p + count);
}

uint32_t HexToInt(const char* text)
{
    uint32_t value = 0;
    if (text == nullptr)
        return 0;
    for (int i = 0; i < 8; ++i) {
        int d = os::HexValue(text[i]);
        if (d < 0)
            break;
        // Each digit moves the earlier ones up four bits: "1F" gives 1, then (1 << 4) | 15 = 31.
        value = (value << 4) | static_cast<uint32_t>(d);
    }
    return value;
}

void HexToBytes(const char* text, char* bytes, int count)
{
    if (text == nullptr || bytes == nullptr)
        return;
    for (int i = 0; i < count; ++i) {
        if (text[0] == '\0')
            return;
        int hi = os::HexValue(text[0]);
        // Text that runs out leaves the rest of the buffer as it was: "4A7" with a count of 3
        // writes 0x4A and does not touch bytes[1] or bytes[2].
        if (hi >= 0 && text[1] == '\0')
            return;  // a lone digit at the end is ignored
        int lo = os::HexValue(text[1]);
        if (hi < 0 || lo < 0) {
            std::fill(bytes + i, bytes + count, '\0');
            return;
        }
        bytes[i] = static_cast<char>((hi << 4) | lo);
        text += 2;
    }
}

void BytesToHex(const unsigned char* bytes, char* text, int count)
{
    if (bytes == nullptr || text == nullptr)
        return;
    for (int i = 0; i < count; ++i) {
        *text++ = os::HexDigit(bytes[i] >> 4, os::HexCase::Lower);
        *text++ = os::HexDigit(bytes[i], os::HexCase::Lower);
    }
    *text = '\0';
}
