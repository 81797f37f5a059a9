// A name looked up on the card matches its entry exactly as the listing
// shows it: same trimming, a leading 0x05, letters in either case.

#include "nerabell/doscard/shortname.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

std::string Upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return s;
}

TEST(CardShortName, EntryNameIsWhatTheListingShows) {
    // 11 bytes of an entry; NUL-padded extensions are what older versions wrote.
    const char* const entries[] = {
        "S12     CRD", "S12     C  ", "S12        ", "S12     \0\0\0", "ABCDEFGHIJK", "\x05" "BC     CRD",
        "A B     CRD", "x       y  ",
    };
    const std::string names[] = {
        "S12.CRD", "s12.crd", "S12_CRD", "S12.C", "S12", "S12.", "S1.CRD", "S123.CRD", "ABCDEFGH.IJK", "ABCDEFGHIJK",
        "\xE5" "BC.CRD", "\x05" "BC.CRD", "A B.CRD", "A.CRD", "X.Y", "S12.CRD ", "",
    };
    for (const char* bytes : entries) {
        uint8_t entry[32] = {};
        std::memcpy(entry, bytes, 11);
        const std::string shown = doscard::EntryCardName(entry);
        for (const auto& name : names) {
            SCOPED_TRACE(shown + " / " + name);
            EXPECT_EQ(doscard::EntryNameIs(entry, name), Upper(shown) == Upper(name));
        }
    }
    // Some of them match at all.
    uint8_t entry[32] = {};
    std::memcpy(entry, "\x05" "BC     CRD", 11);
    EXPECT_TRUE(doscard::EntryNameIs(entry, "\xE5" "bc.Crd"));
}

}  // namespace
