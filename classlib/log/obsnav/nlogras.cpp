/*
 * Decodes a log of raw almanac subframes into a fixed table and computes UTC and ionosphere terms
 * from it on request. Decode reads binary or comma-separated text into the same variables,
 * resolves the times, then checks the count before it fills the table. The model getters look up
 * subframe 4 page 18 again on each call, so their results follow the latest decode. Without that
 * page the UTC getters throw, while GetIonoModel returns 0.
 */
#include "classlib/log/obsnav/nlogras.h"

#include <cmath>
#include <cstring>

#include "classlib/base/hextext.h"
#include "classlib/base/bytefield.h"
#include "classlib/log/oem4hdr/noem4fields.h"
#include "classlib/log/ntime.h"

void nRawAlmSubframe::Set(int subframe, int page, const unsigned char* bytes)
{
    subframeNumber = subframe;
    pageNumber = page;
    std::memcpy(data, bytes, sizeof data);
}

NXLogRAS::NXLogRAS(int code) : NCException("nlogras", -1, code) {}

int nLogRAS::Decode(nDataMsg& msg, const unsigned char* raw)
{
    msg.Clear();
    SetStatus(N_DECODED);
    const bool binary = raw[0] == 0xAA;
    const auto f =
        NOem4Fields::ToChecksum(binary ? "" : reinterpret_cast<const char*>(raw), 0, ",");
    int week, refWeek;
    double seconds, refSeconds;
    int32_t n;
    if (binary) {
        week = nLeI32(raw + 12);
        seconds = nLeF64(raw + 16);
        refWeek = nLeI32(raw + 24);
        refSeconds = nLeU32(raw + 28);
        word = nLeU32(raw + 32);
        n = nLeI32(raw + 36);
    } else {
        week = static_cast<int>(nLeadingLong(f[1]));
        seconds = nLeadingDouble(f[2]);
        refWeek = static_cast<int>(nLeadingLong(f[3]));
        refSeconds = nLeadingDouble(f[4]);
        if (!nLeadingUnsigned(f[5], UINT32_MAX, word))
            InvalidField(msg, 6, "word", "value of %s", f[5]);
        n = static_cast<int32_t>(nLeadingLong(f[6]));
    }

    try {
        SetTime(week, seconds);
    } catch (const nTimeSetExcept& e) {
        // A bad time is reported but does not stop the decode; the subframes are still stored.
        InvalidField(msg, 3, "time", "%s", e.Message().c_str());
    }
    // The reference week is a 10-bit week: resolved against the previous
    // reference, else against the log's own time.
    try {
        // Runs after SetTime because current is the fallback. If the call throws, referenceTime
        // keeps the value of the earlier log.
        referenceTime = nResolveWeek(refWeek, refSeconds, referenceTime, current);
    } catch (const nTimeSetExcept& e) {
        InvalidField(msg, 5, "time", "%s", e.Message().c_str());
    }

    // The count must fit the table and the message (or the line) itself.
    const bool inTable = n >= 0 && n <= kMaxSubframes;
    // Text records take three fields from index 7 on, so the last index needed is 6 + 3n: two
    // records fill fields 7..12. The binary form needs 40 + 32n bytes, 104 for two records.
    const bool fits = inTable && (binary ? 40 + 32LL * n <= nMessageLength(raw) : f.Has(6 + 3 * n));
    if (!fits) {
        InvalidField(msg, 7, "number of subframes", "value of %d", n);
        // Entries of an earlier log stay in the table; a zero count keeps the lookups from
        // reaching them.
        subframeCount = 0;
        return 1;
    }
    subframeCount = static_cast<uint32_t>(n);
    for (int i = 0; i < n; ++i) {
        if (binary) {
            const unsigned char* p = raw + 40 + 32 * i;
            subframes[i].Set(p[0], p[1], p + 2);
        } else {
            unsigned char bytes[30] = {};
            HexToBytes(f[9 + 3 * i], reinterpret_cast<char*>(bytes), 30);
            subframes[i].Set(static_cast<int>(nLeadingLong(f[7 + 3 * i])),
                             static_cast<int>(nLeadingLong(f[8 + 3 * i])), bytes);
        }
    }
    return 1;
}

