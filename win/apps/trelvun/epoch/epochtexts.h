#pragma once
// The epoch computation's entries of the program's string table. The
// program's own table takes them in (EpochStringEntries); the computation
// reads them from here.

#include <span>
#include <string>

#include "platform/os/stringtable.h"

enum VEpochTextId : uint32_t {
    kTextDateLabel = 2324,
    kTextTimeLabel = 2325,
    kTextFrom = 2326,
    kTextTo = 2327,
    kTextGpsSuffix = 2328,
    kTextUtcSuffix = 2329,
    kTextLocalSuffix = 2330,
    kTextNotEnoughMemory = 3102,
    kTextComputationFailed = 3104,
    kTextNoAlmanac = 3106,
    kTextComputing = 3150,
    kTextNoProgressWindow = 3151,
    kTextZeroInterval = 3152,
};

std::span<const os::StringEntry> EpochStringEntries();
const char* lpszEpochText(VEpochTextId id);
// Text 3104 with the reason put in.
std::string sEpochComputationFailed(const char* reason);
