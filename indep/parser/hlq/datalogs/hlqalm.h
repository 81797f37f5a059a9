#pragma once
// The almanac block of an HLQ file, and the big-endian 70-byte almanac record
// that HLQ files and Ashtech U-files share.

#include <array>
#include <memory>

#include "indep/parser/parlogab/almcheck.h"
#include "indep/parser/parlogab/parlogab.h"

// Decodes one 70-byte big-endian record (angles in semicircles) into fields;
// the PRN is left to the caller.
VGpsAlmanacFields vDecodeHlqRecord(const unsigned char* record);

// Bounds of the HLQ and U-file range check.
extern const VAlmanacBounds kHlqBounds;

class VLogDataHLQ : public VLogData {
public:
    explicit VLogDataHLQ(int kind, int logType);
};

class VLogDataHLQAlmAbs : public VLogDataHLQ {
public:
    using VLogDataHLQ::VLogDataHLQ;
    const VGpsAlmanacFields& Fields() const { return fields_; }

protected:
    VGpsAlmanacFields fields_;
};

class VLogDataHLQAlm : public VLogDataHLQAlmAbs {
public:
    VLogDataHLQAlm(int kind, const char* record, int length);
    bool Next() override;

private:
    bool HandOut();

    std::array<VGpsAlmanacFields, 32> table_{};
    int cursor_ = 0;
};

std::unique_ptr<VLogData> vCreateHLQAlm(int kind, const char* record, int length);
