#pragma once
// The receiver-configuration entries of the program's string table. The
// program's own table takes them in (QuintabeStringEntries); a text missing
// there is read from here.

#include <span>
#include <string>

#include "platform/os/stringtable.h"

enum VQuintabeTextId : uint32_t {
    // Descriptions of the logs, by index into the dialect's log-name table.
    kTextPlainLogDescriptions = 1901,  // 1901..1912
    kTextIsLogDescriptions = 1920,     // 1920..1935
};

std::span<const os::StringEntry> QuintabeStringEntries();
std::string sQuintabeText(uint32_t id);
