#pragma once
// Framing of Pellion receiver files: after the 128-byte file header and two
// more bytes, messages framed as 01, identifier, 255 - identifier, length, and
// the bytes the length gives. The almanac message carries one satellite.

#include "indep/parser/parlogab/parlogab.h"

enum : int {
    kPellionFamily = 8,
    kPellionKind = 701,
    kPellionLogUnknown = 700,
    kPellionLogAlmanac = 701,
    kPellionLogEnd = 702,
};

constexpr int kPellionDataStart = 130;  // file header and the 2 bytes after it
constexpr unsigned char kPellionStart = 0x01;
constexpr unsigned char kPellionAlmanacId = 0x4C;
constexpr unsigned char kPellionAlmanacIdComplement = 255 - kPellionAlmanacId;

class VLogParserPellion : public VLogParserAbstract {
public:
    VLogParserPellion(std::istream* stream, int ownership, int64_t limitPosition)
        : VLogParserAbstract(stream, ownership, limitPosition) {}

protected:
    std::unique_ptr<VLogBuilderAbstract> CreateBuilder() override;
    void ReadRecord(int* length, char* record, int* kind) override;
};

class VLogBuilderPellion : public VLogBuilderAbstract {
public:
    std::unique_ptr<VLogData> Build(int kind, const char* record, int length) override;
    static const VLogCreator* GetCreatorTable();
};