void nLogRAS::CheckSubframeIndex(int index) const
{
    // Indexes are 1-based, so an empty log rejects every index. The test against kMaxSubframes
    // matters because subframeCount is a public member and could be set beyond the table.
    if (index < 1 || index > static_cast<int>(subframeCount) || index > kMaxSubframes)
        throw NXLogRAS(NXLogRAS::kBadIndex);
}

nRawAlmSubframe nLogRAS::GetSubframe(int index) const
{
    CheckSubframeIndex(index);
    return subframes[index - 1];
}

// The first match wins if the page occurs twice. The pointer leads into the table of this object,
// so a later Decode can change what it shows.
const unsigned char* nLogRAS::Page18() const
{
    for (uint32_t i = 0; i < subframeCount; ++i)
        if (subframes[i].subframeNumber == 4 && subframes[i].pageNumber == 18)
            return subframes[i].data;
    return nullptr;
}

namespace {
const unsigned char* need(const unsigned char* page)
{
    if (!page)
        throw NXLogRAS(NXLogRAS::kNoPage18);
    return page;
}
double s8(unsigned char b) { return static_cast<int8_t>(b); }
}  // namespace

nTime nLogRAS::GetUtcReferenceTime() const
{
    const unsigned char* p = need(Page18());
    // WNt holds the low 8 bits of the week: the week with those bits nearest
    // the log's reference week.
    const int full = referenceTime.GetGPSWeek();
    // The second modulo makes a negative C++ remainder positive. For full = 1025 and a byte of
    // 255, -770 becomes 254, then -2, which gives week 1023. The result lies in -128..127 weeks
    // around the reference.
    int delta = ((p[23] - full) % 256 + 256) % 256;
    if (delta >= 128)
        delta -= 256;
    nTime t;
    t.SetGPSTime(full + delta, p[22] * 4096.0);
    return t;
}

double nLogRAS::GetUtcA0() const
{
    const unsigned char* p = need(Page18());
    // The top byte is widened to unsigned first, since shifting a promoted int into the sign bit
    // would overflow. One unit is 2^-30.
    int32_t v = static_cast<int32_t>(static_cast<uint32_t>(p[18]) << 24 | p[19] << 16 |
                                     p[20] << 8 | p[21]);
    return std::ldexp(static_cast<double>(v), -30);
}

double nLogRAS::GetUtcA1() const
{
    const unsigned char* p = need(Page18());
    int32_t v = p[15] << 16 | p[16] << 8 | p[17];
    // Sign-extends the 24-bit value: bytes FF FF FF become -1, which scales to -2^-50.
    if (v & 0x800000)
        v -= 0x1000000;
    return std::ldexp(static_cast<double>(v), -50);
}

int nLogRAS::GetLeapSeconds() const
{
    return need(Page18())[24];
}

int nLogRAS::GetIonoModel(double alpha[4], double beta[4]) const
{
    const unsigned char* p = Page18();
    // On failure alpha and beta are left untouched, so the caller must test the result before
    // using them.
    if (GetStatus() == N_INVALID_FIELD || !p)
        return 0;
    const int alphaExp[4] = {-30, -27, -24, -24};
    const int betaExp[4] = {11, 14, 16, 16};
    for (int k = 0; k < 4; ++k) {
        alpha[k] = std::ldexp(s8(p[7 + k]), alphaExp[k]);
        // The coefficients are signed bytes with their own powers of two: p[11] = 2 gives beta[0]
        // = 2 * 2^11 = 4096.
        beta[k] = std::ldexp(s8(p[11 + k]), betaExp[k]);
    }
    return 1;
}
