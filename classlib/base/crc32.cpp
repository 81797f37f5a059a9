#include "classlib/base/crc32.h"

#include <cctype>
#include <cstring>

#include <libdeflate.h>

#include "classlib/base/hextext.h"

namespace {

// libdeflate's CRC-32 is the same reflected polynomial with the register
// inverted on the way in and out; it folds with carry-less multiplication
// where the processor has it (every log byte of a conversion passes here).
uint32_t update(uint32_t crc, const unsigned char* data, size_t count)
{
    return ~libdeflate_crc32(~crc, data, count);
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
