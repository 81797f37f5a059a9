#pragma once
// The options pages' entries of the program's string table. The program's
// own table takes them in (OptionsStringEntries); a text missing there is
// read from here.

#include <span>
#include <string>

#include "platform/os/stringtable.h"

enum VOptionsTextId : uint32_t {
    kTextCommitFailed = 5400,
    kTextColourCounts = 7510,
    kTextTimeCaption = 8000,
    kTextDefaultOffset = 8001,
    kTextDefaultZone = 8002,
    kTextNoZoneFile = 8003,
    kTextBadZoneFile = 8004,
    kTextGpsTime = 8020,
    kTextUtcTime = 8021,
    kTextLocalTime = 8022,
    kTextToolbarCaption = 8500,
    kTextSpacer = 8501,
    kTextNoCommandsTable = 8502,
    kTextNoToolbarValue = 8503,
};

std::span<const os::StringEntry> OptionsStringEntries();
std::string sOptionsText(uint32_t id);
