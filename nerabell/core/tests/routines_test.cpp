/*
 * Tests small helpers that do not depend on one another: baud bits of the settings word, the baud
 * list, wide-string searches, elapsed time, rectangle centring and the list of selected files.
 * Most run a table of inputs against expected values. Two touch shared state and clean up after
 * themselves: the elapsed test swaps the global clock, and the file test empties the list at both
 * ends.
 */
#include <chrono>

#include <gtest/gtest.h>

#include "nerabell/core/baud.h"
#include "nerabell/core/centre.h"
#include "nerabell/core/elapsed.h"
#include "nerabell/core/selectedfiles.h"
#include "nerabell/core/widestring.h"
#include "platform/os/clock.h"

namespace {

using namespace nerabell;

TEST(Baud, BitsToNumberAndText)
{
    // `one` is the return value, 1 when exactly one baud bit is set. With two bits, 0x30 being
    // 9600 and 19200, the result is 0 but the number is still written. In 0x82A10 only 0x10
    // belongs to the baud mask 0x13007F.
    struct Case {
        uint32_t word;
        int one;
        uint32_t number;
        const char* text;
    } cases[] = {
        {0x10, 1, 9600, "9600"},
        {0x20000, 1, 115200, "115200"},
        {0x100000, 1, 230400, "230400"},  // runs at the rate it names
        {0x30, 0, 19200, "19200"},         // two bits: the last one wins
        {0x82A10, 1, 9600, "9600"},        // other groups do not count
    };
    for (const auto& c : cases) {
        // Start values that no row expects, so an output left unwritten shows up.
        uint32_t number = 7;
        std::string text = "x";
        EXPECT_EQ(BaudBitsToNumber(c.word, number), c.one) << std::hex << c.word;
        EXPECT_EQ(number, c.number) << std::hex << c.word;
        EXPECT_EQ(BaudBitsToText(c.word, text), c.one) << std::hex << c.word;
        EXPECT_EQ(text, c.text);
    }
    uint32_t untouched = 7;
    std::string text = "x";
    EXPECT_EQ(BaudBitsToNumber(0x82A00, untouched), 0);
    EXPECT_EQ(untouched, 7u);
    EXPECT_EQ(BaudBitsToText(0, text), 0);
    EXPECT_EQ(text, "x");
}

TEST(Baud, TextToBits)
{
    // A known rate text sets its bit whatever the capability says. Other text falls back to a rate
    // the capability allows, with 38400 preferred, then 57600, 230400 and 115200. Only the baud
    // group changes: 0x82A20 with 9600 loses 0x20, gains 0x10 and becomes 0x82A10.
    struct Case {
        uint32_t word;
        uint32_t capability;
        const char* text;
        int result;
        uint32_t after;
    } cases[] = {
        {0x82A20, 0x0F, "9600", 1, 0x82A10},        // the capability is not asked for a rate text
        {0x82A20, 0xB2A7F, "fast", 1, 0x82A40},     // 38400 first
        {0x82A20, 0x130000, "", 1, 0x92A00},        // then 57600
        {0x2A00, 0x120000, "96OO", 1, 0x102A00},    // then 230400 before 115200
        {0x82A20, 0, "fast", 0, 0x82A00},           // none allowed: the group stays clear
        {0x13007F, 0, "230400", 1, 0x100000},
    };
    for (const auto& c : cases) {
        uint32_t word = c.word;
        EXPECT_EQ(BaudTextToBits(word, c.capability, c.text), c.result) << c.text;
        EXPECT_EQ(word, c.after) << std::hex << c.after << " for " << c.text;
    }
}

TEST(Baud, ListHoldsTheAllowedRatesAndSelectsTheCurrent)
{
    // Of 0x1B3FF0 the baud mask leaves 0x130070, six rates from 9600 to 230400; the other bits add
    // no rows. Rows ascend by rate, so 230400 is row 5.
    BaudList list = FillBaudList(0x1B3FF0, 0x82A10);
    EXPECT_EQ(list.rows, (std::vector<std::string>{"9600", "19200", "38400", "57600", "115200", "230400"}));
    EXPECT_EQ(list.selected, 0);
    EXPECT_EQ(FillBaudList(0x1B3FF0, 0x100000).selected, 5);
    EXPECT_EQ(FillBaudList(0x1B3FF0, 0x82A30).selected, -1) << "two rates";
    EXPECT_EQ(FillBaudList(0x1B3FF0, 0x82A00).selected, -1) << "no rate";
    EXPECT_EQ(FillBaudList(0x1B3FF0, 0x4).selected, -1) << "a rate not offered";
    EXPECT_EQ(FillBaudList(0x7, 0x4).rows, (std::vector<std::string>{"300", "1200", "2400"}));
}

TEST(WideStrings, CompareAndSearch)
{
    // A prefix counts as the smaller string, since its terminator is less than the character it
    // meets: ab against abc gives 1.
    struct Case {
        const char16_t* a;
        const char16_t* b;
        int result;
    } cases[] = {
        {u"Abc", u"aBC", 0}, {u"abc", u"abd", 1}, {u"abd", u"abc", -1}, {nullptr, u"", 0},
        {u"ab", u"abc", 1},  {u"abc", u"ab", -1}, {u"\u00c9", u"\u00e9", 1},  // only A-Z fold
        {u"[", u"a", 1},  // '[' lies between the cases: folding decides
    };
    for (const auto& c : cases)
        EXPECT_EQ(WStrICmp(c.a, c.b), c.result) << com::WideToUtf8(c.a) << " vs " << com::WideToUtf8(c.b);

    // The backslashes stand at 2 and 7, the terminator at 16.
    const char16_t* path = u"C:\\data\\file.txt";
    EXPECT_EQ(WStrChr(path, u'\\'), path + 2);
    EXPECT_EQ(WStrRChr(path, u'\\'), path + 7);
    EXPECT_EQ(WStrChr(path, 0), path + 16);
    EXPECT_EQ(WStrRChr(path, 0), path + 16);
    EXPECT_EQ(WStrChr(path, u'#'), nullptr);
    EXPECT_EQ(WStrRChr(path, u'#'), nullptr);
    EXPECT_EQ(WStrChr(nullptr, u'a'), nullptr);
    EXPECT_EQ(WStrRChr(nullptr, u'a'), nullptr);

    char text[] = "COM1   ";
    TrimTrailingBlanks(text);
    EXPECT_STREQ(text, "COM1");
    char blanks[] = "   ";
    TrimTrailingBlanks(blanks);
    EXPECT_STREQ(blanks, "");
}

TEST(Elapsed, CountsMillisecondsOfTheClockAcrossTheWrap)
{
    os::ManualClock clock;
    os::Clock* previous = os::SetClock(&clock);
    uint32_t start = ElapsedMs(0);
    EXPECT_EQ(ElapsedMs(start), 0u);
    clock.Advance(std::chrono::milliseconds(1500));
    EXPECT_EQ(ElapsedMs(start), 1500u);
    // A reading taken just before the 32-bit wrap still measures right.
    uint32_t nearWrap = ElapsedMs(0) - 10;
    EXPECT_EQ(ElapsedMs(nearWrap), 10u);
    // The clock has now moved 1500 + 2^32 - 5 ms since start, which modulo 2^32 is 1495.
    clock.Advance(std::chrono::milliseconds((1ll << 32) - 5));
    EXPECT_EQ(ElapsedMs(start), 1495u);
    // The manual clock lives on this stack frame, so the global must not keep pointing to it.
    os::SetClock(previous);
}

TEST(Centre, CentresAndKeepsOnTheScreen)
{
    // Centring halves the difference of the sizes: (800 - 200) / 2 = 300 and (600 - 100) / 2 =
    // 250. In the second row the right edge would be 1400, 120 past the 1280 wide screen, so the
    // whole rectangle moves left to 1080 and keeps its width.
    struct Case {
        Rect rect;
        Rect reference;
        Rect want;
    } cases[] = {
        {{0, 0, 200, 100}, {0, 0, 800, 600}, {300, 250, 500, 350}},
        {{0, 0, 200, 100}, {1200, 0, 1400, 100}, {1080, 0, 1280, 100}},  // moved back from the right edge
        {{0, 0, 200, 100}, {-300, -300, -100, -200}, {0, 0, 200, 100}},  // never above or left of the screen
        {{0, 0, 201, 101}, {0, 0, 800, 600}, {299, 249, 500, 350}},      // halves toward zero
    };
    for (auto c : cases) {
        CentreRect(c.rect, c.reference, 1280, 1024);
        EXPECT_EQ(c.rect, c.want) << c.want.left << "," << c.want.top;
    }
}

TEST(SelectedFiles, ReadBackInOrderWithinTheBuffer)
{
    ClearSelectedFiles();
    char buffer[300];
    EXPECT_EQ(GetSelectedFile(buffer, sizeof buffer), 0) << "empty list";
    ASSERT_NE(AddSelectedFile("/data/a.dat"), 0);
    ASSERT_NE(AddSelectedFile("/data/bb.dat"), 0);
    // The path has 11 characters. A failed read leaves the cursor alone, so the next call, with 12
    // bytes, still gets this path.
    EXPECT_EQ(GetSelectedFile(buffer, 11), 0) << "no room for the zero";
    EXPECT_EQ(GetSelectedFile(buffer, 12), 1);
    EXPECT_STREQ(buffer, "/data/a.dat");
    EXPECT_EQ(GetSelectedFile(buffer, sizeof buffer), 1);
    EXPECT_STREQ(buffer, "/data/bb.dat");
    EXPECT_EQ(GetSelectedFile(buffer, sizeof buffer), 0) << "past the end";
    AddSelectedFile("/data/late.dat");
    EXPECT_EQ(GetSelectedFile(buffer, sizeof buffer), 0) << "the cursor stays past the end";

    ClearSelectedFiles();
    EXPECT_EQ(AddSelectedFile(std::string(260, 'x').c_str()), 0) << "longer than a path may be";
    EXPECT_EQ(AddSelectedFile(nullptr), 0);
    EXPECT_EQ(AddSelectedFile(std::string(259, 'x').c_str()), 1);
    // After a clear, the next path added can be read again.
    EXPECT_EQ(GetSelectedFile(buffer, sizeof buffer), 1);
    EXPECT_EQ(std::strlen(buffer), 259u);
    ClearSelectedFiles();
}

}  // namespace
