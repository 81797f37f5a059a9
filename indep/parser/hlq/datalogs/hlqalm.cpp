/*
 * Decodes the block of 32 almanac records and hands out those within kHlqBounds. The constructor
 * decodes the whole table and takes the first good record, or throws when there is none; Next()
 * continues from the same cursor.
 */
#include "indep/parser/hlq/datalogs/hlqalm.h"

#include "indep/except/vxbase.h"
#include "indep/parser/hlq/parhlq.h"
#include "classlib/base/bytefield.h"

using bytefield::GetBE;

// Wider than the default bounds for af0, about ten times, and without the angle check, so angles
// outside -pi..pi pass.
const VAlmanacBounds kHlqBounds{.healthMax = 62, .af0Max = 0.009999905000000002, .checkWeek = true,
                                .checkAngles = false};

VGpsAlmanacFields vDecodeHlqRecord(const unsigned char* r) {
    VGpsAlmanacFields f;
    f.e = GetBE<float>(r + 0);
    f.toa = GetBE<int32_t>(r + 4);
    f.inclination = GetBE<float>(r + 8) * kPi;
    f.OmegaDot = GetBE<float>(r + 12) * kPi;
    // The record stores the square root of the axis: 5153.6 gives about 26,560,000 m.
    const double sqrtA = GetBE<double>(r + 18);
    f.A = sqrtA * sqrtA;
    f.Omega0 = GetBE<double>(r + 26) * kPi;
    f.omega = GetBE<double>(r + 34) * kPi;
    f.M0 = GetBE<double>(r + 42) * kPi;
    f.af0 = GetBE<float>(r + 50);
    f.af1 = GetBE<float>(r + 54);
    f.health = GetBE<int16_t>(r + 58);
    f.prnHealth = f.health;
    // The extension word carries the high byte of a full week.
    f.week = static_cast<int16_t>(GetBE<int16_t>(r + 60) | (GetBE<uint16_t>(r + 62) & 0xFF00));
    f.svConfiguration = GetBE<int16_t>(r + 68);
    return f;
}

VLogDataHLQ::VLogDataHLQ(int kind, int logType) : VLogData(kHlqFamily, kind, logType) {}

VLogDataHLQAlm::VLogDataHLQAlm(int kind, const char* record, int length)
    : VLogDataHLQAlmAbs(kind, kHlqLogAlmanac) {
    if (kind != kHlqKind)
        vThrowAssert(__FILE__, __LINE__);
    // The loop below reads 32 records without further checks, so the length must match exactly.
    if (length != kHlqBlockSize)
        throw VXLogData(kHlqLogAlmanac, kind, kHlqFamily);
    const auto* bytes = reinterpret_cast<const unsigned char*>(record);
    for (int k = 0; k < kHlqRecords; ++k) {
        table_[k] = vDecodeHlqRecord(bytes + k * kHlqRecordSize);
        // The position gives the PRN; without it the range check would reject every record.
        table_[k].PRN = k + 1;
    }
    if (!HandOut())
        throw VXLogData(kHlqLogAlmanac, kind, kHlqFamily);
}

// A record of zeros has A = 0 and is skipped here. When the table runs out, fields_ keeps the last
// record handed out.
bool VLogDataHLQAlm::HandOut() {
    while (cursor_ < kHlqRecords) {
        const VGpsAlmanacFields& f = table_[cursor_++];
        if (boAlmanacInRange(f, kHlqBounds)) {
            fields_ = f;
            return true;
        }
    }
    return false;
}

bool VLogDataHLQAlm::Next() {
    return HandOut();
}

std::unique_ptr<VLogData> vCreateHLQAlm(int kind, const char* record, int length) {
    return std::make_unique<VLogDataHLQAlm>(kind, record, length);
}
