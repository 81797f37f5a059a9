/*
 * Translates names between directory entries, card bytes and the UTF-8 text shown to the user.
 * EntryCardName builds NAME.EXT from an entry, ShownName turns that into text, and CardBytes leads
 * text back to card bytes. EntryNameIs and FoldCardName share one capitals table, so comparing and
 * folding agree on which letters are equal. Plain ASCII names skip the code page converters, which
 * are kept per thread.
 */
#include "nerabell/doscard/shortname.h"

#include <iconv.h>

#include <algorithm>
#include <array>
#include <utility>
#include <cerrno>

namespace doscard {

namespace {

constexpr const char* kCardCodePage = "CP437";

// A converter of one direction, opened once per thread: opening one loads
// and sets up the code page's tables, which costs many times what a name's
// conversion does, and listings convert every name.
class Converter {
public:
    Converter(const char* to, const char* from) : cd_(::iconv_open(to, from)) {}
    ~Converter() {
        if (Usable())
            ::iconv_close(cd_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // The whole of `text` converted, or none when a byte or character has no
    // counterpart.
    std::optional<std::string> operator()(const std::string& text) {
        if (!Usable())
            return std::nullopt;
        // Back to the initial state, whatever a failed conversion left.
        ::iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        // Code page 437 bytes need at most three UTF-8 bytes each and the other direction never
        // grows, so four per input byte cannot run out.
        std::string out(text.size() * 4 + 4, '\0');
        char* in = const_cast<char*>(text.data());
        size_t inLeft = text.size();
        char* at = out.data();
        size_t outLeft = out.size();
        const size_t done = ::iconv(cd_, &in, &inLeft, &at, &outLeft);
        if (done == static_cast<size_t>(-1) || inLeft != 0)
            return std::nullopt;
        // outLeft counts the unused bytes, so the difference is the converted length.
        out.resize(out.size() - outLeft);
        return out;
    }

private:
    // iconv_open reports failure as -1, not null; such a converter yields no result and must not
    // be closed.
    bool Usable() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    iconv_t cd_;
};

// Capitals by card byte: the small letters of code page 437 whose capital it
// also holds, as other FAT tools fold them.
constexpr std::array<uint8_t, 256> kCapitals = [] {
    // Starts with each byte mapped to itself, apart from a to z; the pairs below then overwrite
    // the letters beyond ASCII.
    std::array<uint8_t, 256> table{};
    for (size_t i = 0; i < table.size(); ++i)
        table[i] = static_cast<uint8_t>(i >= 'a' && i <= 'z' ? i - 'a' + 'A' : i);
    constexpr std::pair<uint8_t, uint8_t> kPairs[] = {{0x81, 0x9A}, {0x82, 0x90}, {0x84, 0x8E}, {0x86, 0x8F},
                                                      {0x87, 0x80}, {0x91, 0x92}, {0x94, 0x99}, {0xA4, 0xA5},
                                                      {0xE5, 0xE4}, {0xED, 0xE8}};
    for (const auto& [small, capital] : kPairs)
        table[small] = capital;
    return table;
}();

}  // namespace

// Expects card bytes, not UTF-8: a UTF-8 continuation byte such as 0x82 would be changed to 0x90
// and break the character.
std::string FoldCardName(std::string cardName) {
    for (char& c : cardName)
        c = static_cast<char>(kCapitals[static_cast<uint8_t>(c)]);
    return cardName;
}

std::string EntryCardName(const uint8_t* entry) {
    std::string name(reinterpret_cast<const char*>(entry), 8);
    // In a FAT directory a first byte of 0xE5 marks a deleted entry, so a name really starting
    // with it is stored with 0x05.
    if (static_cast<uint8_t>(name[0]) == 0x05)
        name[0] = static_cast<char>(0xE5);
    while (!name.empty() && name.back() == ' ')
        name.pop_back();
    std::string ext(reinterpret_cast<const char*>(entry + 8), 3);
    while (!ext.empty() && (ext.back() == ' ' || ext.back() == '\0'))
        ext.pop_back();
    // The dot is not stored in the entry. "README  " with "TXT" gives README.TXT, and a blank
    // extension gives README without a dot.
    return ext.empty() ? name : name + "." + ext;
}

bool EntryNameIs(const uint8_t* entry, const std::string& cardName) {
    const auto upper = [](uint8_t c) { return kCapitals[c]; };
    // The trimming must stay the same as in EntryCardName, or a name built there would no longer
    // match its own entry.
    size_t nameLength = 8;
    while (nameLength > 0 && entry[nameLength - 1] == ' ')
        --nameLength;
    size_t extLength = 3;
    while (extLength > 0 && (entry[7 + extLength] == ' ' || entry[7 + extLength] == '\0'))
        --extLength;
    // Equal lengths make each index into cardName below valid. README and TXT need 6 + 1 + 3 = 10
    // bytes.
    if (cardName.size() != nameLength + (extLength == 0 ? 0 : 1 + extLength))
        return false;
    for (size_t i = 0; i < nameLength; ++i) {
        const uint8_t c = i == 0 && entry[0] == 0x05 ? 0xE5 : entry[i];
        if (upper(c) != upper(static_cast<uint8_t>(cardName[i])))
            return false;
    }
    if (extLength == 0)
        return true;
    if (cardName[nameLength] != '.')
        return false;
    for (size_t i = 0; i < extLength; ++i)
        if (upper(entry[8 + i]) != upper(static_cast<uint8_t>(cardName[nameLength + 1 + i])))
            return false;
    return true;
}

std::string ShownName(const std::string& cardName) {
    std::string safe = cardName;
    // Done on card bytes before the conversion, one byte for one, so the name keeps its length up
    // to that point.
    std::replace_if(
        safe.begin(), safe.end(),
        [](char c) {
            const auto u = static_cast<unsigned char>(c);
            return u < 0x20 || u == 0x7F || c == '/' || c == '\\';
        },
        '_');
    if (std::none_of(safe.begin(), safe.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
        return safe;
    // One per thread because an iconv descriptor carries conversion state and cannot be used by
    // two threads at once.
    thread_local Converter fromCard("UTF-8", kCardCodePage);
    // If the converter could not be opened, the unconverted bytes are returned, which are then not
    // valid text in UTF-8 terms.
    return fromCard(safe).value_or(safe);
}

std::optional<std::string> CardBytes(const std::string& shownName) {
    // ASCII bytes are the same on both sides. Letters keep their case here; folding is a separate
    // step.
    if (std::none_of(shownName.begin(), shownName.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
        return shownName;
    thread_local Converter toCard(kCardCodePage, "UTF-8");
    return toCard(shownName);
}

}  // namespace doscard
