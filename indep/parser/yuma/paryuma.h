#pragma once
// Framing and classification of YUMA text almanacs: a record runs from the
// header line that names the almanac ("... ALMANAC FOR ...") to the line that
// holds "WEEK:", and is handed on in upper case, its lines joined by blanks.

#include <string>

#include "indep/parser/parlogab/parlogab.h"

enum : int {
    kYumaFamily = 5,
    kYumaKind = 401,
    kYumaLogUnknown = 400,
    kYumaLogAlmanac = 401,
    kYumaLogEnd = 402,
};

class VLogParserYuma : public VLogParserAbstract {
public:
    VLogParserYuma(std::istream* stream, int ownership, int64_t limitPosition)
        : VLogParserAbstract(stream, ownership, limitPosition) {}

protected:
    std::unique_ptr<VLogBuilderAbstract> CreateBuilder() override;
    void ReadRecord(int* length, char* record, int* kind) override;

private:
    // A line of at most 1023 characters without its line feed; false at the end.
    bool ReadLine(std::string& line);

    // Kept from record to record so that framing allocates once.
    std::string line_;
    std::string text_;
};

class VLogBuilderYuma : public VLogBuilderAbstract {
public:
    std::unique_ptr<VLogData> Build(int kind, const char* record, int length) override;
    static const VLogCreator* GetCreatorTable();
};
