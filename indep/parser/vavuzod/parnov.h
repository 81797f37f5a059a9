#pragma once
// Framing and classification of OEM3-style logs: text records that start with
// "$" and run to the end of the line, binary messages that start with
// AA 44 11 and carry their length in the header.

#include "classlib/base/oemframe.h"
#include "indep/parser/parlogab/parlogab.h"

enum : int {
    kVavUzodFamily = 1,
    kVavUzodKindText = 2,
    kVavUzodKindBinary = 3,
    kVavUzodKindBinaryAlt = 4,  // taken as binary; no parser produces it
    kVavUzodLogUnknown = 1,
    kVavUzodLogAlmanac = 2,
    kVavUzodLogMessage33 = 3,
    kVavUzodLogRawAlmanac = 4,
    kVavUzodLogMessage65 = 5,
    kVavUzodLogEnd = 6,
};

constexpr int kVavUzodHeaderSize = oemframe::kOem3HeaderSize;

class VLogParserVavUzod : public VLogParserAbstract {
public:
    VLogParserVavUzod(std::istream* stream, int ownership, int64_t limitPosition)
        : VLogParserAbstract(stream, ownership, limitPosition) {}

protected:
    std::unique_ptr<VLogBuilderAbstract> CreateBuilder() override;
    void ReadRecord(int* length, char* record, int* kind) override;

private:
    bool FrameBinary(int* length, char* record);
};

class VLogBuilderVavUzod : public VLogBuilderAbstract {
public:
    std::unique_ptr<VLogData> Build(int kind, const char* record, int length) override;
    static const VLogCreator* GetCreatorTable();
    static int Classify(int kind, const char* record, int length);
};
