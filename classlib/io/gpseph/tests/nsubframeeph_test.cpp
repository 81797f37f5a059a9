#include <gtest/gtest.h>

#include "classlib/io/gpseph/nsubframeeph.h"

namespace kestrova {
namespace {

// PRN 5, 10-bit week 476 (1500), an orbit size, and the given toe and toc
// fields (units of 16 s, 16 bits each).
NSubframes subframes(unsigned toeField, unsigned tocField)
{
    NSubframes sf;
    sf.SetWord(1, 3, 476u << 14);
    sf.SetWord(1, 8, tocField);
    sf.SetWord(2, 10, toeField << 8);
    const unsigned sqrtA = 5153u << 19;
    sf.SetWord(2, 8, sqrtA >> 24);
    sf.SetWord(2, 9, sqrtA & 0xFFFFFF);
    return sf;
}

TEST(SubframeEphemeris, TimesPastTheWeekEndGiveNoOrbit)
{
    const struct {
        unsigned toe, toc;
        bool orbit;
    } cases[] = {
        {450, 450, true},
        {37799, 37799, true},  // 604784 s, the last in the week
        {37800, 450, false},   // 604800 s
        {0xFFFF, 450, false},
        {450, 0xFFFF, false},
    };
    for (const auto& c : cases) {
        NBroadcastEphemeris e;
        e.PRN = 5;
        DecodeSubframes(subframes(c.toe, c.toc), e, NGPSTime(1500, 0));
        NGPSOrbit orbit;
        EXPECT_EQ(BroadcastToOrbit(e, orbit), c.orbit) << c.toe << " " << c.toc;
        if (c.orbit) {
            EXPECT_EQ(orbit.referenceTime, NGPSTime(1500, c.toe * 16.0));
            EXPECT_EQ(orbit.clockTime, NGPSTime(1500, c.toc * 16.0));
        }
    }
}

}  // namespace
}  // namespace kestrova
