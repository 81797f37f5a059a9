/*
 * Checks the binary form, equality and norms of a point against one shared sample. The sample is
 * written to a string stream, its bytes are read back at fixed offsets, and the same bytes are
 * streamed into a second point for comparison. The remaining tests change, measure or cut short
 * that sample, so a new value in it also changes their expected numbers.
 */
#include "indep/orlatec/satset/gpspoint.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <sstream>

namespace {

GPSPOINT samplePoint() {
    GPSPOINT p;
    p.time = GPSTEMPS(2100, 12345678);
    p.coordinates[0] = 1.5;
    p.coordinates[1] = -2.25;
    p.coordinates[2] = 100.125;
    p.quality[0] = 3;
    p.quality[1] = 4;
    p.qualityCount = 7;
    p.deviations[0] = 1;
    p.deviations[1] = 2;
    p.deviations[2] = 2;
    p.deviations[3] = 4;
    p.extra[0] = 9.5;
    p.extra[1] = -1;
    p.satellites.Add(2);
    p.satellites.Add(40);
    p.status = 0xBEEF;
    return p;
}

// The bytes are copied rather than read through a cast pointer because fields follow one another
// without padding: the first double starts at offset 6, which is not aligned for it.
template <class T>
T readAt(const std::string& bytes, std::size_t offset) {
    T value;
    std::memcpy(&value, bytes.data() + offset, sizeof value);  // this test runs little-endian
    return value;
}

TEST(GPSPointTest, BinaryFormHasFieldsAtTheirOffsets) {
    std::ostringstream out;
    out << samplePoint();
    std::string bytes = out.str();
    // 2 + 4 bytes of time, 24 of coordinates, 8 of quality, 4 of count, 16 of deviations, 16 of
    // extra, 9 of satellites and 2 of status make 85.
    ASSERT_EQ(bytes.size(), 85u);
    EXPECT_EQ(readAt<int16_t>(bytes, 0), 2100);
    EXPECT_EQ(readAt<int32_t>(bytes, 2), 12345678);
    EXPECT_EQ(readAt<double>(bytes, 6), 1.5);
    EXPECT_EQ(readAt<double>(bytes, 14), -2.25);
    EXPECT_EQ(readAt<double>(bytes, 22), 100.125);
    EXPECT_EQ(readAt<float>(bytes, 30), 3.0f);
    EXPECT_EQ(readAt<float>(bytes, 34), 4.0f);
    EXPECT_EQ(readAt<int32_t>(bytes, 38), 7);
    EXPECT_EQ(readAt<float>(bytes, 42), 1.0f);
    EXPECT_EQ(readAt<float>(bytes, 54), 4.0f);
    EXPECT_EQ(readAt<double>(bytes, 58), 9.5);
    EXPECT_EQ(readAt<double>(bytes, 66), -1.0);
    // Slot 2 is bit 1 of the first satellite word, giving 2; slot 40 is bit 2 of the last word,
    // giving 4.
    EXPECT_EQ(readAt<uint32_t>(bytes, 74), 2u);
    EXPECT_EQ(readAt<uint8_t>(bytes, 78), 0u);
    EXPECT_EQ(readAt<uint32_t>(bytes, 79), 4u);
    EXPECT_EQ(readAt<uint16_t>(bytes, 83), 0xBEEF);

    std::istringstream in(bytes);
    GPSPOINT back;
    in >> back;
    EXPECT_EQ(back, samplePoint());
    // Equality does not look at status or deviations, so they are compared on their own.
    EXPECT_EQ(back.status, 0xBEEF);
    EXPECT_EQ(back.deviations[3], 4.0f);
    EXPECT_EQ(back.extra[0], 9.5);
}

TEST(GPSPointTest, EqualityIgnoresQualityAndDeviations) {
    GPSPOINT a = samplePoint();
    GPSPOINT b = a;
    b.deviations[0] = 99;
    b.quality[1] = 0;
    b.status = 0;
    EXPECT_EQ(a, b);
    b.satellites.Add(61);
    EXPECT_FALSE(a == b);
    EXPECT_EQ(GPSPOINT(), GPSPOINT());
}

// The deviations 1, 2, 2, 4 give whole roots for the longer sums: 1+4+4 = 9 and 1+4+4+16 = 25.
TEST(GPSPointTest, Norms) {
    GPSPOINT p = samplePoint();
    EXPECT_EQ(p.QualityNorm(), 5.0L);
    EXPECT_NEAR(static_cast<double>(p.DeviationNorm12()), std::sqrt(5.0), 1e-12);
    EXPECT_EQ(p.DeviationNorm123(), 3.0L);
    EXPECT_EQ(p.DeviationNorm1234(), 5.0L);
    EXPECT_NEAR(static_cast<double>(p.DeviationNorm34()), std::sqrt(20.0), 1e-12);
}

TEST(GPSPointTest, TruncatedRecordIsNotRead) {
    std::ostringstream out;
    out << samplePoint();
    // Byte 80 lies inside the last satellite word, so the read fails late, after most fields were
    // available.
    std::istringstream in(out.str().substr(0, 80));
    GPSPOINT p;
    in >> p;
    EXPECT_TRUE(in.fail());
    EXPECT_EQ(p, GPSPOINT());
}

}  // namespace
