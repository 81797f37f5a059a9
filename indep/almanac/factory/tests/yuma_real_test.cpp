// Real YUMA almanacs from before and after the 2019 week rollover.

#include <cmath>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

#include "indep/almanac/factory/tests/almtestutil.h"
#include "platform/os/clock.h"
#include "testsupport/realdata.h"

namespace {

// One real file with the reference to load it by and what must come out.
struct YumaCase {
    const char* file;
    int32_t reference;  // week of the computation span, or today
    int week;           // the full week the almanac must carry
    // The loaded almanac holds hundredths of a second, so the comparison multiplies this by 100.
    int toa;            // seconds
    // PRNs from 1 to 32 whose slot must stay empty; slots above 32 are expected empty without
    // being listed.
    std::set<int> missing;
    std::set<int> unhealthy;
};

constexpr int32_t kYumaToday = VAlmanacFactory::kReferenceToday;

// The expected weeks are the files' 10-bit weeks plus whole periods of 1024: 819 + 1024 = 1843 and
// 862 + 1024 = 1886. The reference need not come after the almanac: 1180 still gives 1183.
const YumaCase kYumaFiles[] = {
    {"maast_current_week15.alm", kYumaToday, 2063, 319488, {4}, {}},
    {"almanac.yuma.week0098.503808.txt", kYumaToday, 2146, 503808, {11}, {}},
    {"halsampson_current_week147.alm", kYumaToday, 2195, 589824, {28}, {11}},
    {"mariamank_week150_crlf_tabs.txt", kYumaToday, 2198, 589824, {28}, {11}},
    // Files of the 1999-2019 era load with a computation span in their era.
    {"maast_almyuma46.dat", 1070, 1070, 589824, {12, 14, 28, 32}, {18}},
    {"maast_almyuma159.dat", 1180, 1183, 319488, {12, 16, 19, 32}, {}},
    {"gpstk_gps_almanac_week819.txt", 1850, 1843, 319488, {8}, {}},
    {"orekit_yuma_week862.txt", 1900, 1886, 319488, {4}, {13, 32}},
};

// The file's own values, read line by line with no code of the loader: the
// number after the colon of each labelled line, per PRN.
std::map<int, std::map<std::string, double>> ReadLabelledValues(const std::string& text) {
    std::map<int, std::map<std::string, double>> out;
    std::istringstream in(text);
    std::string line;
    int prn = 0;
    while (std::getline(in, line)) {
        const size_t colon = line.find(':');
        // Title lines are left out by the word "almanac", so they cannot add a label of their own.
        if (colon == std::string::npos || line.find("almanac") != std::string::npos)
            continue;
        const std::string label = line.substr(0, colon);
        // strtod skips blanks and tabs before the number and stops at a carriage return, so the
        // CRLF file with tabs needs no special handling.
        const double value = std::strtod(line.c_str() + colon + 1, nullptr);
        // The ID line switches the PRN before its value is stored, so it and the lines after it go
        // under the new PRN. This relies on ID being the first labelled line of a record.
        if (label == "ID")
            prn = static_cast<int>(value);
        // The label is cut at its first parenthesis: "SQRT(A)  (m 1/2)" becomes "SQRT" and
        // "Af0(s)" becomes "Af0". A label without one, such as "week", is kept whole.
        out[prn][label.substr(0, label.find('('))] = value;
    }
    return out;
}

class YumaRealFiles : public ::testing::TestWithParam<YumaCase> {};

TEST_P(YumaRealFiles, LoadWithFullWeekPublishedElementsAndHealth) {
    const YumaCase& c = GetParam();
    ORBELLE_REAL_DATA(path, std::string("almanac/yuma/") + c.file);
    const almtest::Loaded loaded = almtest::Load(path, kAlmanacCodeYuma, c.reference);
    ASSERT_EQ(loaded.code, kAlmanacCodeYuma);
    const VAlmanac& a = *loaded.almanac;

    const auto published = ReadLabelledValues(almtest::ReadFile(path));
    for (unsigned short n = 1; n <= kAlmanacSlots; ++n) {
        SCOPED_TRACE("slot " + std::to_string(n));
        const bool expected = n <= 32 && !c.missing.count(n);
        // ASSERT ends the test on a mismatch, because the lines below dereference the slot's
        // record.
        ASSERT_EQ(a.IsValid(n), expected);
        if (!expected)
            continue;
        const VAlmanacStruct& r = *a.GetStruct(n);
        EXPECT_EQ(r.reference.GetWeek(), c.week);
        EXPECT_EQ(r.reference.GetTimeOfWeek(), c.toa * 100);
        EXPECT_EQ(a.IsHealthy(n), !c.unhealthy.count(n));
        // at() throws for a PRN or label the file lacks, so a misspelt label fails the test
        // instead of comparing with 0.
        const auto& v = published.at(n);
        EXPECT_EQ(r.health, static_cast<int>(v.at("Health")));
        EXPECT_TRUE(almtest::NearFloat(r.e, v.at("Eccentricity")));
        EXPECT_TRUE(almtest::NearFloat(r.i, v.at("Orbital Inclination")));
        EXPECT_TRUE(almtest::NearFloat(r.OmegaDot, v.at("Rate of Right Ascen")));
        // A record without a SQRT label is expected to load with a sqrtA of 0.
        const double sqrtA = v.count("SQRT") ? v.at("SQRT") : 0;
        EXPECT_TRUE(almtest::NearFloat(r.sqrtA, sqrtA)) << r.sqrtA << " " << sqrtA;
        // The files name this value in one of two ways, so the second label is looked up when the
        // first is absent.
        const double omega0 = v.count("Right Ascen at Week") ? v.at("Right Ascen at Week") : v.at("Right Ascen at TOA");
        EXPECT_TRUE(almtest::NearFloat(r.Omega0, omega0));
        EXPECT_TRUE(almtest::NearFloat(r.omega, v.at("Argument of Perigee")));
        EXPECT_TRUE(almtest::NearFloat(r.M0, v.at("Mean Anom")));
        EXPECT_TRUE(almtest::NearFloat(r.af0, v.at("Af0")));
        EXPECT_TRUE(almtest::NearFloat(r.af1, v.at("Af1")));
    }
}

// Test names may hold only letters, digits and underscores, so "maast_almyuma46.dat" becomes
// "maast_almyuma46_dat". File names must still differ after this replacement.
INSTANTIATE_TEST_SUITE_P(Published, YumaRealFiles, ::testing::ValuesIn(kYumaFiles), [](const auto& info) {
    std::string name = info.param.file;
    for (char& ch : name)
        if (!isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return name;
});

TEST(YumaRealFile, SpotValuesOfTheWeek15Almanac) {
    ORBELLE_REAL_DATA(path, "almanac/yuma/maast_current_week15.alm");
    // No format is given here, so the check on the code below shows that YUMA was recognized from
    // the file.
    const almtest::Loaded loaded = almtest::Load(path, kAlmanacCodeNone, kYumaToday);
    EXPECT_EQ(loaded.code, kAlmanacCodeYuma);
    const VAlmanacStruct& r = *loaded.almanac->GetStruct(1);
    EXPECT_EQ(r.PRN, 1);
    // 319488 s is 31948800 in the hundredths of a second used here.
    EXPECT_EQ(r.reference, GPSTEMPS(2063, 31948800));
    EXPECT_FLOAT_EQ(r.e, 0.9070396423E-002f);
    EXPECT_FLOAT_EQ(r.sqrtA, 5153.603516f);
    EXPECT_FLOAT_EQ(r.Omega0, 0.2301590616E+001f);
    EXPECT_FLOAT_EQ(r.af0, -0.7629394531E-004f);
}

TEST(YumaRealFile, DamagedRecordIsSkippedAndTheRestLoads) {
    ORBELLE_REAL_DATA(path, "almanac/yuma/bad/orekit_wrong_yuma.txt");
    const almtest::Loaded loaded = almtest::Load(path, kAlmanacCodeYuma, 1900);
    EXPECT_EQ(loaded.code, kAlmanacCodeYuma);
    EXPECT_FALSE(loaded.almanac->IsValid(1));  // its Eccentricity line is missing
    for (unsigned short n : {2, 3, 5, 13, 32})
        EXPECT_TRUE(loaded.almanac->IsValid(n)) << n;
    // The health of a record after the damaged one must still be its own.
    EXPECT_FALSE(loaded.almanac->IsHealthy(13));
}

TEST(YumaRealFile, StreamFormRoundTripsByteForByte) {
    ORBELLE_REAL_DATA(path, "almanac/yuma/halsampson_current_week147.alm");
    const almtest::Loaded loaded = almtest::Load(path, kAlmanacCodeYuma, kYumaToday);
    std::ostringstream first(std::ios::binary);
    first << *loaded.almanac;
    // The size the almanac announces must equal the number of bytes it writes.
    EXPECT_EQ(static_cast<int>(first.str().size()), loaded.almanac->GetStreamSize());

    // The target starts as a default almanac, so its type and records must come from the stream.
    VAlmanac back;
    std::istringstream in(first.str(), std::ios::binary);
    in >> back;
    ASSERT_FALSE(in.fail());
    std::ostringstream second(std::ios::binary);
    second << back;
    // Comparing the bytes as well as the objects also catches a difference that operator== might
    // not look at.
    EXPECT_EQ(second.str(), first.str());
    EXPECT_TRUE(back == *loaded.almanac);
    EXPECT_EQ(back.GetType(), kAlmanacCodeYuma);
}

// Without a reference a 10-bit week is never taken years ahead: on
// 2026-12-14 the 2016 almanac (10-bit week 862) is week 1886, not 2910 (2035).
TEST(YumaRealFile, WithoutReferenceTheLatestPeriodNotAfterTodayHolds) {
    ORBELLE_REAL_DATA(path, "almanac/yuma/orekit_yuma_week862.txt");
    // These seconds are 2026-12-14 00:00 UTC, in GPS week 2449. Week 862 + 2048 = 2910 would lie
    // after it, so 862 + 1024 = 1886 holds.
    os::ManualClock clock(std::chrono::system_clock::time_point(std::chrono::seconds(1797206400)));
    os::Clock* previous = os::SetClock(&clock);
    const almtest::Loaded loaded = almtest::Load(path, kAlmanacCodeYuma, kYumaToday);
    // The clock is a local object, so the previous one is put back before the ASSERT can leave the
    // test.
    os::SetClock(previous);
    ASSERT_TRUE(loaded.almanac);
    EXPECT_EQ(loaded.almanac->GetStruct(1)->reference.GetWeek(), 1886);
}

// Placed by a computation span in 2026, the 2016 almanac lands in 2035, the
// nearer period; the factory says so, with both readings, for the user.
TEST(YumaRealFile, PlacementAwayFromTodaysReadingIsTold) {
    ORBELLE_REAL_DATA(path, "almanac/yuma/orekit_yuma_week862.txt");
    os::ManualClock clock(std::chrono::system_clock::time_point(std::chrono::seconds(1797206400)));
    os::Clock* previous = os::SetClock(&clock);
    // 2449 is the week of the clock set above. 2910 is 461 weeks from it and 1886 is 563 away, so
    // the nearer reading is the later one.
    VAlmanacFactory bySpan(path.c_str(), kAlmanacCodeYuma, 2449);
    ASSERT_TRUE(bySpan.CreateAlmanac());
    // 1900 is 14 weeks from 1886, the same reading that today's date gives, so nothing counts as
    // moved.
    VAlmanacFactory byItsEra(path.c_str(), kAlmanacCodeYuma, 1900);
    ASSERT_TRUE(byItsEra.CreateAlmanac());
    os::SetClock(previous);
    const VAlmanacFactory::WeekPlacement& moved = bySpan.GetWeekPlacement();
    EXPECT_EQ(moved.tenBitWeek, 862);
    EXPECT_EQ(moved.placedWeek, 2910);
    EXPECT_EQ(moved.weekByToday, 1886);
    EXPECT_TRUE(moved.Moved());
    const std::string message = sMovedAlmanacWeekMessage(moved);
    // The dates are those of the almanac's time, not of the week's start: week 2910 begins on
    // 2035/10/14, and 319488 s is a little over three days more.
    EXPECT_NE(message.find("week 2910 (2035/10/17)"), std::string::npos) << message;
    EXPECT_NE(message.find("week 1886 (2016/03/02)"), std::string::npos) << message;
    EXPECT_FALSE(byItsEra.GetWeekPlacement().Moved());
    EXPECT_EQ(sMovedAlmanacWeekMessage(byItsEra.GetWeekPlacement()), "");
}

}  // namespace
