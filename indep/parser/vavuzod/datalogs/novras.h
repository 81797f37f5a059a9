#pragma once
// The raw almanac log of the OEM3-style family ("$RASA" text, binary message
// 66): almanac pages as received, decoded into one record per PRN that the
// log object then hands out in PRN order.

#include <array>
#include <memory>

#include "indep/parser/vavuzod/datalogs/novalm.h"

class VLogDataVavUzodRas : public VLogDataVavUzodAlmAbs {
public:
    VLogDataVavUzodRas(int kind, const char* record, int length);
    bool Next() override;

    // Most subframe records the 4500-byte layout can hold.
    static constexpr int kMaxSubframes = (kLogRecordSize - 40) / 32;

private:
    struct Entry {
        bool present = false;
        VGpsAlmanacFields fields;
    };
    // Hands out the next present entry that passes the raw-almanac range check.
    bool HandOut();

    std::array<Entry, 32> entries_{};
    int cursor_ = 0;
};

std::unique_ptr<VLogData> vCreateVavUzodRas(int kind, const char* record, int length);
