#pragma once
// Framing of HLQ almanac files: a header in one of two forms, then one block
// of 32 big-endian almanac records of 70 bytes, record k for PRN k + 1.

#include <cstdint>

#include "indep/parser/parlogab/parlogab.h"

enum : int {
    kHlqFamily = 6,
    kHlqKind = 501,
    kHlqLogUnknown = 500,
    kHlqLogAlmanac = 501,
    kHlqLogEnd = 502,
};

constexpr int kHlqRecordSize = 70;
constexpr int kHlqRecords = 32;
constexpr int kHlqBlockSize = kHlqRecordSize * kHlqRecords;  // 2240
constexpr int kHlqHeaderSize = 80;

// Which header form the first bytes of a file have: 1 (a word-sum checked
// header, block at 156), 2 (zeros and the marker 2300, block at 186) or 0.
// requireLead asks, for the first form, that bytes 0-3 are not all zero.
int iHlqHeaderForm(const unsigned char* first, int count, bool requireLead);
int64_t lHlqBlockOffset(int form);

class VLogParserHLQ : public VLogParserAbstract {
public:
    VLogParserHLQ(std::istream* stream, int ownership, int64_t limitPosition)
        : VLogParserAbstract(stream, ownership, limitPosition) {}

    // The header form of the data, read from its start without moving on.
    int HeaderForm(bool requireLead);

protected:
    std::unique_ptr<VLogBuilderAbstract> CreateBuilder() override;
    void ReadRecord(int* length, char* record, int* kind) override;
};

class VLogBuilderHLQ : public VLogBuilderAbstract {
public:
    std::unique_ptr<VLogData> Build(int kind, const char* record, int length) override;
    static const VLogCreator* GetCreatorTable();
};
