/*
 * Pure text functions with no state between calls: two read what the receiver sends, two build
 * what it is sent, and CheckedLine guards the reading side. A raw line goes through CheckedLine
 * first, because ParseListingLine and StatusSaysIncomplete do not look at the checksum. The
 * checked text keeps its leading "$", which ParseListingLine needs to match its first field. A
 * listed file's name can then go to DeleteCommand unchanged.
 */
#include "nerabell/corvale/oem3.h"

#include <charconv>
#include <cctype>
#include <cstdio>

#include "platform/protocol/checksum.h"

namespace nerabell::corvale {

namespace {

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(text[i])) != std::toupper(static_cast<unsigned char>(prefix[i])))
            return false;
    return true;
}

bool EqualNoCase(std::string_view a, std::string_view b) { return a.size() == b.size() && StartsWithNoCase(a, b); }

// The comma-separated field `index` (0-based); empty past the end.
std::string_view Field(std::string_view line, size_t index) {
    size_t start = 0;
    for (size_t i = 0; i < index; ++i) {
        const size_t comma = line.find(',', start);
        if (comma == std::string_view::npos)
            return {};
        start = comma + 1;
    }
    // Without a further comma the count wraps to a huge number, which substr cuts to the end of
    // the line.
    return line.substr(start, line.find(',', start) - start);
}

}  // namespace

std::optional<std::string> CheckedLine(std::string_view line) {
    const size_t star = line.rfind('*');
    if (star == std::string_view::npos)
        return std::nullopt;
    const size_t dollar = line.find('$');
    // A "$" after the star is ignored, so `from` never passes `star` and the length below cannot
    // wrap. For "$A*41" only "A" is summed, giving 0x41.
    const size_t from = dollar == std::string_view::npos || dollar > star ? 0 : dollar + 1;
    const std::string_view digits = line.substr(star + 1);
    uint64_t value = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
    // Trailing characters, even a leftover CR, refuse the line, as does a number too big for 64
    // bits.
    if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size())
        return std::nullopt;
    const uint8_t sum =
        checksum::Xor8(reinterpret_cast<const uint8_t*>(line.data()) + from, star - from);
    if (sum != static_cast<uint8_t>(value))
        return std::nullopt;
    return std::string(line.substr(0, star));
}

ListingLine ParseListingLine(std::string_view checked) {
    ListingLine out;
    const std::string_view first = Field(checked, 0);
    if (first == "$MSGA") {
        out.kind = ListingLine::Message;
        return out;
    }
    if (first != "$DIRA")
        return out;
    const std::string_view name = Field(checked, 1);
    if (StartsWithNoCase(name, "FREEMEM")) {
        out.kind = ListingLine::End;
        return out;
    }
    out.kind = ListingLine::File;
    out.name = std::string(name);
    const std::string_view size = Field(checked, 2);
    // A missing, non-numeric or overflowing size leaves out.size at 0; the line still counts as a
    // file.
    std::from_chars(size.data(), size.data() + size.size(), out.size);
    return out;
}

bool StatusSaysIncomplete(std::string_view checked) {
    size_t at = 0;
    for (int commas = 0; commas < 4; ++commas) {
        at = checked.find(',', at);
        if (at == std::string_view::npos)
            return false;
        ++at;
    }
    // Only one character is compared: "$PDCA,1,2,3,0,0" has "0" there and gives false. A line
    // ending at its fourth comma also gives false.
    return at < checked.size() && checked[at] == '1';
}

std::string PortCommand(int portDigit, const SerialSettings& s) {
    // Any parity other than even or odd is sent as "n".
    const char parity = s.parity == kSerialParityEven ? 'e' : s.parity == kSerialParityOdd ? 'o' : 'n';
    char text[64];
    std::snprintf(text, sizeof text, "COM%1d %u,%c,%1d,%1d,n,off,on", portDigit, static_cast<unsigned>(s.baud), parity,
                  s.dataBits, s.stopBits);
    return text;
}

std::optional<std::string> DeleteCommand(std::string_view name) {
    const size_t dot = name.rfind('.');
    if (dot == std::string_view::npos)
        return std::nullopt;
    const std::string_view ext = name.substr(dot), base = name.substr(0, dot);
    if (EqualNoCase(ext, ".pdc"))
        return "DEL " + std::string(name);
    if (EqualNoCase(ext, ".grp"))
        return "GROUP DEL " + std::string(base);
    if (EqualNoCase(ext, ".sch")) {
        // A schedule file is named after its group: "GROUP-SCHEDULE.sch".
        const size_t dash = base.rfind('-');
        // The last dash counts: "TEAM-MORNING.sch" gives "SCHEDULE DEL MORNING", and a name
        // without a dash is used whole.
        return "SCHEDULE DEL " + std::string(dash == std::string_view::npos ? base : base.substr(dash + 1));
    }
    return std::nullopt;
}

}  // namespace nerabell::corvale
