/*
 * Checks and builds receiver log frames. CheckOem4Log judges in stages, from the fixed fields to
 * the claimed length to the CRC, and each stage reads only bytes known to be held; MakeOem4Log
 * writes the same layout. TextXorOk stands apart and serves text lines.
 */
#include "classlib/base/oemframe.h"

#include "classlib/base/crc32.h"
#include "platform/os/hexdigits.h"

namespace oemframe {

bool TextXorOk(const char* line, const char* star) {
    // Both check characters must be hex digits: anything else is a damaged
    // line, never a checksum that happens to match.
    const int high = os::HexValue(star[1]);
    // star[2] is read only after star[1] proved to be a digit, because a NUL there may be the last
    // byte of the line.
    const int low = high < 0 ? -1 : os::HexValue(star[2]);
    if (high < 0 || low < 0)
        return false;
    unsigned char sum = 0;
    for (const char* p = line + 1; p < star; ++p)
        sum ^= static_cast<unsigned char>(*p);
    return sum == ((high << 4) | low);
}

Oem4Verdict CheckOem4Log(const unsigned char* at, size_t held, size_t limit, size_t* length) {
    *length = 0;
    if (held < static_cast<size_t>(kOem4FieldsSize))
        return Oem4Verdict::kIncomplete;
    const size_t whole = static_cast<size_t>(Oem4Length(at));
    // Refused before waiting for more bytes, or an oversized length would keep the reader waiting
    // for a log it cannot take.
    if (Oem4HeaderLength(at) < kOem4FieldsSize || whole > limit)
        return Oem4Verdict::kRefused;
    if (held < whole)
        return Oem4Verdict::kIncomplete;
    // With a 28-byte header and a 100-byte body, whole is 132: the CRC covers bytes 0 to 127 and
    // is stored at 128.
    const size_t body = whole - kCrcSize;
    if (nTestCrc32::Compute(at, static_cast<int>(body)) != bytefield::GetLE<uint32_t>(at + body))
        return Oem4Verdict::kRefused;
    *length = whole;
    return Oem4Verdict::kWhole;
}

std::string MakeOem4Log(uint16_t id, std::string_view body) {
    std::string log(kOem4MinHeaderSize, '\0');
    log[0] = static_cast<char>(kSync0);
    log[1] = static_cast<char>(kSync1);
    log[2] = static_cast<char>(kOem4Sync2);
    log[3] = static_cast<char>(kOem4MinHeaderSize);
    bytefield::PutLE(log.data() + 4, id);
    bytefield::PutLE(log.data() + 8, static_cast<uint16_t>(body.size()));
    log.append(body);
    std::string crc(kCrcSize, '\0');
    bytefield::PutLE(crc.data(), nTestCrc32::Compute(reinterpret_cast<const unsigned char*>(log.data()),
                                                     static_cast<int>(log.size())));
    return log + crc;
}

}  // namespace oemframe
