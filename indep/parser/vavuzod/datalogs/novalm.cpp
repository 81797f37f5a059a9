/*
 * Decodes one satellite's almanac from the text or the binary form of the log into the same set of
 * fields. The constructor checks the kind, then the checksum, decodes, and last checks the ranges;
 * it throws at the first step that fails, so a finished object holds accepted values. The checksum
 * helper is shared with the raw almanac log.
 */
#include "indep/parser/vavuzod/datalogs/novalm.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "indep/except/vxbase.h"
#include "indep/parser/parlogab/txtscan.h"
#include "indep/parser/vavuzod/novchk.h"
#include "indep/parser/vavuzod/parnov.h"
#include "classlib/base/bytefield.h"

using bytefield::GetLE;

namespace {
constexpr int kBinaryAlmanacSize = 120;
}

VLogDataVavUzod::VLogDataVavUzod(int kind, int logType) : VLogData(kVavUzodFamily, kind, logType) {}

void vCheckVavUzodChecksum(int logType, int kind, const char* record, int length) {
    // Every kind but text is checked as binary, so a caller has to rule out unknown kinds first,
    // as the constructor below does.
    const bool ok = kind == kVavUzodKindText ? vVavUzodTextChecksumOk(record, length)
                                             : vVavUzodBinaryChecksumOk(record, length);
    if (!ok)
        throw VXLogDataVavUzod(logType, kind, 1);
}

VLogDataVavUzodAlm::VLogDataVavUzodAlm(int kind, const char* record, int length)
    : VLogDataVavUzodAlmAbs(kind, kVavUzodLogAlmanac) {
    if (kind != kVavUzodKindText && kind != kVavUzodKindBinary)
        vThrowAssert(__FILE__, __LINE__);
    // Checking before decoding makes a damaged record surface as VXLogDataVavUzod, apart from the
    // plain VXLogData for fields that are malformed or out of range.
    vCheckVavUzodChecksum(kVavUzodLogAlmanac, kind, record, length);
    const bool decoded = kind == kVavUzodKindText ? DecodeText(record) : DecodeBinary(record, length);
    if (!decoded || !boAlmanacInRange(fields_, VAlmanacBounds{}))
        throw VXLogData(kVavUzodLogAlmanac, kind, kVavUzodFamily);
}

bool VLogDataVavUzodAlm::DecodeText(const char* record) {
    // No length is passed in, so the record must end with a NUL.
    VTextScanner s{std::string_view(record)};
    VGpsAlmanacFields& f = fields_;
    long prn = 0, week = 0, config = 0, prnHealth = 0, health = 0;
    // The chain stops at the first mismatch and may leave fields_ half filled; the constructor
    // throws on false, so nobody gets to see them.
    const bool ok = s.Literal("$ALMA,") && s.Long(prn) && s.Literal(",") && s.Double(f.e) && s.Literal(",") &&
                    s.Double(f.toa) && s.Literal(",") && s.Long(week) && s.Literal(",") && s.Double(f.OmegaDot) &&
                    s.Literal(",") && s.Double(f.Omega0) && s.Literal(",") && s.Double(f.omega) &&
                    s.Literal(",") && s.Double(f.M0) && s.Literal(",") && s.Double(f.af0) && s.Literal(",") &&
                    s.Double(f.af1) && s.Literal(",") && s.Double(f.N) && s.Literal(",") && s.Double(f.A) &&
                    s.Literal(",") && s.Double(f.inclination) && s.Literal(",") && s.Long(config) &&
                    s.Literal(",") && s.Long(prnHealth) && s.Literal(",") && s.Long(health) && s.Literal("*");
    if (!ok)
        return false;
    // Where long has 64 bits, the casts below would drop the upper half: 4294967297 would turn
    // into PRN 1.
    for (long v : {prn, week, config, prnHealth, health})
        if (v < INT32_MIN || v > INT32_MAX)
            return false;
    f.PRN = static_cast<int32_t>(prn);
    f.week = static_cast<int32_t>(week);
    f.svConfiguration = static_cast<int32_t>(config);
    f.prnHealth = static_cast<int32_t>(prnHealth);
    f.health = static_cast<int32_t>(health);
    return true;
}

bool VLogDataVavUzodAlm::DecodeBinary(const char* record, int length) {
    // The fixed offsets below rely on this exact size: the last field starts at 116 and ends at
    // 120.
    if (length != kBinaryAlmanacSize)
        return false;
    VGpsAlmanacFields& f = fields_;
    // Unsigned in the message; values beyond 31 bits fail the range check.
    auto field = [&](int at) { return static_cast<int32_t>(std::min<uint32_t>(GetLE<uint32_t>(record + at), INT32_MAX)); };
    f.PRN = field(12);
    f.e = GetLE<double>(record + 16);
    f.toa = GetLE<double>(record + 24);
    f.week = field(32);
    // The array follows the order of the doubles in the message, not that of the structure. They
    // lie at 36, 44 and so on up to 100, so the ninth ends at 108, where the next integer starts.
    double* elements[] = {&f.OmegaDot, &f.Omega0, &f.omega, &f.M0, &f.af0, &f.af1, &f.N, &f.A, &f.inclination};
    for (int k = 0; k < 9; ++k)
        *elements[k] = GetLE<double>(record + 36 + 8 * k);
    f.svConfiguration = field(108);
    f.prnHealth = field(112);
    f.health = field(116);
    return true;
}

std::unique_ptr<VLogData> vCreateVavUzodAlm(int kind, const char* record, int length) {
    return std::make_unique<VLogDataVavUzodAlm>(kind, record, length);
}
