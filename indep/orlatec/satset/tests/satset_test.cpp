/*
 * Checks how satellite slots 1 to 61 map to three bit groups and to nine bytes in a stream. A
 * table drives adding, removing, querying and a round trip through the binary form. Slots out of
 * range and a stream that ends early must both leave the set as it was.
 */
#include "indep/orlatec/satset/satset.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "indep/except/vxbase.h"

namespace {

TEST(SatelliteSetTest, SlotsLandInTheirFieldsAndBytes) {
    // Slots 1 to 32 use bits 0 to 31 of the first group, 33 to 37 bits 0 to 4 of the second, and
    // 38 to 61 bits 0 to 23 of the third. So 33 and 37 give 0x01 + 0x10 = 0x11.
    struct Case {
        std::initializer_list<uint8_t> add;
        std::initializer_list<uint8_t> remove;
        uint32_t gps;
        uint8_t second;
        uint32_t glonass;
        const char* bytes;
    } cases[] = {
        {{}, {}, 0, 0, 0, "\x00\x00\x00\x00" "\x00" "\x00\x00\x00\x00"},
        {{1, 32, 33, 37, 38, 61}, {}, 0x80000001, 0x11, 0x800001,
         "\x01\x00\x00\x80" "\x11" "\x01\x00\x80\x00"},
        {{1, 32, 33, 37, 38, 61}, {33}, 0x80000001, 0x10, 0x800001,
         "\x01\x00\x00\x80" "\x10" "\x01\x00\x80\x00"},
        {{5, 36, 40}, {5, 40}, 0, 0x08, 0, "\x00\x00\x00\x00" "\x08" "\x00\x00\x00\x00"},
    };
    for (const Case& c : cases) {
        VSatelliteSet set;
        for (uint8_t s : c.add)
            set.Add(s);
        for (uint8_t s : c.remove)
            set.Remove(s);
        EXPECT_EQ(set.GetGPSBits(), c.gps);
        EXPECT_EQ(set.GetSecondGroupBits(), c.second);
        EXPECT_EQ(set.GetGlonassBits(), c.glonass);
        for (uint8_t s : c.add)
            EXPECT_EQ(set.Contains(s), std::find(c.remove.begin(), c.remove.end(), s) == c.remove.end()) << int(s);

        std::ostringstream out;
        out << set;
        // The length is passed explicitly because the expected bytes contain zeros, which would
        // end a plain C string.
        EXPECT_EQ(out.str(), std::string(c.bytes, VSatelliteSet::kBinarySize));
        std::istringstream in(out.str());
        VSatelliteSet back;
        in >> back;
        EXPECT_EQ(back, set);
        EXPECT_EQ(in.tellg(), VSatelliteSet::kBinarySize);
    }
}

TEST(SatelliteSetTest, SlotsOutsideOneToSixtyOneAreAssertions) {
    VSatelliteSet set;
    EXPECT_THROW(set.Contains(62), VXAssert);
    EXPECT_THROW(set.Add(0), VXAssert);
    EXPECT_THROW(set.Remove(255), VXAssert);
    EXPECT_EQ(set, VSatelliteSet());
}

TEST(SatelliteSetTest, ShortReadLeavesSetAlone) {
    VSatelliteSet set;
    set.Add(3);
    // Five bytes fill the first two groups but not the third. The set must still hold slot 3
    // alone, which is bit 2, or 4.
    std::istringstream in(std::string("\xFF\xFF\xFF\xFF\x01", 5));
    in >> set;
    EXPECT_TRUE(in.fail());
    EXPECT_EQ(set.GetGPSBits(), 4u);
}

}  // namespace
