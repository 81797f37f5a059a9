#pragma once
// Framing of Ashtech U-files: "AREC" almanac records of 78 bytes inside
// 512-byte blocks whose first 4 bytes are not record data, so a record that
// crosses a block boundary continues after them.

#include "indep/parser/parlogab/parlogab.h"

enum : int {
    kUfoFamily = 7,
    kUfoKind = 601,
    kUfoLogUnknown = 600,
    kUfoLogAlmanac = 601,
    kUfoLogEnd = 602,
};

constexpr int kUfoRecordSize = 78;
constexpr int kUfoBlockSize = 512;
constexpr int kUfoBlockPrefix = 4;

class VLogParserUFO : public VLogParserAbstract {
public:
    VLogParserUFO(std::istream* stream, int ownership, int64_t limitPosition)
        : VLogParserAbstract(stream, ownership, limitPosition) {}

protected:
    std::unique_ptr<VLogBuilderAbstract> CreateBuilder() override;
    void ReadRecord(int* length, char* record, int* kind) override;

private:
    // The record's bytes after its tag, stepping over block prefixes.
    bool ReadBody(char* out, int count);
};

class VLogBuilderUFO : public VLogBuilderAbstract {
public:
    std::unique_ptr<VLogData> Build(int kind, const char* record, int length) override;
    static const VLogCreator* GetCreatorTable();
};
