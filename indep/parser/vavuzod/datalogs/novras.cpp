/*
 * Parses a log of raw almanac subframes, text or binary, into one intermediate form and decodes
 * each almanac page into the slot of its satellite. The constructor parses, settles the week,
 * fills the slots and then calls HandOut once, so Fields() already holds the first satellite when
 * it returns. Each successful Next() overwrites those fields with the next satellite's. The cursor
 * only moves forward, so the slots can be walked once per object.
 */
#include "indep/parser/vavuzod/datalogs/novras.h"

#include <cstdint>
#include <string_view>
#include <vector>

#include "classlib/base/gpsweek.h"
#include "indep/convert/gpstemps.h"
#include "indep/except/vxbase.h"
#include "indep/parser/parlogab/txtscan.h"
#include "indep/parser/vavuzod/datalogs/rasubfr.h"
#include "indep/parser/vavuzod/parnov.h"
#include "classlib/base/bytefield.h"
#include "platform/os/hexdigits.h"

using bytefield::GetLE;

namespace {

struct Subframe {
    int subframe = 0;
    int page = 0;
    uint8_t data[kSubframeDataSize] = {};
};

// Both parsers fill this, so the decoding after them does not depend on the form of the log.
// logWeek serves only to place a 10-bit referenceWeek in its era.
struct RawAlmanac {
    uint32_t logWeek = 0;
    int32_t referenceWeek = 0;
    uint32_t referenceTime = 0;
    std::vector<Subframe> subframes;
};

bool boFitsInt32(unsigned long v) {
    return v <= static_cast<unsigned long>(INT32_MAX);
}

bool boParseText(const char* record, RawAlmanac& raw) {
    VTextScanner s{std::string_view(record)};
    // seconds and unused are read just to step over their places in the line.
    unsigned long week, seconds, refWeek, refTime, unused, count;
    if (!(s.Literal("$RASA,") && s.Unsigned(week) && s.Literal(",") && s.Unsigned(seconds) && s.Literal(",") &&
          s.Unsigned(refWeek) && s.Literal(",") && s.Unsigned(refTime) && s.Literal(",") && s.Unsigned(unused) &&
          s.Literal(",") && s.Unsigned(count) && s.Literal(",")))
        return false;
    // These limits come before the casts below, which would otherwise cut large values down to
    // plausible ones, and before the count drives the loop.
    if (count > static_cast<unsigned long>(VLogDataVavUzodRas::kMaxSubframes) || !boFitsInt32(week) ||
        !boFitsInt32(refWeek) || refTime > UINT32_MAX)
        return false;
    raw.logWeek = static_cast<uint32_t>(week);
    raw.referenceWeek = static_cast<int32_t>(refWeek);
    raw.referenceTime = static_cast<uint32_t>(refTime);
    for (unsigned long k = 0; k < count; ++k) {
        unsigned long subframe, page;
        std::string_view hex;
        if (!(s.Unsigned(subframe) && s.Literal(",") && s.Unsigned(page) && s.Literal(",") &&
              s.Chars(hex, 2 * kSubframeDataSize)))
            return false;
        std::string_view tail;
        // A comma must follow each subframe but the last, which needs the star and two more
        // characters. With a count of 2, k = 0 wants the comma and k = 1 the star. The two
        // characters are not compared here, since the constructor has already tested the checksum.
        if (!(k + 1 < count ? s.Literal(",") : s.Literal("*") && s.Chars(tail, 2)))
            return false;
        Subframe sf;
        // Only the low byte is kept, the width these numbers have in the binary form, so a page
        // written as 257 counts as page 1.
        sf.subframe = static_cast<int>(subframe & 0xFF);
        sf.page = static_cast<int>(page & 0xFF);
        for (int b = 0; b < kSubframeDataSize; ++b) {
            const int byte = os::HexByte(hex[2 * b], hex[2 * b + 1]);
            if (byte < 0)
                return false;
            sf.data[b] = static_cast<uint8_t>(byte);
        }
        raw.subframes.push_back(sf);
    }
    return true;
}

bool boParseBinary(const char* record, int length, RawAlmanac& raw) {
    // The fields read below and the count lie in the first 40 bytes.
    if (length < 40)
        return false;
    raw.logWeek = GetLE<uint32_t>(record + 12);
    raw.referenceWeek = GetLE<int32_t>(record + 24);
    raw.referenceTime = GetLE<uint32_t>(record + 28);
    // The check below divides the length rather than multiplying the count, which could wrap
    // around for a huge count. A message of 104 bytes allows (104 - 40) / 32 = 2 subframes.
    const uint32_t count = GetLE<uint32_t>(record + 36);
    // The count must agree with the bytes the message holds.
    if (count > static_cast<uint32_t>((length - 40) / 32))
        return false;
    for (uint32_t k = 0; k < count; ++k) {
        const auto* at = reinterpret_cast<const uint8_t*>(record + 40 + 32 * k);
        Subframe sf;
        sf.subframe = at[0];
        sf.page = at[1];
        // Two number bytes and 30 data bytes make up the 32-byte step; the 30 must match
        // kSubframeDataSize.
        std::copy(at + 2, at + 32, sf.data);
        raw.subframes.push_back(sf);
    }
    return true;
}

}  // namespace

