/*
 * Pins down the almanac's stream bytes, slot placement, argument checks, comparison and copying.
 * Two builders make a typical GPS and a typical GLONASS record, and StreamOf turns a whole almanac
 * into bytes, so that layouts and copies can be checked exactly. The expected offsets are worked
 * out by hand from the 136-byte record, so a change of field order or width shows up here.
 */
#include "indep/almanac/almanac/almanac.h"

#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "indep/except/vxbase.h"
#include "classlib/base/bytefield.h"

namespace {

// The elements are the same for every PRN, so records from two calls differ only in their number.
VAlmanacStruct GpsRecord(uint16_t prn) {
    VAlmanacStruct r;
    r.PRN = prn;
    r.health = 0;
    r.reference = GPSTEMPS(2063, 31948800);
    r.e = 0.009070396f;
    r.i = 0.9763811683f;
    r.OmegaDot = -7.783181344e-9f;
    r.sqrtA = 5153.603516f;
    r.Omega0 = 2.301590616f;
    r.omega = 0.741524665f;
    r.M0 = 1.535780669f;
    r.af0 = -7.629394531e-5f;
    r.af1 = -1.091393642e-11f;
    return r;
}

VAlmanacStruct GlonassRecord(int slot) {
    VAlmanacStruct r;
    // PRN and gloNumber both carry slot + 37, so the record passes IsValid in the slot where
    // SetRecord puts it.
    r.PRN = static_cast<uint16_t>(slot + 37);
    r.i = 0.9424778f;
    r.gloReference = GPSTEMPS(1525, 26000000);
    r.gloSlot = slot;
    r.gloNumber = slot + 37;
    r.frequencyChannel = -7;
    r.satelliteType = 1;
    r.lambda = 1.25;
    r.tLambda = 33000.5;
    r.deltaT = -2655.3;
    return r;
}

// Comparing these bytes is stricter than operator==, which ignores the name and type and allows a
// tolerance.
std::string StreamOf(const VAlmanac& a) {
    std::ostringstream out(std::ios::binary);
    out << a;
    return out.str();
}

TEST(AlmanacModel, DefaultAlmanacIsEmptyAndStreamsTo8307Bytes) {
    VAlmanac a;
    EXPECT_STREQ(a.GetName(), "<none>");
    EXPECT_EQ(a.GetType(), 0u);
    VAlmanacStruct out;
    for (unsigned short n = 1; n <= 61; ++n) {
        EXPECT_FALSE(a.IsValid(n));
        EXPECT_FALSE(a.GetRecord(n, &out));
    }
    const std::string bytes = StreamOf(a);
    ASSERT_EQ(bytes.size(), 8307u);
    EXPECT_EQ(a.GetStreamSize(), 8307);
    // Two length bytes, six of name, the terminator and two of type make 11. The explicit count is
    // needed because the literal contains zero bytes.
    EXPECT_EQ(bytes.substr(0, 11), std::string("\x06\x00<none>\x00\x00\x00", 11));
    EXPECT_EQ(bytes.find_first_not_of('\0', 11), std::string::npos);
}

TEST(AlmanacModel, RecordLayoutIsTheFixed136ByteForm) {
    VAlmanac a("x", 0);
    a.SetRecord(GpsRecord(3));
    a.SetRecord(GlonassRecord(2));
    const std::string bytes = StreamOf(a);
    // A one-letter name gives a 6-byte header, so slot n starts at 6 + (n - 1) * 136.
    const std::string gps = bytes.substr(6 + 2 * 136, 136);
    // PRN 3, health 0, then the time: 0x080f is week 2063 and 0x01e78000 is 31948800.
    EXPECT_EQ(gps.substr(0, 10), std::string("\x03\x00\x00\x00\x0f\x08\x00\x80\xe7\x01", 10));
    EXPECT_EQ(bytefield::GetLE<float>(gps.data() + 10), 0.009070396f);
    // The GLONASS part starts at byte 46 and stays zero in a GPS record.
    EXPECT_EQ(gps.find_first_not_of('\0', 46), std::string::npos);

    // GLONASS slot 2 is table slot 2 + 37 = 39 (0x27), with 38 records before it.
    const std::string glo = bytes.substr(6 + 38 * 136, 136);
    EXPECT_EQ(glo.substr(0, 2), std::string("\x27\x00", 2));
    EXPECT_EQ(glo.substr(46, 6), std::string("\xf5\x05\x80\xba\x8c\x01", 6));
    // Slot 2, number 39, channel -7 in two's complement and type 1, each in four bytes.
    EXPECT_EQ(glo.substr(52, 16), std::string("\x02\0\0\0\x27\0\0\0\xf9\xff\xff\xff\x01\0\0\0", 16));
    // The doubles start at byte 72 with tLambda, so lambda is at 80.
    EXPECT_EQ(bytefield::GetLE<double>(glo.data() + 80), 1.25);
}

TEST(AlmanacModel, StreamRoundTripsByteForByte) {
    VAlmanac a("/data/almanac/current.alm", 0x10005);
    for (uint16_t prn : {1, 7, 32, 33})
        a.SetRecord(GpsRecord(prn));
    a.SetRecord(GlonassRecord(1));
    a.SetRecord(GlonassRecord(24));
    const std::string first = StreamOf(a);
    EXPECT_EQ(static_cast<int>(first.size()), a.GetStreamSize());

    VAlmanac b;
    std::istringstream in(first, std::ios::binary);
    in >> b;
    // good() also shows that reading stopped exactly at the last byte, without running into the
    // end of the input.
    ASSERT_TRUE(in.good());
    EXPECT_STREQ(b.GetName(), a.GetName());
    EXPECT_EQ(b.GetType(), 5u);  // only the low 16 bits are stored
    // The name has 25 characters and the rest of the header 5 bytes, so this compares the records
    // alone.
    EXPECT_EQ(StreamOf(b).substr(5 + 25), first.substr(5 + 25));
    EXPECT_TRUE(a == b);
    EXPECT_EQ(StreamOf(b).size(), first.size());
}

TEST(AlmanacModel, DamagedStreamsFail) {
    VAlmanac a("name", 2);
    a.SetRecord(GpsRecord(4));
    const std::string good = StreamOf(a);

    struct Case {
        const char* what;
        std::string bytes;
    };
    std::string noTerminator = good;
    // With the name "name" in bytes 2 to 5, byte 6 is its terminator.
    noTerminator[6] = 'X';
    const Case cases[] = {
        {"truncated records", good.substr(0, good.size() - 1)},
        {"truncated header", good.substr(0, 3)},
        {"empty", ""},
        {"name not followed by its 0 byte", noTerminator},
        {"length says more than is there", std::string("\xff\xff", 2) + "abc"},
    };
    for (const Case& c : cases) {
        VAlmanac b;
        std::istringstream in(c.bytes, std::ios::binary);
        in >> b;
        EXPECT_TRUE(in.fail()) << c.what;
    }
}

TEST(AlmanacModel, VersionedStreamsAcceptOnlyVersion1_0) {
    VAlmanac a("v", 5);
    a.SetRecord(GpsRecord(9));
    std::ostringstream out(std::ios::binary);
    // The versioned streams keep a pointer to the version, so it must be a variable that outlives
    // them.
    VStreamVersion v10{1, 0};
    VVersionedOStream vout(out, v10);
    vout << a;
    EXPECT_EQ(out.str(), StreamOf(a));

    VStreamVersion v11{1, 1};
    VVersionedOStream bad(out, v11);
    // The refusal comes before any output, so out still holds just the good almanac that is read
    // back below.
    EXPECT_THROW(bad << a, VXAssert);

    VAlmanac untouched("keep", 3);
    std::istringstream in(out.str(), std::ios::binary);
    VVersionedIStream vin(in, v11);
    vin >> untouched;
    EXPECT_TRUE(in.bad());
    EXPECT_STREQ(untouched.GetName(), "keep");
    EXPECT_EQ(untouched.GetType(), 3u);

    VAlmanac read;
    std::istringstream in2(out.str(), std::ios::binary);
    VVersionedIStream vin2(in2, v10);
    vin2 >> read;
    EXPECT_TRUE(in2.good());
    EXPECT_TRUE(read == a);
    EXPECT_EQ(read.GetType(), 5u);
}

TEST(AlmanacModel, SetRecordPlacesByGlonassNumberThenPrn) {
    struct Case {
        uint16_t prn;
        int32_t gloNumber;
        unsigned short slot;
    };
    // The cases cover a PRN alone, a GLONASS number alone, both at once with the GLONASS number
    // winning, and the last slot.
    for (const Case& c : {Case{45, 0, 45}, Case{0, 45, 45}, Case{7, 50, 50}, Case{61, 0, 61}}) {
        VAlmanac a;
        VAlmanacStruct r;
        r.PRN = c.prn;
        r.gloNumber = c.gloNumber;
        a.SetRecord(r);
        for (unsigned short n = 1; n <= 61; ++n)
            EXPECT_EQ(a.GetStruct(n)->PRN != 0 || a.GetStruct(n)->gloNumber != 0, n == c.slot)
                << c.prn << "/" << c.gloNumber << " slot " << n;
    }
    // PRN 0 and 62 lie just outside the range, and without a GLONASS number nothing else names a
    // slot.
    VAlmanac a;
    VAlmanacStruct nowhere;
    EXPECT_THROW(a.SetRecord(nowhere), VXAssert);
    nowhere.PRN = 62;
    EXPECT_THROW(a.SetRecord(nowhere), VXAssert);
}

TEST(AlmanacModel, AccessorsCheckTheirArguments) {
    VAlmanac a;
    VAlmanacStruct out;
    EXPECT_THROW(a.GetRecord(0, &out), VXAssert);
    EXPECT_THROW(a.GetRecord(62, &out), VXAssert);
    // The null pointer is refused even though slot 1 is empty and nothing would be copied.
    EXPECT_THROW(a.GetRecord(1, nullptr), VXInvalidPtr);
    EXPECT_THROW(VAlmanac(nullptr, 1), VXInvalidPtr);
    EXPECT_THROW(a.SetName(nullptr), VXInvalidPtr);
    a.SetName("other");
    EXPECT_STREQ(a.GetName(), "other");
}

TEST(AlmanacModel, ValidityAndHealth) {
    VAlmanac a;
    VAlmanacStruct r = GpsRecord(8);
    a.SetRecord(r);
    *a.GetStruct(7) = r;  // slot 7 holding PRN 8
    EXPECT_FALSE(a.IsValid(7));
    EXPECT_TRUE(a.IsValid(8));
    EXPECT_TRUE(a.IsHealthy(8));
    a.GetStruct(8)->health = 63;
    EXPECT_FALSE(a.IsHealthy(8));

    VAlmanacStruct g = GlonassRecord(5);
    a.SetRecord(g);
    // GLONASS slot 5 is table slot 5 + 37 = 42.
    EXPECT_TRUE(a.IsValid(42));
    EXPECT_TRUE(a.IsHealthy(42));
    a.GetStruct(42)->gloHealth = 1;
    EXPECT_FALSE(a.IsHealthy(42));  // the GLONASS health field, not the GPS word
}

TEST(AlmanacModel, ComparisonWithinTolerance) {
    VAlmanacStruct a = GpsRecord(1), b = GpsRecord(1);
    // These differ by less than 1e-9, far inside the limit of about 1e-7.
    a.e = 0.01f;
    b.e = 0.0100000005f;
    EXPECT_TRUE(a == b);
    // As floats these are about 1.8e-7 apart, just over the limit of 1.5e-7 at 0.5.
    a.e = 0.5f;
    b.e = 0.5000002f;
    EXPECT_FALSE(a == b);
    b = a;
    // Times have no tolerance, so a single unit makes the records differ.
    b.reference = GPSTEMPS(2063, 31948801);
    EXPECT_FALSE(a == b);

    VAlmanac x, y;
    x.SetRecord(GlonassRecord(3));
    VAlmanacStruct moved = GlonassRecord(3);
    moved.lambda += 0.001;
    y.SetRecord(moved);
    EXPECT_TRUE(x != y);  // a GLONASS-only change is a change
    EXPECT_TRUE(x == x);

    VAlmanac named("a", 1), other("b", 2);
    EXPECT_TRUE(named == other);  // name and type do not take part
}

TEST(AlmanacModel, CopyAndAssignment) {
    VAlmanac a("source", 7);
    a.SetRecord(GpsRecord(12));
    VAlmanac b(a);
    EXPECT_EQ(StreamOf(b), StreamOf(a));
    VAlmanac c;
    c = a;
    EXPECT_EQ(StreamOf(c), StreamOf(a));
    // Self-assignment must leave the almanac as it was.
    c = c;
    EXPECT_EQ(StreamOf(c), StreamOf(a));
    // Changing the copy must not reach the source, which proves that the tables are separate.
    b.GetStruct(12)->e = 0.02f;
    EXPECT_TRUE(a.GetStruct(12)->e != 0.02f);
}

}  // namespace
