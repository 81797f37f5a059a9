#pragma once
// Framing and classification of OEM4-style logs: text logs "#AL..." to the end
// of their line, and binary messages 73 (GPS almanac) and 718 (GLONASS
// almanac) that start with AA 44 12, carry their header length, identifier and
// body length in the header, and end with a CRC-32.

#include "classlib/base/oemframe.h"
#include "indep/parser/parlogab/parlogab.h"

enum : int {
    kCorvaleQFamily = 9,
    kCorvaleQKindText = 801,
    kCorvaleQKindBinary = 802,
    kCorvaleQLogUnknown = 800,
    kCorvaleQLogAlmanac = 801,
    kCorvaleQLogEnd = 902,
};

constexpr int kCorvaleQMinHeader = oemframe::kOem4MinHeaderSize;
constexpr int kCorvaleQCrcSize = oemframe::kCrcSize;
constexpr uint16_t kCorvaleQGpsAlmanacId = 73;
constexpr uint16_t kCorvaleQGlonassAlmanacId = 718;

class VLogParserCorvaleQ : public VLogParserAbstract {
public:
    VLogParserCorvaleQ(std::istream* stream, int ownership, int64_t limitPosition)
        : VLogParserAbstract(stream, ownership, limitPosition) {}

protected:
    std::unique_ptr<VLogBuilderAbstract> CreateBuilder() override;
    void ReadRecord(int* length, char* record, int* kind) override;

private:
    bool FrameText(int* length, char* record);
    bool FrameBinary(int* length, char* record);
};

class VLogBuilderCorvaleQ : public VLogBuilderAbstract {
public:
    std::unique_ptr<VLogData> Build(int kind, const char* record, int length) override;
    static const VLogCreator* GetCreatorTable();
};
