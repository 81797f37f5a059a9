#include "indep/convert/dblcnvt.h"

#include <gtest/gtest.h>

#include <cmath>

#include "indep/except/vxbase.h"

namespace {

TEST(StringToDoubleTest, ValidAndInvalidTexts) {
    struct Case {
        const char* text;
        bool valid;
        double value;
    } cases[] = {
        {"", true, 0},
        {"12.5", true, 12.5},
        {"  -3.25e2 ", true, -325},
        {"+0007", true, 7},
        {"0.00001e305", true, 1e300},
        {"1.5E-5", true, 1.5e-5},
        {"12345e-303", true, 12345e-303},  // the exponent's sign counts
        {".5", true, 0.5},
        {"-", true, 0},
        {"1e400", false, HUGE_VAL},
        {"-1e400", false, -HUGE_VAL},
        {"1e-400", false, HUGE_VAL},
        {"12345e303", false, HUGE_VAL},
        {"1,234.5", false, HUGE_VAL},  // no thousands separators
        {"12abc", false, HUGE_VAL},
        {"1.2.3", false, HUGE_VAL},
        {"- 5", false, -HUGE_VAL},
        {"0x10", false, HUGE_VAL},
    };
    for (const Case& c : cases) {
        double value = 42;
        EXPECT_EQ(boStringToDouble(c.text, &value), c.valid) << '"' << c.text << '"';
        EXPECT_DOUBLE_EQ(value, c.value) << '"' << c.text << '"';
    }
    double value;
    EXPECT_THROW(boStringToDouble(nullptr, &value), VXInvalidPtr);
}

TEST(StringToDoubleTest, LongLikeAtol) {
    EXPECT_EQ(lStrToLong(" -42abc"), -42);
    EXPECT_EQ(lStrToLong("abc"), 0);
}

}  // namespace
