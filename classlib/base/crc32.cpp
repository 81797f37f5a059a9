#include "classlib/base/crc32.h"

#include <array>
#include <cctype>
#include <cstring>

#include "classlib/base/hextext.h"

namespace {

// Eight tables: table k gives the CRC of a byte followed by k zero bytes, so
// eight bytes are folded in per step (every log byte of a conversion passes
// here, several times).
using Tables = std::array<std::array<uint32_t, 256>, 8>;

constexpr Tables makeTables()
{
    Tables t{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
        t[0][i] = c;
    }
    for (uint32_t i = 0; i < 256; ++i)
        for (size_t k = 1; k < 8; ++k)
            t[k][i] = (t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFF];
    return t;
}

constexpr Tables kTables = makeTables();

uint32_t update(uint32_t crc, const unsigned char* data, size_t count)
{
    const auto& t = kTables;
    for (; count >= 8; count -= 8, data += 8) {
        // Explicit little-endian assembly of the first four bytes.
        const uint32_t lo = crc ^ (uint32_t{data[0]} | uint32_t{data[1]} << 8 |
                                   uint32_t{data[2]} << 16 | uint32_t{data[3]} << 24);
        crc = t[7][lo & 0xFF] ^ t[6][(lo >> 8) & 0xFF] ^ t[5][(lo >> 16) & 0xFF] ^ t[4][lo >> 24] ^
              t[3][data[4]] ^ t[2][data[5]] ^ t[1][data[6]] ^ t[0][data[7]];
    }
    for (size_t i = 0; i < count; ++i)
        crc = t[0][(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return crc;
}

}  // namespace

uint32_t nTestCrc32::Compute(const unsigned char* data, int count)
{
    if (data == nullptr || count <= 0)
        return 0;
    return update(0, data, static_cast<size_t>(count));
}

int nTestCrc32::TestBinary(const unsigned char* log, int count)
{
    return Compute(log, count) == 0 ? 0 : 1;
}

int nTestCrc32::TestAscii(const char* log)
{
    if (log == nullptr || log[0] != '#')
        return kNoHash;
    const char* star = std::strrchr(log, '*');
    if (star == nullptr || star == log + 1)
        return kNoAsterisk;
    const char* field = star + 1;
    int digits = 0;
    while (digits < 9 && std::isxdigit(static_cast<unsigned char>(field[digits])))
        ++digits;
    const char* rest = field + digits;
    // What may follow is a line end, or its CR alone when a framer took the LF.
    if (digits != 8 || !(std::strcmp(rest, "") == 0 || std::strcmp(rest, "\n") == 0 ||
                         std::strcmp(rest, "\r") == 0 || std::strcmp(rest, "\r\n") == 0))
        return kBadCrcField;
    const uint32_t stored = HexToInt(field);
    const unsigned char le[4] = {
        static_cast<unsigned char>(stored), static_cast<unsigned char>(stored >> 8),
        static_cast<unsigned char>(stored >> 16), static_cast<unsigned char>(stored >> 24)};
    uint32_t crc = update(0, reinterpret_cast<const unsigned char*>(log + 1),
                          static_cast<size_t>(star - log - 1));
    crc = update(crc, le, sizeof le);
    return crc == 0 ? kValid : kMismatch;
}
