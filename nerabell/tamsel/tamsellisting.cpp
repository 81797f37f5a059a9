/*
 * Turns one line of a collector's listing into a checked ListedFile and packs that into a
 * directory entry. ParseListingLine() splits the line at TABs, checks name, size and, for RAW
 * files, the date, and returns nothing as soon as one fails; FillEntry() then stores kind and date
 * as bytes that KindCodeOf() and DosDateOf() read back. The only state between lines is the first
 * RAW text, which the caller keeps.
 */
#include "nerabell/tamsel/tamsellisting.h"

#include <charconv>
#include <vector>

#include "classlib/base/bytefield.h"

namespace nerabell::tamsel {

namespace {

// Empty fields are kept, so n TABs give n + 1 fields and an empty line gives one.
std::vector<std::string_view> Fields(std::string_view line) {
    std::vector<std::string_view> fields;
    for (size_t at = 0;;) {
        size_t tab = line.find('\t', at);
        fields.push_back(line.substr(at, tab == std::string_view::npos ? std::string_view::npos : tab - at));
        if (tab == std::string_view::npos) return fields;
        at = tab + 1;
    }
}

template <class T>
std::optional<T> Number(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    T value{};
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be used up: "12x" leaves end short, and a value too large for T sets ec.
    if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

// A name the PC can use as a file name: no separators, no control
// characters, not "." or "..".
bool PlainName(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (unsigned char c : name)
        if (c < 0x20 || c == '/' || c == '\\' || c == ':' || c == 0x7F) return false;
    return true;
}

}  // namespace

std::optional<uint16_t> DosDateOf(std::string_view date) {
    size_t d1 = date.find('-');
    size_t d2 = d1 == std::string_view::npos ? d1 : date.find('-', d1 + 1);
    if (d2 == std::string_view::npos) return std::nullopt;
    auto a = Number<uint32_t>(date.substr(0, d1));
    auto b = Number<uint32_t>(date.substr(d1 + 1, d2 - d1 - 1));
    auto c = Number<uint32_t>(date.substr(d2 + 1));
    if (!a || !b || !c || *a > 127 || *b > 15 || *c > 31) return std::nullopt;
    // The limits above fit fields of 7, 4 and 5 bits: "20-3-15" gives 10240 + 96 + 15 = 10351.
    return static_cast<uint16_t>((*a << 9) | (*b << 5) | *c);
}

std::optional<ListedFile> ParseListingLine(std::string_view line, const Mask& mask, std::optional<std::string>* firstRawText) {
    const bool raw = std::string_view(mask.extension) == ".RAW";
    const auto fields = Fields(line);
    if (fields.size() != (raw ? 4u : 2u) || !PlainName(fields[0])) return std::nullopt;
    auto size = Number<uint32_t>(fields.back());
    if (!size) return std::nullopt;
    ListedFile file;
    file.name = std::string(fields[0]) + mask.extension;
    file.size = *size;
    if (raw) {
        auto date = DosDateOf(fields[2]);
        if (!date) return std::nullopt;
        file.dosDate = *date;
        file.text = std::string(fields[1]);
        // Reached only after name, size and date have passed, so a refused line cannot set the
        // first text. If "Job" comes first, later "Job" files are kKindRawFirst too and the others
        // kKindRawOther.
        if (!*firstRawText) *firstRawText = file.text;
        file.kind = file.text == **firstRawText ? kKindRawFirst : kKindRawOther;
    } else {
        file.kind = mask.extension[1] == 'L' ? kKindLib : mask.extension[1] == 'W' ? kKindWpt : kKindXfm;
    }
    return file;
}

void FillEntry(const ListedFile& file, DeviceFileEntry* entry) {
    SetEntryText(entry->name, file.name.c_str());
    entry->size = file.size;
    entry->iconNumber = 0;
    bytefield::PutLE<uint16_t>(entry->modelData1, file.kind);
    bytefield::PutLE<uint16_t>(entry->modelData1 + 2, file.dosDate);
}

uint16_t KindCodeOf(const DeviceFileEntry& entry) { return bytefield::GetLE<uint16_t>(entry.modelData1); }
uint16_t DosDateOf(const DeviceFileEntry& entry) { return bytefield::GetLE<uint16_t>(entry.modelData1 + 2); }

}  // namespace nerabell::tamsel
