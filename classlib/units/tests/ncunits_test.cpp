/*
 * Checks that a unit built from its number and one built from its name agree with the same table
 * row, and that anything else throws NXUnits.
 */
#include <gtest/gtest.h>

#include "classlib/bufstr/nstring.h"
#include "classlib/units/ncunits.h"

namespace {

TEST(NCUnits, TypesAndNames)
{
    struct Case {
        const char* name;
        int type;
        double factor;
    } cases[] = {{"METERS", 0, 1.0}, {"I_FEET", 1, 3.280839895}, {"S_FEET", 2, 3.280833333333}};
    for (const auto& c : cases) {
        NCUnits byType(c.type), byName(c.name);
        EXPECT_EQ(byName.GetType(), c.type);
        EXPECT_EQ(byType.GetFactor(), c.factor);
        EXPECT_STREQ(byType.GetName(), c.name);
    }
    NCUnits copy = NCUnits(2);
    EXPECT_EQ(copy.GetType(), 2);
    EXPECT_EQ(NCUnits().GetType(), NCUnits::METERS);
}

TEST(NCUnits, UnknownUnits)
{
    // The nearest values outside the valid range 0 to 2, one on each side.
    for (int t : {3, -1}) {
        try {
            NCUnits u(t);
            FAIL();
        } catch (const NXUnits& e) {
            EXPECT_EQ(e.Code(), 1275);
            EXPECT_GT(e.Line(), 0);
        }
    }
    EXPECT_THROW(NCUnits("FEET"), NXUnits);
    EXPECT_THROW(NCUnits(static_cast<const char*>(nullptr)), NXUnits);
    EXPECT_THROW(NCUnits("meters"), NXUnits);
    // The case rule is a static of NString, shared by the whole program, so it is set back to true
    // below for the tests that follow.
    NString::CaseSensitive = false;
    EXPECT_EQ(NCUnits("meters").GetType(), 0);
    NString::CaseSensitive = true;
}

}  // namespace