VLogDataVavUzodRas::VLogDataVavUzodRas(int kind, const char* record, int length)
    : VLogDataVavUzodAlmAbs(kind, kVavUzodLogRawAlmanac) {
    if (kind != kVavUzodKindText && kind != kVavUzodKindBinary)
        vThrowAssert(__FILE__, __LINE__);
    vCheckVavUzodChecksum(kVavUzodLogRawAlmanac, kind, record, length);
    RawAlmanac raw;
    const bool parsed = kind == kVavUzodKindText ? boParseText(record, raw) : boParseBinary(record, length, raw);
    if (!parsed)
        throw VXLogData(kVavUzodLogRawAlmanac, kind, kVavUzodFamily);

    // A 10-bit almanac week is taken in the era of the log's own full week.
    const int32_t week = raw.referenceWeek >= 0 && raw.referenceWeek < 1024 &&
                                 raw.logWeek >= 1024 && raw.logWeek <= 65535
                             ? gpsweek::Nearest(raw.referenceWeek, static_cast<int>(raw.logWeek))
                             : raw.referenceWeek;
    for (const Subframe& sf : raw.subframes) {
        const int prn = iAlmanacPagePrn(sf.subframe, sf.page, sf.data);
        // A page without an almanac is no error and is passed over.
        if (prn == 0)
            continue;
        const VAlmanacPage page = vDecodeAlmanacPage(sf.data);
        Entry& entry = entries_[prn - 1];
        entry.present = true;
        VGpsAlmanacFields& f = entry.fields;
        // Pages are taken in the order received, so a later page for the same PRN replaces the
        // earlier one completely.
        f = VGpsAlmanacFields{};
        f.PRN = prn;
        f.e = page.e;
        f.toa = raw.referenceTime;
        f.week = week;
        f.OmegaDot = page.OmegaDot;
        f.Omega0 = dWrapPi(page.Omega0);
        f.omega = dWrapPi(page.omega);
        f.M0 = dWrapPi(page.M0);
        f.af0 = page.af0;
        f.af1 = page.af1;
        f.A = page.sqrtA * page.sqrtA;
        f.inclination = page.inclination;
        // The page decoder returns neither health nor configuration: health keeps its default and
        // the configuration is set to a fixed 1.
        f.svConfiguration = 1;
    }
    // This must come after the loop that fills the slots. A log without a single satellite in
    // range fails as a whole, which includes one with a count of 0.
    if (!HandOut())
        throw VXLogData(kVavUzodLogRawAlmanac, kVavUzodKindBinary, kVavUzodFamily);
}

bool VLogDataVavUzodRas::HandOut() {
    static const VAlmanacBounds kRawBounds{.healthMax = 63, .af0Max = 0.009999905000000002,
                                           .checkWeek = true, .checkAngles = false};
    while (cursor_ < static_cast<int>(entries_.size())) {
        // The cursor moves on before the entry is tested, so an entry out of range is skipped for
        // good. With PRNs 3 and 7 in range, the first call leaves the cursor at 3, the second at
        // 7, and the third runs to 32 and returns false.
        const Entry& entry = entries_[cursor_++];
        if (entry.present && boAlmanacInRange(entry.fields, kRawBounds)) {
            fields_ = entry.fields;
            return true;
        }
    }
    // fields_ still holds the last satellite handed out, so callers must go by the result.
    return false;
}

bool VLogDataVavUzodRas::Next() {
    return HandOut();
}

std::unique_ptr<VLogData> vCreateVavUzodRas(int kind, const char* record, int length) {
    return std::make_unique<VLogDataVavUzodRas>(kind, record, length);
}
