/*
 * Checks, mostly by tables of input and expected result, how a received name is cleaned, counted
 * up and made unique in a folder.
 */
#include "indep/zmodem/filename.h"

#include <fstream>

#include <gtest/gtest.h>

#include "testsupport/realdata.h"

namespace {

using namespace zmodem;

// Each replaced byte gives one underscore, so a two-byte UTF-8 letter gives two. Trailing
// underscores go, which leaves nothing of "///" and brings the fallback name.
TEST(ZmodemFileName, SentNamesAreMadeSafeForTheFolder) {
    struct Case {
        const char* sent;
        const char* stored;
    } cases[] = {
        {"Almanac.ALM", "almanac.alm"},
        {"C:\\DATA\\ALM 1.TXT", "c__data_alm_1.txt"},
        {"../../etc/passwd", ".._.._etc_passwd"},
        {"/tmp/x", "_tmp_x"},
        {"abcdefghijklmnopqrstuvwxyz0123", "abcdefghijklmnopqrstuvwxyz"},
        {"name___", "name"},
        {"..", "zmodem.000"},
        {"///", "zmodem.000"},
        {"", "zmodem.000"},
        {"\xc3\xa9t\xc3\xa9.txt", "__t__.txt"},
        {"a{b}@c'(d)`~!#$%^&-_.e", "a{b}@c'(d)`~!#$%^&-_.e"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZmodemMakeFileName(c.sent), c.stored) << c.sent;
}

// The number grows leftwards over the extension's letters (tx9 to t10), then carries past the dot
// into the stem: file.999 becomes fil1.000. With no character left to take the carry, as in 9.9,
// there is no next name.
TEST(ZmodemFileName, NamesCountUp) {
    struct Case {
        const char* from;
        const char* next;
    } cases[] = {
        {"almanac", "almanac.001"}, {"almanac.001", "almanac.002"}, {"zmodem.000", "zmodem.001"},
        {"data.txt", "data.tx1"},   {"data.tx9", "data.t10"},       {"file.999", "fil1.000"},
        {"file.a", "file.a01"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZmodemNextName(c.from), c.next) << c.from;
    EXPECT_EQ(ZmodemNextName("9.9"), std::nullopt);
    EXPECT_EQ(ZmodemNextName(".9"), std::nullopt);
}

TEST(ZmodemFileName, UniqueNameSkipsExistingFiles) {
    testsupport::TempDir dir;
    EXPECT_EQ(ZmodemMakeUniqueName(dir.path(), "data.txt"), "data.txt");
    for (const char* n : {"data.txt", "data.tx1", "data.tx2"})
        std::ofstream(dir / n) << "x";
    EXPECT_EQ(ZmodemMakeUniqueName(dir.path(), "data.txt"), "data.tx3");
}

}  // namespace
