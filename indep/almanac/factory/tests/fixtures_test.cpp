// Every almanac family without a real file here, loaded from the fixtures that
// testdata/almanac/make_fixtures.py writes from the published layouts.

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "indep/almanac/factory/tests/almtestutil.h"
#include "testsupport/realdata.h"

namespace {

struct FixtureCase {
    const char* file;
    unsigned guess;      // the code the user chose
    int32_t reference;   // the computation span's week, for 10-bit weeks
    unsigned code;       // the code that must recognise the file
    const char* slots;
};

// Reference weeks: the era the fixture's 10-bit weeks belong to.
constexpr int32_t kIn2000 = 1060, kIn2009 = 1520, kIn2015 = 1840, kToday = VAlmanacFactory::kReferenceToday;

class AlmanacFixtures : public ::testing::TestWithParam<FixtureCase> {};

TEST_P(AlmanacFixtures, LoadsSlotsWeeksHealthAndElements) {
    const FixtureCase& c = GetParam();
    const auto path = testsupport::testdataRoot() / "almanac" / c.file;
    const almtest::Loaded loaded = almtest::Load(path, c.guess, c.reference);
    EXPECT_EQ(loaded.code, c.code);
    EXPECT_EQ(loaded.almanac->GetType(), c.code);
    EXPECT_STREQ(loaded.almanac->GetName(), path.c_str());
    EXPECT_EQ(almtest::SlotList(*loaded.almanac), c.slots);
    almtest::ExpectMatchesFixture(*loaded.almanac, path.string() + ".expected");
}

// The file's bytes held in memory load as the file does: the same family,
// records, name and skipped records.
TEST_P(AlmanacFixtures, LoadsTheSameFromTheFilesBytes) {
    const FixtureCase& c = GetParam();
    const auto path = testsupport::testdataRoot() / "almanac" / c.file;
    VAlmanacFactory fromFile(path.c_str(), c.guess, c.reference);
    const std::string bytes = almtest::ReadFile(path);
    VAlmanacFactory fromBytes(bytes, path.c_str(), c.guess, c.reference);
    EXPECT_EQ(fromBytes.GetCode(), fromFile.GetCode());
    const std::unique_ptr<VAlmanac> expected = fromFile.CreateAlmanac();
    const std::unique_ptr<VAlmanac> loaded = fromBytes.CreateAlmanac();
    EXPECT_TRUE(*loaded == *expected);
    EXPECT_STREQ(loaded->GetName(), expected->GetName());
    EXPECT_EQ(fromBytes.GetSkippedRecordNames(), fromFile.GetSkippedRecordNames());
}

// Whatever the user guessed: the guessed family when it reads the file, else
// the first in code order that does (codes sharing a reader each read it);
// the same from the file and from its bytes.
TEST(AlmanacGuesses, EachGuessTakesItsFamilyOrTheFirstThatReadsTheFile) {
    const struct {
        const char* file;
        std::vector<unsigned> readers;  // the codes whose reader reads it
    } cases[] = {
        {"corvaleq_almanaca.log", {1, 7, 9}}, {"corvaleq_binary.log", {1, 7, 9}}, {"vavuzod_alma.log", {2}},
        {"vavuzod_ras66.bin", {2}},           {"pellion.bin", {3, 8}},             {"hlq_form1.alm", {4}},
        {"hlq_form2.alm", {4}},               {"ashtech_ufile.bin", {6}},
    };
    for (const auto& c : cases) {
        const auto path = testsupport::testdataRoot() / "almanac" / c.file;
        const std::string bytes = almtest::ReadFile(path);
        for (unsigned guess = kAlmanacCodeNone; guess < kAlmanacCodeNothing; ++guess) {
            const bool reads = std::find(c.readers.begin(), c.readers.end(), guess) != c.readers.end();
            const unsigned expected = reads ? guess : c.readers.front();
            VAlmanacFactory fromFile(path.c_str(), guess, 1520);
            VAlmanacFactory fromBytes(bytes, path.c_str(), guess, 1520);
            EXPECT_EQ(fromFile.GetCode(), expected) << c.file << ", guess " << guess;
            EXPECT_EQ(fromBytes.GetCode(), expected) << c.file << ", guess " << guess;
        }
    }
}

// A family's reader is skipped for an input without the start of any of its
// almanac logs, wherever the start lies: in memory, at either end, in a
// stream across the boundary of the blocks it is read in, in another case
// where the family's text allows it.
TEST(AlmanacSignature, FindsStartsAnywhereAndOnlyThere) {
    const VAlmanacSignature text{{"ALMANAC FOR", "$ALM"}, true};
    const VAlmanacSignature binary{{std::string_view("\x01\x4C\xB3", 3)}};
    const std::string block(64 * 1024, '.');
    const struct {
        const VAlmanacSignature& signature;
        std::string bytes;
        bool found;
    } cases[] = {
        {text, "almanac for", true},
        {text, "x $aLm", true},
        {text, "ALMANAC  FOR $AL M", false},
        {text, "", false},
        {text, "ALMANAC FO", false},
        {text, "ALMANAC FOR", true},
        {text, "almanac almanac ALMANAC fOr", true},  // a false start just before
        {text, "ALMANAC FOR\n", true},
        {text, "\xC1LMANAC FOR", false},  // bytes above 127 fold to nothing
        {text, "LMANAC FOR$AL", false},
        {binary, std::string("\x01\x4C\xB3", 3), true},
        {binary, std::string("\x01\x4C\xB4\x01\x4d\xB3", 6), false},
        {binary, "\x01L\xb3", true},  // the bytes, not letters: no case folding
        {binary, "\x01l\xb3", false},
        // Across the first block's end, and at the end of the stream.
        {text, block.substr(5) + "xxAlmanac For", true},
        {text, block.substr(10) + "ALMANAC FOR", true},
        {text, block + block.substr(1) + "$ALM", true},
        {binary, block.substr(1) + std::string("\x01\x4C\xB3", 3), true},
        {binary, block.substr(2) + std::string("\x01\x4C\xB3", 3), true},
        {text, block + block, false},
        {VAlmanacSignature{}, "", true},  // no starts: every input is read
    };
    for (const auto& c : cases) {
        const std::string what =
            c.bytes.size() > 40 ? "a long input ending " + c.bytes.substr(c.bytes.size() - 12) : c.bytes;
        EXPECT_EQ(c.signature.FoundIn(std::string_view(c.bytes)), c.found) << what;
        std::istringstream in(c.bytes);
        EXPECT_EQ(c.signature.FoundIn(in), c.found) << what;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Families, AlmanacFixtures,
    ::testing::Values(
        // $ALMA text: PRN 4 (bad checksum), 6 (e 0.031) and 41 are skipped;
        // checksums in lower-case hex are read.
        FixtureCase{"vavuzod_alma.log", kAlmanacCodeVavUzod, kIn2009, 2, "1 2 3 5 7 9 12"},
        // $RASA text and message 66: pages for PRN 30, 3, 17 come out in PRN
        // order; the 10-bit week takes the log's own full week.
        FixtureCase{"vavuzod_rasa.log", kAlmanacCodeVavUzod, kToday, 2, "3 17 30"},
        FixtureCase{"vavuzod_ras66.bin", kAlmanacCodeNone, kToday, 2, "3 17 30"},
        // A log without almanac pages is skipped; in the next, the satellite
        // that fails the range check is skipped and the one after it is read.
        FixtureCase{"vavuzod_rasa_checks.log", kAlmanacCodeVavUzod, kToday, 2, "6"},
        // #ALMANACA longer than a binary record, behind a copy whose CRC fails.
        FixtureCase{"corvaleq_almanaca.log", kAlmanacCodeCorvaleQ, kToday, 1,
                    "1 2 3 4 5 6 7 8 9 10 11 12 14 15 16 17 18 19 20 21 22 23 24 25 26 27 28 29 30 31 32"},
        // Messages 73 and 718 with valid CRCs; GLONASS slot 7 (channel 14)
        // and slot 0 are skipped.
        FixtureCase{"corvaleq_binary.log", kAlmanacCodeZid4, kToday, 9,
                    "4 8 15 38 39 40 41 42 43 45 46 47 48 49 50 51 52 53 54 55 56 57 58 59 60 61"},
        FixtureCase{"pellion.bin", kAlmanacCodePellion, kToday, 3, "5 6 21 32"},
        FixtureCase{"pellion.bin", kAlmanacCodeSeries31Q, kToday, 8, "5 6 21 32"},
        // HLQ, first header form: empty records and health 63 are skipped.
        FixtureCase{"hlq_form1.alm", kAlmanacCodeHLQ, kIn2000, 4, "1 2 5 32"},
        FixtureCase{"hlq_form2.alm", kAlmanacCodeNone, kToday, 4, "7 8"},
        // AREC records across 512-byte blocks; PRN 45 is a GLONASS slot.
        FixtureCase{"ashtech_ufile.bin", kAlmanacCodeUFO, kIn2015, 6, "3 14 27 31"}),
    [](const auto& info) {
        std::string name = info.param.file;
        for (char& ch : name)
            if (!isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name + "_" + std::to_string(info.param.guess);
    });

}  // namespace
