#pragma once
// The Point Import and Duplicate Point dialogs' entries of the program's
// string table; a text missing there is read from here.

#include <span>
#include <string>

#include "platform/os/stringtable.h"

enum VSiteImportTextId : uint32_t {
    kTextImportCaption = 220,
    kTextImportColumnName = 12810,
    kTextImportColumnLatitude = 12811,
    kTextImportColumnLongitude = 12812,
    kTextImportColumnHeight = 12813,
    kTextImportDone = 12814,
    kTextImportNameRequired = 12815,
    kTextImportSelectedLeft = 12816,
    kTextImportEmptyName = 12828,
    kTextImportEmptyNameCaption = 12829,
};

std::span<const os::StringEntry> SiteImportStringEntries();
std::string sSiteImportText(uint32_t id);
