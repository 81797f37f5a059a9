// Single text records of the VavUzod and YUMA families: what is read and what
// is skipped.

#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "indep/almanac/factory/tests/almtestutil.h"
#include "indep/parser/vavuzod/novchk.h"
#include "testsupport/realdata.h"

namespace {

// The defaults describe a record that is read, so a test case sets just the field it is about and
// a rejection can be put down to that field. The default PRN 7 is tied to Accepted, which looks in
// slot 7.
struct AlmaFields {
    long prn = 7;
    double e = 0.01;
    long health = 0;
    // Counts the values kept after the "ALMA" tag; 16 keeps the whole line, whose last value is
    // the health.
    int values = 16;
};

// A "$ALMA" line with its checksum written as hexFormat ("%02X" or "%02x").
std::string AlmaLine(const AlmaFields& f, const char* hexFormat = "%02X", bool star = true) {
    char body[400];
    std::snprintf(body, sizeof body,
                  "ALMA,%ld,%.8e,61440.0,1527,-7.9e-09,1.0,0.5,-0.5,1.0e-05,1.0e-12,1.4e-04,26559513.4,0.95,1,0,%ld",
                  f.prn, f.e, f.health);
    std::string text = body;
    // Each pass cuts the last comma and what follows it, so values = 15 takes one pass and loses
    // the health. The cut comes before the checksum is computed, so a short record still carries a
    // matching sum and is turned down for its length alone.
    for (int dropped = 16; dropped > f.values; --dropped)
        text.erase(text.rfind(','));
    // The sum is the XOR of the characters between '$' and '*', neither of which is part of it.
    unsigned char x = 0;
    for (char c : text)
        x ^= static_cast<unsigned char>(c);
    char sum[8];
    std::snprintf(sum, sizeof sum, hexFormat, x);
    // With star false both the '*' and the two digits are left out.
    return "$" + text + (star ? std::string("*") + sum : std::string()) + "\r\n";
}

// Loads the line as the sole content of a file and tells whether slot 7 was filled. A parser
// exception counts as "not read", while an exception of another type leaves the function and fails
// the test. A record for another PRN gives false here even if it was read.
bool Accepted(const std::string& line) {
    testsupport::TempDir dir;
    almtest::WriteFile(dir / "one.log", line);
    try {
        // The reference week 1520 lies seven weeks before the 1527 written in the line, so the two
        // agree on the era.
        const almtest::Loaded loaded = almtest::Load(dir / "one.log", kAlmanacCodeVavUzod, 1520);
        return loaded.code == kAlmanacCodeVavUzod && loaded.almanac->IsValid(7);
    } catch (const VAlmanacAbstractParser::VXAlmanacParser&) {
        return false;
    }
}

TEST(VavUzodTextRecords, ChecksumsAreReadInEitherCase) {
    struct Case {
        std::string record;
        bool ok;
    };
    // The first bodies are chosen so that the sum contains a letter: 0x1A alone gives 1A, and 0x20
    // ^ 0x0A gives 2A. "AB" gives 0x41 ^ 0x42 = 03. In "$A*B*41" the 41 would fit "A" alone, yet
    // the second star makes the record fail.
    const Case cases[] = {
        {"$\x1a*1a", true}, {"$\x1a*1A", true}, {"$\x20\x0a*2a", true}, {"$\x20\x0a*2A", true},
        {"$AB*03", true},    {"$AB*04", false},   {"$AB*0", false},          {"$AB*0G", false},
        {"$AB", false},      {"$A*B*41", false},
    };
    // The length passed is size() + 1, so it counts the terminating null as well.
    for (const Case& c : cases)
        EXPECT_EQ(vVavUzodTextChecksumOk(c.record.c_str(), static_cast<int>(c.record.size() + 1)), c.ok) << c.record;
}

TEST(VavUzodTextRecords, WhatIsReadAndWhatIsSkipped) {
    AlmaFields plain;
    EXPECT_TRUE(Accepted(AlmaLine(plain)));
    EXPECT_TRUE(Accepted(AlmaLine(plain, "%02x")));
    EXPECT_FALSE(Accepted(AlmaLine(plain, "%02X", false))) << "no star";
    std::string wrong = AlmaLine(plain);
    // The offset 2 from the star is the second checksum digit. Flipping its lowest bit turns it
    // into another character, such as '6' into '7', so the sum can no longer match while the line
    // keeps its length.
    wrong[wrong.find('*') + 2] ^= 1;
    EXPECT_FALSE(Accepted(wrong)) << "wrong checksum";

    struct Case {
        const char* what;
        AlmaFields f;
        bool read;
    };
    // Health 63 and 64 sit on both sides of the limit. The designated initializers leave the other
    // members at their accepted defaults.
    const Case cases[] = {
        {"15 values", {.values = 15}, false},
        {"PRN 41", {.prn = 41}, false},
        {"e 0.031", {.e = 0.031}, false},
        {"health 64", {.health = 64}, false},
        {"health 63", {.health = 63}, true},
        {"e -5e-8 within the tolerance", {.e = -5e-8}, true},
    };
    for (const Case& c : cases) {
        AlmaFields f = c.f;
        // Accepted would answer false for PRN 41 wherever the record ended up, so this case needs
        // a check of its own.
        if (f.prn == 41) {
            // Slot 7 must then stay empty: load and look for any slot.
            testsupport::TempDir dir;
            almtest::WriteFile(dir / "one.log", AlmaLine(f));
            // When the one record in the file is skipped, nothing is left to load and Load throws
            // instead of returning an empty almanac.
            EXPECT_THROW(almtest::Load(dir / "one.log", kAlmanacCodeVavUzod, 1520),
                         VAlmanacAbstractParser::VXAlmanacParser);
            continue;
        }
        EXPECT_EQ(Accepted(AlmaLine(f)), c.read) << c.what;
    }
}

TEST(YumaTextRecords, GlonassAlmanacIsNotYuma) {
    ORBELLE_REAL_DATA(path, "almanac/yuma/maast_current_week15.alm");
    // Search text and replacement are both 11 characters long, so the edit shifts nothing else in
    // the file.
    std::string text = almtest::ReadFile(path);
    for (size_t at = text.find("almanac for"); at != std::string::npos; at = text.find("almanac for", at + 1))
        text.replace(at, 11, "almanac GLO");
    testsupport::TempDir dir;
    almtest::WriteFile(dir / "glo.alm", text);
    EXPECT_THROW(almtest::Load(dir / "glo.alm", kAlmanacCodeYuma, -1), VAlmanacAbstractParser::VXAlmanacParser);
}

TEST(YumaTextRecords, MissingLineSkipsOnlyItsRecord) {
    ORBELLE_REAL_DATA(path, "almanac/yuma/gpstk_gps_almanac_week819.txt");
    std::string text = almtest::ReadFile(path);
    const size_t af1 = text.find("Af1(s/s)");
    // The + 1 takes the newline too, so the line disappears instead of staying behind as a blank
    // one.
    text.erase(af1, text.find('\n', af1) + 1 - af1);  // PRN 1 loses its Af1 line
    testsupport::TempDir dir;
    almtest::WriteFile(dir / "cut.alm", text);
    const almtest::Loaded loaded = almtest::Load(dir / "cut.alm", kAlmanacCodeYuma, 1850);
    EXPECT_FALSE(loaded.almanac->IsValid(1));
    EXPECT_TRUE(loaded.almanac->IsValid(2));
    // The file's week 819 is placed near the reference 1850: 819 + 1024 = 1843.
    EXPECT_EQ(loaded.almanac->GetStruct(2)->reference.GetWeek(), 1843);
}

// A week is held in 16 signed bits: a larger one would wrap to a negative week.
TEST(YumaTextRecords, WeekBeyondWhatAnAlmanacHoldsSkipsItsRecord) {
    ORBELLE_REAL_DATA(path, "almanac/yuma/gpstk_gps_almanac_week819.txt");
    const std::string original = almtest::ReadFile(path);
    // This is the line end just before the title of PRN 2; replacements stop there so that the
    // second record keeps its valid week.
    const size_t secondRecord = original.rfind('\n', original.find("PRN-02"));
    ASSERT_NE(secondRecord, std::string::npos);
    testsupport::TempDir dir;
    // 32768 is the first value that does not fit. In 16 signed bits 40000 would turn into -25536,
    // and 65536 into 0, which looks like a valid week.
    for (const std::string written : {"32768", "40000", "65536"}) {
        SCOPED_TRACE(written);
        std::string text = original;
        // PRN 1's week, in its title line and its week line
        for (size_t at = text.find("819"); at < secondRecord; at = text.find("819", at + written.size()))
            text.replace(at, 3, written);
        almtest::WriteFile(dir / "week.alm", text);
        const almtest::Loaded loaded = almtest::Load(dir / "week.alm", kAlmanacCodeYuma, 1850);
        EXPECT_FALSE(loaded.almanac->IsValid(1));
        EXPECT_TRUE(loaded.almanac->IsValid(2));
    }
}

// The week comes from the record's week field, never from the title or from
// the "Right Ascen at Week" label.
TEST(YumaTextRecords, WeekIsTheWeekField) {
    // The week field is the same in each case below, so just the title can make a difference.
    const std::string fields =
        "ID:                         01\n"
        "Health:                     000\n"
        "Eccentricity:               0.9070396423E-002\n"
        "Time of Applicability(s):  319488.0000\n"
        "Orbital Inclination(rad):   0.9763811683\n"
        "Rate of Right Ascen(r/s):  -0.7783181344E-008\n"
        "SQRT(A)  (m 1/2):           5153.603516\n"
        "Right Ascen at Week(rad):   0.2301590616E+001\n"
        "Argument of Perigee(rad):   0.741524665\n"
        "Mean Anom(rad):             0.1535780669E+001\n"
        "Af0(s):                    -0.7629394531E-004\n"
        "Af1(s/s):                  -0.1091393642E-010\n"
        "week:                       2063\n";
    struct Case {
        const char* title;
        int week;
    };
    // A loader that took week 100 from the first title would end near the reference 2060 at 100 +
    // 2048 = 2148, not at 2063. The last title has no week at all.
    const Case cases[] = {
        {"******** Week 100 almanac for PRN-01 ********\n", 2063},
        {"******** Week 2063 almanac for PRN-01 ********\n", 2063},
        {"******** almanac for PRN-01 ********\n", 2063},
    };
    testsupport::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        almtest::WriteFile(dir / "one.alm", c.title + fields);
        const almtest::Loaded loaded = almtest::Load(dir / "one.alm", kAlmanacCodeYuma, 2060);
        ASSERT_TRUE(loaded.almanac->IsValid(1));
        EXPECT_EQ(loaded.almanac->GetStruct(1)->reference.GetWeek(), c.week);
    }
}
}  // namespace
