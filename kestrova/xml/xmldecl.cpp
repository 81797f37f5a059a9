/*
 * Decides from a document's first 1024 bytes whether the encoding names in its XML declaration may
 * go on to the parser. The path version reads that much of the file and hands it to the text
 * version, which does the work. LeadingCharacters first turns the bytes into code points, so that
 * one scan serves single-byte, UTF-16 and UTF-32 input, and NameChar then judges the characters
 * between the quotes. Nothing is kept between calls.
 */
#include "kestrova/xml/xmldecl.h"

#include <cstdint>
#include <fstream>
#include <vector>

namespace kestrova {
namespace {

constexpr size_t kMaxName = 40;
constexpr size_t kLeadingBytes = 1024;

// The first characters of the file as code points, by its byte-order mark
// or the way "<?" is written (UTF-32, UTF-16, else single bytes).
std::vector<uint32_t> LeadingCharacters(std::string_view bytes)
{
    auto at = [&](size_t i) { return static_cast<uint32_t>(static_cast<unsigned char>(bytes[i])); };
    auto starts = [&](const char* prefix, size_t n) { return bytes.compare(0, n, prefix, n) == 0; };
    size_t width = 1, skip = 0;
    bool big = false;
    // The four-byte tests come first because FF FE and "<\0" also begin the UTF-32 forms, which
    // the UTF-16 tests would otherwise claim. Only a byte-order mark is skipped; without one the
    // "<" stays in the text.
    if (starts("\xFF\xFE\0\0", 4) || starts("<\0\0\0", 4))
        width = 4, skip = starts("\xFF\xFE", 2) ? 4 : 0;
    else if (starts("\0\0\xFE\xFF", 4) || starts("\0\0\0<", 4))
        width = 4, big = true, skip = starts("\0\0\xFE\xFF", 4) ? 4 : 0;
    else if (starts("\xFF\xFE", 2) || starts("<\0", 2))
        width = 2, skip = starts("\xFF\xFE", 2) ? 2 : 0;
    else if (starts("\xFE\xFF", 2) || starts("\0<", 2))
        width = 2, big = true, skip = starts("\xFE\xFF", 2) ? 2 : 0;
    else if (starts("\xEF\xBB\xBF", 3))
        skip = 3;
    std::vector<uint32_t> out;
    // A unit cut short at the end is dropped: 7 bytes of UTF-16 without a mark give 3 characters.
    for (size_t i = skip; i + width <= bytes.size(); i += width) {
        uint32_t c = 0;
        for (size_t k = 0; k < width; ++k)
            c |= at(i + k) << (8 * (big ? width - 1 - k : k));
        out.push_back(c);
    }
    return out;
}

bool NameChar(uint32_t c, bool first)
{
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    return first ? letter : letter || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
}

}  // namespace

bool XmlEncodingNameIsSound(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::string bytes(kLeadingBytes, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // gcount is 0 when the file could not be opened, so the check then sees empty text and answers
    // true.
    bytes.resize(static_cast<size_t>(in.gcount()));
    return XmlEncodingNameOfTextIsSound(bytes);
}

bool XmlEncodingNameOfTextIsSound(std::string_view bytes)
{
    bytes = bytes.substr(0, kLeadingBytes);
    if (bytes.compare(0, 4, "\x4C\x6F\xA7\x94") == 0)
        return false;  // EBCDIC "<?xm": no job file is written so
    const std::vector<uint32_t> text = LeadingCharacters(bytes);
    auto is = [&](size_t i, const char* s) {
        for (size_t k = 0; s[k]; ++k)
            if (i + k >= text.size() || text[i + k] != static_cast<unsigned char>(s[k]))
                return false;
        return true;
    };
    if (!is(0, "<?xml"))
        return true;
    for (size_t i = 5; i < text.size() && !is(i, "?>"); ++i) {
        if (!is(i, "encoding"))
            continue;
        size_t j = i + 8;
        while (j < text.size() && (text[j] == ' ' || text[j] == '\t' || text[j] == '\r' || text[j] == '\n' || text[j] == '='))
            ++j;
        if (j >= text.size() || (text[j] != '"' && text[j] != '\''))
            return true;  // not a declaration's attribute: the parser says so
        const uint32_t quote = text[j++];
        size_t length = 0;
        // The length is tested before the character is counted: 40 characters pass if the quote
        // follows, a 41st is refused.
        for (; j < text.size() && text[j] != quote; ++j, ++length)
            if (length >= kMaxName || !NameChar(text[j], length == 0))
                return false;
        if (length == 0)
            return false;
        // i now stands on the closing quote and the loop's ++i steps past it, so the value itself
        // is not searched again.
        i = j;  // the parser may take a later encoding attribute
    }
    return true;
}

}  // namespace kestrova
