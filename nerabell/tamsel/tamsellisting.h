#pragma once
// The Tamsel collector's directory listing: one TAB-separated line per file
// (RAW files: name, text, date, size; other masks: name, size), ended by an
// empty line. A listed file keeps its kind code and, for RAW files, the
// date as a DOS date in the entry's model data.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "nerabell/objects/devicefileentry.h"

namespace nerabell::tamsel {

// The collector's line buffer: a longer listing line is refused.
inline constexpr size_t kMaxListingLine = 2048;

// Kind codes of the listed files.
enum : uint16_t { kKindLib = 10, kKindWpt = 11, kKindRawOther = 12, kKindRawFirst = 13, kKindXfm = 18 };

// The masks in listing order, each with the extension its names get.
struct Mask {
    const char* pattern;
    const char* extension;
};
inline constexpr Mask kMasks[] = {{"*.RAW", ".RAW"}, {"*.LIB", ".LIB"}, {"*.WPT", ".WPT"}, {"*.XFM", ".XFM"}};

struct ListedFile {
    std::string name;  // with the mask's extension
    uint32_t size = 0;
    uint16_t kind = 0;
    uint16_t dosDate = 0;  // RAW files
    std::string text;      // RAW files
};

// (first << 9) | (second << 5) | third of "a-b-c"; nullopt when malformed.
std::optional<uint16_t> DosDateOf(std::string_view date);

// One listing line (without its line end) of `mask`. `firstRawText` is the
// text of the first RAW line (none before it; the first RAW line sets it,
// an empty text too).
// nullopt when the line does not have the fields of its mask, or when the
// name would not be a plain file name.
std::optional<ListedFile> ParseListingLine(std::string_view line, const Mask& mask, std::optional<std::string>* firstRawText);

// Fills a listing entry (name, size, kind number 0; kind code and DOS date
// little-endian at the start of modelData1).
void FillEntry(const ListedFile& file, DeviceFileEntry* entry);
uint16_t KindCodeOf(const DeviceFileEntry& entry);
uint16_t DosDateOf(const DeviceFileEntry& entry);

}  // namespace nerabell::tamsel
