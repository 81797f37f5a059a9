#pragma once
// Short names between the card and the PC. A name on the card is up to
// 8 + 3 bytes; bytes from 0x80 up are the card's own (code page 437) and are
// shown as the characters they stand for, so a name shown to the user leads
// back to the very bytes on the card.

#include <cstdint>
#include <optional>
#include <string>

namespace doscard {

// NAME.EXT of a 32-byte directory entry, in the card's bytes: blanks (and
// the NULs older versions of this program wrote) trimmed, a leading 0x05
// read as the 0xE5 it stands for.
std::string EntryCardName(const uint8_t* entry);

// Whether EntryCardName(entry) is `cardName`, letters in either case,
// without building the name: a directory is searched once per file copied.
bool EntryNameIs(const uint8_t* entry, const std::string& cardName);

// `cardName` in capitals of the card's code page: ASCII letters, and the
// letters beyond it whose capital the code page holds (0x82 e acute becomes
// 0x90), so a name never stands twice on a card in two cases.
std::string FoldCardName(std::string cardName);

// A card name (NAME.EXT) as the user sees it (UTF-8). Bytes no name may
// hold (control bytes, slashes) become '_', so such a name finds nothing.
std::string ShownName(const std::string& cardName);

// The card bytes of a name the user gave or saw; none when a character
// has no byte on the card.
std::optional<std::string> CardBytes(const std::string& shownName);

}  // namespace doscard
