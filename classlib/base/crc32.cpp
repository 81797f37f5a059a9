#include "classlib/base/crc32.h"

#include <array>
#include <cctype>
#include <cstring>

#include "classlib/base/hextext.h"

namespace {

constexpr std::array<uint32_t, 256> makeTable()
{
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
        t[i] = c;
    }
    return t;
}

constexpr std::array<uint32_t, 256> kTable = makeTable();

uint32_t update(uint32_t crc, const unsigned char* data, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        crc = kTable[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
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
