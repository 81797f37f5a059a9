/*
 * Turns the receiver's reply texts, binary headers and file names into values and listing names. A
 * host-mode header goes through DecodeHostHeader to HostNamer::Next, which uses HostDayOfYear and
 * remembers the last day and letter, so headers must reach it in list order. For DAY directories,
 * SeriesLetter and DirectorySuffix supply what a SeriesEntry holds, RenumberSeries settles the
 * letters, and SeriesListedName builds the name from the settled letter. Text that cannot be
 * parsed is reported as nullopt, false or 0.
 */
#include "nerabell/hlq/pash.h"

#include <chrono>
#include <charconv>
#include <cstdio>

namespace nerabell::hlq {

char BaudCode(uint32_t rate) {
    switch (rate) {
    case 600: return '1';
    case 1200: return '2';
    case 2400: return '3';
    case 4800: return '4';
    case 9600: return '5';
    case 19200: return '6';
    case 38400: return '7';
    case 57600: return '8';
    case 115200: return '9';
    default: return '0';
    }
}

std::optional<std::string> PashField(int n, std::string_view reply) {
    if (n < 1)
        return std::nullopt;
    size_t end = reply.find_first_of(",*");
    if (n == 1)
        return std::string(reply.substr(0, end));
    // Each turn moves one field on; an empty field between two commas is returned as an empty
    // string, not as nullopt.
    for (int field = 2;; ++field) {
        if (end == std::string_view::npos)
            return std::nullopt;
        const size_t begin = end + 1;
        end = reply.find(',', begin);
        if (field == n)
            return std::string(reply.substr(begin, end == std::string_view::npos ? std::string_view::npos : end - begin));
    }
}

namespace {

// The bytes are widened to uint32_t before the shift, because a set top bit shifted by 24 would
// not fit a signed int.
uint32_t Be32(const uint8_t* p) {
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

}  // namespace

std::optional<HostFileHeader> DecodeHostHeader(const uint8_t* bytes, size_t size) {
    if (!bytes || size != HostFileHeader::kSize)
        return std::nullopt;
    HostFileHeader h;
    h.start = Be32(bytes);
    h.length = Be32(bytes + 4);
    for (size_t i = 8; i < 12; ++i) {
        const char c = static_cast<char>(bytes[i]);
        if (c == ' ' || c == '\0')
            break;  // a blank ends the name
        // "?" becomes "$" in the site, so the listed name holds no wildcard and passes
        // IsCommandSafeName.
        h.site.push_back(c == '?' ? '$' : c);
    }
    h.week = static_cast<uint16_t>(bytes[14] << 8 | bytes[15]);
    h.seconds = Be32(bytes + 16);
    return h;
}

// Week 1042 with 518400 seconds gives 7294 + 6 days after 6 January 1980, which is 1 January 2000,
// so the result is 1.
int HostDayOfYear(uint16_t week, uint32_t seconds) {
    using namespace std::chrono;
    // Both terms are 16-bit on the receiver.
    const auto weekDays = static_cast<uint16_t>(week * 7u);
    const auto extraDays = static_cast<uint16_t>(seconds / 86400u);
    const sys_days date = sys_days(year{1980} / January / 6) + days(weekDays) + days(extraDays);
    const year_month_day ymd(date);
    return (date - sys_days(ymd.year() / January / 1)).count() + 1;
}

std::optional<std::string> HostNamer::Next(const HostFileHeader& header) {
    const int day = HostDayOfYear(header.week, header.seconds);
    // Only the previous header's day is compared, and the site plays no part: two sites on one day
    // get "A" and "B". At most 36 names fit a day, and after that the state stays at "9", so
    // further calls for that day fail too.
    if (day != lastDay_)
        letter_ = 'A';
    else if (letter_ == 'Z')
        letter_ = '0';
    else if (letter_ == '9' || letter_ == 0)
        return std::nullopt;
    else
        ++letter_;
    lastDay_ = day;
    char name[32];
    // The length n is trusted to lie within the buffer, which holds for the four-character sites
    // that DecodeHostHeader yields.
    const int n = std::snprintf(name, sizeof name, "%s%3.3d%c.HLQ", header.site.c_str(), day, letter_);
    return std::string(name, static_cast<size_t>(n));
}

char SeriesLetter(std::string_view v) { return v.size() > 5 ? v[5] : '\0'; }

std::string SeriesListedName(std::string_view v, char letter) {
    // Each part is what its positions hold: a short name gives short parts.
    auto part = [v](size_t from, size_t count) { return from < v.size() ? v.substr(from, count) : std::string_view(); };
    std::string name(part(1, 4));
    name += part(9, 3);
    if (letter)
        name += letter;
    name += ".HLQ";
    return name;
}

bool IsPlainFileFlags(std::string_view flags) {
    if (flags.size() < 5)
        return false;
    return flags.substr(flags.size() - 5, 4).find('1') == std::string_view::npos;
}

int DirectorySuffix(std::string_view directory) {
    if (directory.size() < 8 || directory[6] != '_')
        return 0;
    // "DAY123_2" gives 2; a number of 1000 or more counts as no suffix.
    const std::optional<uint32_t> n = FieldNumber(directory.substr(7));
    return n && *n < 1000 ? static_cast<int>(*n) : 0;
}

void RenumberSeries(std::vector<SeriesEntry>& entries) {
    // The highest letter among the settled entries of `directory`, if any.
    auto highest = [&](const std::string& directory) -> std::optional<char> {
        std::optional<char> top;
        for (const SeriesEntry& e : entries)
            if (e.suffix == 0 && e.letter && e.directory == directory && (!top || e.letter > *top))
                top = e.letter;
        return top;
    };
    // Suffixes are settled in rising order, since each directory continues from the one before it.
    // With A and B in DAY123, the first entry of DAY123_1 becomes C from the base directory, and
    // the next becomes D from its own. The loop ends at the first number no entry carries.
    for (int i = 1;; ++i) {
        bool found = false;
        for (SeriesEntry& e : entries) {
            if (e.suffix != i)
                continue;
            found = true;
            std::optional<char> top = highest(e.directory);
            if (!top) {
                std::string base = e.directory.substr(0, 6);
                if (i > 1)
                    base += "_" + std::to_string(i - 1);
                top = highest(base);
            }
            if (top) {
                e.letter = static_cast<char>(*top + 1);
                // Marks the entry as settled, so that highest() counts its new letter for the
                // entries that follow.
                e.suffix = 0;
            }
        }
        if (!found)
            return;
    }
}

bool IsCommandSafeName(std::string_view name) {
    if (name.empty() || name.size() > 64)
        return false;
    for (char c : name) {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
                        c == '_' || c == '-' || c == '$';
        if (!ok)
            return false;
    }
    return true;
}

std::optional<uint32_t> FieldNumber(std::string_view field) {
    uint32_t value = 0;
    // No sign or leading blank is accepted, and a value above 32 bits fails. "42*1F" gives 42,
    // while "42 " gives nullopt.
    auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), value);
    if (ec != std::errc() || end == field.data())
        return std::nullopt;
    const std::string_view rest(end, static_cast<size_t>(field.data() + field.size() - end));
    if (!rest.empty() && rest.front() != '*')
        return std::nullopt;
    return value;
}

}  // namespace nerabell::hlq
