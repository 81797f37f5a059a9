/*
 * Compares GUIDs and converts them to and from their braced registry text. GuidText and ParseGuid
 * mirror each other, so a parsed text prints again as the same GUID, in upper case.
 */
#include "platform/com/guid.h"

#include <cstdio>
#include <cstring>

#include "platform/os/hexdigits.h"

bool IsEqualGUID(const GUID& a, const GUID& b)
{
    return a.Data1 == b.Data1 && a.Data2 == b.Data2 && a.Data3 == b.Data3 &&
           std::memcmp(a.Data4, b.Data4, sizeof a.Data4) == 0;
}

namespace com {

std::string GuidText(const GUID& g)
{
    // 38 characters and the final 0.
    char text[39];
    std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                  static_cast<unsigned>(g.Data1), static_cast<unsigned>(g.Data2), static_cast<unsigned>(g.Data3),
                  g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
    return text;
}

std::optional<GUID> ParseGuid(std::string_view text)
{
    if (text.size() != 38 || text.front() != '{' || text.back() != '}')
        return std::nullopt;
    uint8_t bytes[16];
    size_t n = 0;
    for (size_t i = 1; i + 1 < text.size();) {
        // The dash positions. The digits before each dash come in whole pairs, so stepping by two
        // from 1 lands exactly on 9, 14, 19 and 24.
        if (i == 9 || i == 14 || i == 19 || i == 24) {
            if (text[i] != '-')
                return std::nullopt;
            ++i;
            continue;
        }
        const int byte = os::HexByte(text[i], text[i + 1]);
        if (byte < 0 || n == sizeof bytes)
            return std::nullopt;
        bytes[n++] = static_cast<uint8_t>(byte);
        i += 2;
    }
    if (n != sizeof bytes)
        return std::nullopt;
    GUID g{};
    // The text has the highest byte first, so the fields are built by shifting, whatever the
    // machine's byte order: 00 00 11 06 gives 0x00001106. Data4 is a plain byte array and is
    // copied as it stands.
    g.Data1 = (uint32_t{bytes[0]} << 24) | (uint32_t{bytes[1]} << 16) | (uint32_t{bytes[2]} << 8) | bytes[3];
    g.Data2 = static_cast<uint16_t>((bytes[4] << 8) | bytes[5]);
    g.Data3 = static_cast<uint16_t>((bytes[6] << 8) | bytes[7]);
    std::memcpy(g.Data4, bytes + 8, 8);
    return g;
}

}  // namespace com
