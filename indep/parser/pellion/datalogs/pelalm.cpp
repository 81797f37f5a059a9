/*
 * Decodes a framed Pellion almanac message into VGpsAlmanacFields. The constructor does the work:
 * it checks kind and length, reads the fields at fixed offsets behind the four frame bytes, and
 * checks the ranges last, so a finished log has passed them. A failed length or range check throws
 * VXLogData, which makes the driver skip the record.
 */
#include "indep/parser/pellion/datalogs/pelalm.h"

#include "indep/except/vxbase.h"
#include "indep/parser/pellion/parpel.h"
#include "classlib/base/bytefield.h"

using bytefield::GetLE;

VLogDataPellion::VLogDataPellion(int kind, int logType) : VLogData(kPellionFamily, kind, logType) {}

VLogDataPellionAlm::VLogDataPellionAlm(int kind, const char* record, int length)
    : VLogDataPellionAlmAbs(kind, kPellionLogAlmanac) {
    if (kind != kPellionKind)
        vThrowAssert(__FILE__, __LINE__);
    // The last read takes bytes 81 and 82, so exactly 83 bytes cover the offsets below.
    if (length != kMessageSize)
        throw VXLogData(kPellionLogAlmanac, kind, kPellionFamily);
    VGpsAlmanacFields& f = fields_;
    // A byte of 65 gives PRN 1.
    f.PRN = static_cast<unsigned char>(record[4]) - 64;
    f.toa = GetLE<uint32_t>(record + 5);
    f.af0 = GetLE<double>(record + 9);
    f.af1 = GetLE<double>(record + 17);
    f.M0 = GetLE<double>(record + 25);
    f.omega = GetLE<double>(record + 33);
    f.Omega0 = GetLE<double>(record + 41);
    const double sqrtA = GetLE<double>(record + 49);
    f.A = sqrtA * sqrtA;
    f.OmegaDot = GetLE<double>(record + 57);
    f.inclination = GetLE<double>(record + 65) + kInclinationOffset;
    f.e = GetLE<double>(record + 73);
    f.week = GetLE<int16_t>(record + 81);
    // The message has no health; the week and af0 are not checked.
    static const VAlmanacBounds kBounds{.healthMax = -1, .af0Max = 0, .checkWeek = false, .checkAngles = true};
    if (!boAlmanacInRange(f, kBounds))
        throw VXLogData(kPellionLogAlmanac, kind, kPellionFamily);
}

std::unique_ptr<VLogData> vCreatePellionAlm(int kind, const char* record, int length) {
    return std::make_unique<VLogDataPellionAlm>(kind, record, length);
}
