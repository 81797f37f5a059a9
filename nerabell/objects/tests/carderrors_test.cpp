// The texts of the error codes receivers report about their cards.

#include <gtest/gtest.h>

#include "nerabell/objects/commbase.h"

namespace {

using nerabell::CardCodeTextId;

TEST(CardErrors, CodesGiveTheirTexts) {
    struct Case {
        int32_t code, text;
    } cases[] = {
        {17, 2001},  {19, 2021},  {21, 2021},  {20, 2520},  {25, 2525},   {80, 2580},   {83, 2583},
        {84, 2584},  {0, 2000},   {18, 2000},  {255, 2000}, {256, 256},   {3005, 3005},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CardCodeTextId(c.code), c.text) << c.code;
}

}  // namespace
