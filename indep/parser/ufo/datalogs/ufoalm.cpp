/*
 * Turns one framed 78-byte record into almanac fields or throws from the constructor, so an object
 * that exists holds fields that passed the range check.
 */
#include "indep/parser/ufo/datalogs/ufoalm.h"

#include "indep/except/vxbase.h"
#include "indep/parser/hlq/datalogs/hlqalm.h"
#include "indep/parser/ufo/parufo.h"

VLogDataUFO::VLogDataUFO(int kind, int logType) : VLogData(kUfoFamily, kind, logType) {}

VLogDataUFOAlm::VLogDataUFOAlm(int kind, const char* record, int length)
    : VLogDataUFOAlmAbs(kind, kUfoLogAlmanac) {
    if (kind != kUfoKind)
        vThrowAssert(__FILE__, __LINE__);
    if (length != kUfoRecordSize)
        throw VXLogData(kUfoLogAlmanac, kind, kUfoFamily);
    const auto* bytes = reinterpret_cast<const unsigned char*>(record);
    fields_ = vDecodeHlqRecord(bytes + 4);
    // Byte 74 holds the PRN less one, so a stored 0 gives PRN 1. This has to follow the decode,
    // which assigns the whole of fields_.
    fields_.PRN = static_cast<signed char>(bytes[74]) + 1;
    if (!boAlmanacInRange(fields_, kHlqBounds))
        throw VXLogData(kUfoLogAlmanac, kind, kUfoFamily);
}

std::unique_ptr<VLogData> vCreateUFOAlm(int kind, const char* record, int length) {
    return std::make_unique<VLogDataUFOAlm>(kind, record, length);
}
