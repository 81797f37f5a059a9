/*
 * Checks that fields are cut from fixed-column lines by position and width, and that numbers in
 * them read the same in every locale.
 */
#include "classlib/io/ncolumns.h"

#include <clocale>

#include <gtest/gtest.h>

TEST(ColumnFieldTest, FieldsAreCutToTheLine)
{
    // Columns count from 1. The line has 11 characters, so ten columns from 9 give only "ABC", and
    // columns 0, 12 and 40 give nothing.
    const std::string_view line = "  12.5  ABC";
    EXPECT_EQ(ColumnField(line, 1, 6), "  12.5");
    EXPECT_EQ(ColumnField(line, 9, 10), "ABC");
    EXPECT_EQ(ColumnField(line, 12, 3), "");
    EXPECT_EQ(ColumnField(line, 40, 3), "");
    EXPECT_EQ(ColumnField(line, 0, 3), "");
    EXPECT_EQ(TrimBlanks("  x y \r"), "x y");
}

TEST(ColumnFieldTest, NumbersReadFortranExponentsInEveryLocale)
{
    struct Case {
        const char* text;
        bool ok;
        double value;
    } cases[] = {
        {" 1.5D-05", true, 1.5e-05},  {"1.5d-05", true, 1.5e-05}, {"-0.123E+02 ", true, -12.3},
        {"      ", false, 0},          {"12.3x", false, 0},         {"nan", false, 0},
    };
    // A comma-decimal locale, when the machine has one, must not change the reading.
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    // The name is copied because a later setlocale call may overwrite the returned string.
    std::string saved = old ? old : "C";
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    for (const Case& c : cases) {
        // The 7 must survive a failed read: the output is written only on success.
        double v = 7;
        EXPECT_EQ(ColumnReal(c.text, &v), c.ok) << c.text;
        EXPECT_DOUBLE_EQ(v, c.ok ? c.value : 7) << c.text;
    }
    int i = 3;
    EXPECT_TRUE(ColumnInt("  42 ", &i));
    EXPECT_EQ(i, 42);
    EXPECT_FALSE(ColumnInt(" 4 2", &i));
    EXPECT_EQ(i, 42);
    std::setlocale(LC_NUMERIC, saved.c_str());
}
