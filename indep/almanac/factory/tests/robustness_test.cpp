// Input from outside is not trusted: damaged, truncated or lying files load
// what is sound in them or are refused with a reason, never more.

#include <algorithm>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "indep/almanac/factory/tests/almtestutil.h"
#include "classlib/base/bytefield.h"
#include "testsupport/realdata.h"

namespace {

using Reason = VAlmanacAbstractParser::VXAlmanacParser;

std::filesystem::path Fixture(const char* name) {
    return testsupport::testdataRoot() / "almanac" / name;
}

// Loads bytes written to a file; the code that recognised it, or 0 when none did.
almtest::Loaded LoadBytes(const testsupport::TempDir& dir, const std::string& bytes, unsigned code = 0,
                          int32_t reference = VAlmanacFactory::kReferenceToday) {
    const auto path = dir / "input.bin";
    almtest::WriteFile(path, bytes);
    try {
        return almtest::Load(path, code, reference);
    } catch (const Reason& e) {
        EXPECT_TRUE(e.reason == Reason::kNotRecognised || e.reason == Reason::kCorrupted) << e.reason;
        return {};
    }
}

TEST(AlmanacRobustness, TruncatedFilesGiveASubsetOfTheirRecordsOrNone) {
    testsupport::TempDir dir;
    for (const char* name : {"vavuzod_alma.log", "vavuzod_ras66.bin", "vavuzod_rasa.log", "corvaleq_binary.log",
                             "corvaleq_almanaca.log", "pellion.bin", "hlq_form1.alm", "hlq_form2.alm",
                             "ashtech_ufile.bin"}) {
        const std::string whole = almtest::ReadFile(Fixture(name));
        const almtest::Loaded full = almtest::Load(Fixture(name), 0, 1500);
        const size_t step = whole.size() / 60 + 1;
        for (size_t cut = 0; cut < whole.size(); cut += step) {
            const almtest::Loaded part = LoadBytes(dir, whole.substr(0, cut), 0, 1500);
            if (!part.almanac)
                continue;
            for (unsigned short n = 1; n <= kAlmanacSlots; ++n)
                if (part.almanac->IsValid(n)) {
                    ASSERT_TRUE(*part.almanac->GetStruct(n) == *full.almanac->GetStruct(n))
                        << name << " cut at " << cut << " slot " << n;
                }
        }
    }
}

TEST(AlmanacRobustness, FlippedBytesNeverCrashOrInventSlots) {
    testsupport::TempDir dir;
    for (const char* name : {"vavuzod_ras66.bin", "corvaleq_binary.log", "pellion.bin", "hlq_form1.alm",
                             "ashtech_ufile.bin"}) {
        const std::string whole = almtest::ReadFile(Fixture(name));
        for (size_t at = 0; at < whole.size(); at += whole.size() / 50 + 1) {
            std::string bytes = whole;
            bytes[at] = static_cast<char>(bytes[at] ^ 0xA5);
            const almtest::Loaded part = LoadBytes(dir, bytes, 0, 1500);
            if (part.almanac)
                for (unsigned short n = 1; n <= kAlmanacSlots; ++n)
                    if (part.almanac->IsValid(n)) {
                        ASSERT_TRUE(n <= 37 || part.almanac->GetStruct(n)->gloNumber == n) << name << " " << at;
                    }
        }
    }
}

// One binary almanac message 18 (OEM3 style) with its XOR checksum.
std::string Message18(uint32_t prn, uint32_t lengthField, uint32_t week = 503) {
    std::string m(120, '\0');
    m[0] = static_cast<char>(0xAA);
    m[1] = 0x44;
    m[2] = 0x11;
    bytefield::PutLE<uint32_t>(&m[4], 18);
    bytefield::PutLE<uint32_t>(&m[8], lengthField);
    bytefield::PutLE<uint32_t>(&m[12], prn);
    bytefield::PutLE<double>(&m[16], 0.01);
    bytefield::PutLE<double>(&m[24], 61440.0);
    bytefield::PutLE<uint32_t>(&m[32], week);
    const double elements[] = {-8e-9, 1.0, 0.5, -0.5, 1e-5, 1e-12, 1.4e-4, 26559513.4, 0.95};
    for (int k = 0; k < 9; ++k)
        bytefield::PutLE<double>(&m[36 + 8 * k], elements[k]);
    unsigned char x = 0;
    for (size_t k = 0; k < m.size(); ++k)
        if (k != 3)
            x ^= static_cast<unsigned char>(m[k]);
    m[3] = static_cast<char>(x);
    return m;
}

TEST(AlmanacRobustness, LyingBinaryLengthsAreNotTrusted) {
    testsupport::TempDir dir;
    struct Case {
        const char* what;
        std::string bytes;
        const char* slots;
    };
    std::string shortLength = Message18(5, 8);  // shorter than its own header
    std::string longLength = Message18(6, 124);  // says 124, the message is 120
    std::string hugeLength = Message18(7, 0xFFFFFFF0);
    const Case cases[] = {
        {"good", Message18(3, 120), "3"},
        {"length below the header", shortLength + Message18(3, 120), "3"},
        {"length beyond the message", longLength + std::string(4, '\0') + Message18(3, 120), "3"},
        {"length of 4 GB", hugeLength + Message18(3, 120), "3"},
        {"cut inside the body", Message18(3, 120) + Message18(4, 120).substr(0, 60), "3"},
    };
    for (const Case& c : cases) {
        const almtest::Loaded loaded = LoadBytes(dir, c.bytes, kAlmanacCodeVavUzod);
        ASSERT_TRUE(loaded.almanac) << c.what;
        EXPECT_EQ(almtest::SlotList(*loaded.almanac), c.slots) << c.what;
    }
}

TEST(AlmanacRobustness, RawAlmanacCountMustAgreeWithTheMessage) {
    testsupport::TempDir dir;
    std::string whole = almtest::ReadFile(Fixture("vavuzod_ras66.bin"));
    const size_t at = whole.find("\xAA\x44\x11");
    ASSERT_NE(at, std::string::npos);
    std::string lying = whole;
    bytefield::PutLE<uint32_t>(&lying[at + 36], 1000);  // far more pages than the message holds
    unsigned char x = 0;
    const uint32_t length = bytefield::GetLE<uint32_t>(&lying[at + 8]);
    for (size_t k = 0; k < length; ++k)
        if (k != 3)
            x ^= static_cast<unsigned char>(lying[at + k]);
    lying[at + 3] = static_cast<char>(x);
    EXPECT_FALSE(LoadBytes(dir, lying, kAlmanacCodeVavUzod).almanac);
}

TEST(AlmanacRobustness, ProbingOrderAndReasons) {
    testsupport::TempDir dir;
    ORBELLE_REAL_DATA(yuma, "almanac/yuma/maast_current_week15.alm");
    // The HLQ guess fails, then the other parsers are tried in order.
    EXPECT_EQ(almtest::Load(yuma, kAlmanacCodeHLQ, -1).code, kAlmanacCodeYuma);
    EXPECT_EQ(almtest::Load(yuma, 42, -1).code, kAlmanacCodeYuma);

    try {
        VAlmanacFactory factory(yuma.c_str(), kAlmanacCodeNothing);
        ADD_FAILURE() << "code 10 tries no parser";
    } catch (const Reason& e) {
        EXPECT_EQ(e.reason, Reason::kNotRecognised);
        EXPECT_EQ(sAlmanacParserMessage(e, yuma.string()).rfind("No almanac found in file " + yuma.string() + "\n\n", 0), 0u);
    }
    try {
        VAlmanacFactory factory((dir / "missing.alm").c_str(), kAlmanacCodeYuma);
        ADD_FAILURE() << "a missing file opened";
    } catch (const Reason& e) {
        EXPECT_EQ(e.reason, Reason::kCannotOpen);
        EXPECT_EQ(sAlmanacParserMessage(e, "/x/missing.alm").rfind("Unable to read almanac file /x/missing.alm.\n\n", 0), 0u);
    }
    EXPECT_FALSE(LoadBytes(dir, "").almanac);
    EXPECT_FALSE(LoadBytes(dir, std::string(5000, '\0')).almanac);
    EXPECT_STREQ(lpszAlmanacFamilyName(kAlmanacCodeUFO), "Ashtech U-File");
    EXPECT_STREQ(lpszAlmanacFamilyName(11), "");
}

TEST(AlmanacRobustness, ProbeLocksOntoTheFirstAlmanacLogKind) {
    testsupport::TempDir dir;
    // A text raw almanac log first, then text almanac logs: only the raw
    // almanac logs are read.
    const std::string bytes = almtest::ReadFile(Fixture("vavuzod_rasa.log")) + almtest::ReadFile(Fixture("vavuzod_alma.log"));
    const almtest::Loaded loaded = LoadBytes(dir, bytes, kAlmanacCodeVavUzod, 1520);
    ASSERT_TRUE(loaded.almanac);
    EXPECT_EQ(almtest::SlotList(*loaded.almanac), "3 17 30");
}

TEST(AlmanacRobustness, HlqBlockMustLieWhollyInTheFile) {
    testsupport::TempDir dir;
    const std::string whole = almtest::ReadFile(Fixture("hlq_form1.alm"));
    ASSERT_EQ(whole.size(), 2396u);
    EXPECT_FALSE(LoadBytes(dir, whole.substr(0, 2300), kAlmanacCodeHLQ).almanac);
    std::string badHeader = whole;
    badHeader[10] ^= 1;  // the header's word sum no longer holds
    EXPECT_FALSE(LoadBytes(dir, badHeader, kAlmanacCodeHLQ).almanac);
}

// HLQ does not bound its angles: a NaN or infinite one loaded, and the
// almanac no longer equalled itself read back from its stream form.
TEST(AlmanacRobustness, ElementsThatAreNoNumberSkipTheirRecord) {
    testsupport::TempDir dir;
    const std::string whole = almtest::ReadFile(Fixture("hlq_form1.alm"));
    const size_t prn2 = 156 + 70;  // header, then PRN 1's record
    struct Case {
        const char* what;
        size_t offset;  // big-endian double, in half turns
        double value;
    };
    const double inf = std::numeric_limits<double>::infinity();
    for (const Case& c : {Case{"Omega0 NaN", 26, std::numeric_limits<double>::quiet_NaN()},
                          Case{"omega infinite", 34, inf}, Case{"M0 minus infinite", 42, -inf}}) {
        std::string bytes = whole;
        unsigned char value[8];
        bytefield::PutBE<double>(value, c.value);
        bytes.replace(prn2 + c.offset, 8, reinterpret_cast<const char*>(value), 8);
        const almtest::Loaded loaded = LoadBytes(dir, bytes, kAlmanacCodeHLQ, 1500);
        ASSERT_TRUE(loaded.almanac) << c.what;
        EXPECT_EQ(almtest::SlotList(*loaded.almanac), "1 5 32") << c.what;
    }
}

TEST(AlmanacRobustness, TenBitWeeksFollowTheReference) {
    testsupport::TempDir dir;
    struct Case {
        int32_t reference;
        int week;
    };
    // The 10-bit week 503 of the message, taken in the reference's era.
    for (const Case& c : {Case{1400, 1527}, Case{1700, 1527}, Case{2300, 2551}, Case{600, 503}}) {
        const almtest::Loaded loaded = LoadBytes(dir, Message18(9, 120), kAlmanacCodeVavUzod, c.reference);
        ASSERT_TRUE(loaded.almanac);
        EXPECT_EQ(loaded.almanac->GetStruct(9)->reference.GetWeek(), c.week) << c.reference;
    }
    // A full week in the same file is the reference; an impossible one is not.
    const almtest::Loaded full = LoadBytes(dir, Message18(9, 120) + Message18(10, 120, 1530), kAlmanacCodeVavUzod, 2300);
    ASSERT_TRUE(full.almanac);
    EXPECT_EQ(full.almanac->GetStruct(9)->reference.GetWeek(), 1527);
    const almtest::Loaded lying = LoadBytes(dir, Message18(9, 120) + Message18(10, 120, 30000), kAlmanacCodeVavUzod, 1526);
    ASSERT_TRUE(lying.almanac);
    EXPECT_EQ(lying.almanac->GetStruct(9)->reference.GetWeek(), 1527);
}

}  // namespace

namespace {

// Counts the records an import skipped, through the factory as the program uses it.
int SkippedOnImport(const std::filesystem::path& path, unsigned code, int32_t reference) {
    VAlmanacFactory factory(path.c_str(), code, reference);
    factory.CreateAlmanac();
    return factory.GetSkippedRecords();
}

TEST(AlmanacRobustness, ImportCountsTheDamagedRecordsItSkipped) {
    struct Case {
        const char* fixture;
        unsigned code;
        int skipped;
    } cases[] = {
        {"vavuzod_alma.log", kAlmanacCodeVavUzod, 3},        // bad checksum, e out of range, PRN 41
        {"corvaleq_almanaca.log", kAlmanacCodeCorvaleQ, 1},  // a field changed under its CRC
    };
    for (const Case& c : cases)
        EXPECT_EQ(SkippedOnImport(Fixture(c.fixture), c.code, 1520), c.skipped) << c.fixture;

    ORBELLE_REAL_DATA(yuma, "almanac/yuma/gpstk_gps_almanac_week819.txt");
    EXPECT_EQ(SkippedOnImport(yuma, kAlmanacCodeYuma, 1850), 0);
    // PRN 1's week beyond what an almanac holds: its record alone is skipped.
    std::string text = almtest::ReadFile(yuma);
    const size_t secondRecord = text.rfind('\n', text.find("PRN-02"));
    for (size_t at = text.find("819"); at < secondRecord; at = text.find("819", at + 5))
        text.replace(at, 3, "40000");
    testsupport::TempDir dir;
    almtest::WriteFile(dir / "week.alm", text);
    EXPECT_EQ(SkippedOnImport(dir / "week.alm", kAlmanacCodeYuma, 1850), 1);

    EXPECT_EQ(sSkippedAlmanacRecordsMessage(0), "");
    EXPECT_EQ(sSkippedAlmanacRecordsMessage(std::vector<std::string>{}), "");
    EXPECT_NE(sSkippedAlmanacRecordsMessage(1).find("1 damaged record was skipped"), std::string::npos);
    EXPECT_NE(sSkippedAlmanacRecordsMessage(3).find("3 damaged records were skipped"), std::string::npos);
}

}  // namespace

namespace {

// The records an import left out are named for the user: by line in a text
// file, by byte in a binary one, by PRN when the record names no slot, and
// by PRN and line where the family tells the satellite (YUMA).
TEST(AlmanacRobustness, ImportNamesTheRecordsItSkipped) {
    {
        VAlmanacFactory factory(Fixture("vavuzod_alma.log").c_str(), kAlmanacCodeVavUzod, 1520);
        factory.CreateAlmanac();
        // Lines 10 to 12: a bad checksum, an eccentricity out of range, PRN 41.
        EXPECT_EQ(factory.GetSkippedRecordNames(), (std::vector<std::string>{"line 10", "line 11", "line 12"}));
        const std::string message = sSkippedAlmanacRecordsMessage(factory.GetSkippedRecordNames());
        EXPECT_NE(message.find("3 damaged records were skipped"), std::string::npos) << message;
        EXPECT_NE(message.find("Left out: line 10, line 11, line 12."), std::string::npos) << message;
    }
    ORBELLE_REAL_DATA(yuma, "almanac/yuma/gpstk_gps_almanac_week819.txt");
    std::string text = almtest::ReadFile(yuma);
    // PRN 2's eccentricity made unreadable: its record, from its header line on, is named.
    const size_t second = text.find("PRN-02");
    const size_t header = text.rfind('\n', second) + 1;
    const size_t eccentricity = text.find("Eccentricity:", second) + 13;
    text.replace(eccentricity, text.find('\n', eccentricity) - eccentricity, "   x.y");
    testsupport::TempDir dir;
    almtest::WriteFile(dir / "bad.alm", text);
    VAlmanacFactory factory((dir / "bad.alm").c_str(), kAlmanacCodeYuma, 1850);
    factory.CreateAlmanac();
    const auto line = 1 + std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(header), '\n');
    EXPECT_EQ(factory.GetSkippedRecordNames(), (std::vector<std::string>{"PRN 2 (line " + std::to_string(line) + ")"}));
}

// A YUMA file cut inside its last record: that satellite is told as lost
// and counted with the other damaged records, each named by its PRN.
TEST(AlmanacRobustness, CutLastYumaRecordIsToldWithTheOthersByPrn) {
    ORBELLE_REAL_DATA(yuma, "almanac/yuma/gpstk_gps_almanac_week819.txt");
    std::string text = almtest::ReadFile(yuma);
    const size_t fifth = text.find("PRN-05");
    const size_t eccentricity = text.find("Eccentricity:", fifth) + 13;
    text.replace(eccentricity, text.find('\n', eccentricity) - eccentricity, "   x.y");
    text.resize(text.find("Mean Anom", text.find("PRN-32")));
    const auto lineOf = [&](const char* prn) {
        const size_t header = text.rfind('\n', text.find(prn)) + 1;
        return std::to_string(1 + std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(header), '\n'));
    };
    const std::vector<std::string> expected = {"PRN 5 (line " + lineOf("PRN-05") + ")",
                                               "PRN 32 (line " + lineOf("PRN-32") + ")"};
    testsupport::TempDir dir;
    almtest::WriteFile(dir / "cut.alm", text);
    VAlmanacFactory fromFile((dir / "cut.alm").c_str(), kAlmanacCodeYuma, 1850);
    VAlmanacFactory fromBytes(text, "cut.alm", kAlmanacCodeYuma, 1850);
    const std::unique_ptr<VAlmanac> almanac = fromFile.CreateAlmanac();
    EXPECT_TRUE(*fromBytes.CreateAlmanac() == *almanac);
    EXPECT_TRUE(almanac->IsValid(31));
    EXPECT_FALSE(almanac->IsValid(32));
    EXPECT_EQ(fromFile.GetSkippedRecordNames(), expected);
    EXPECT_EQ(fromBytes.GetSkippedRecordNames(), expected);
    const std::string message = sSkippedAlmanacRecordsMessage(fromFile.GetSkippedRecordNames());
    EXPECT_NE(message.find("2 damaged records were skipped"), std::string::npos) << message;
    EXPECT_NE(message.find("Left out: " + expected[0] + ", " + expected[1] + "."), std::string::npos) << message;
}

// Several damaged records are named by their lines alike whether the text
// is read from its file or from memory, the lines counted on from record to
// record.
TEST(AlmanacRobustness, SkippedRecordsAreNamedAlikeFromTheFileAndItsBytes) {
    ORBELLE_REAL_DATA(yuma, "almanac/yuma/gpstk_gps_almanac_week819.txt");
    std::string text = almtest::ReadFile(yuma);
    std::vector<std::string> expected;
    for (const char* prn : {"PRN-02", "PRN-05", "PRN-09"}) {
        const size_t at = text.find(prn);
        const size_t header = text.rfind('\n', at) + 1;
        const size_t eccentricity = text.find("Eccentricity:", at) + 13;
        text.replace(eccentricity, text.find('\n', eccentricity) - eccentricity, "   x.y");
        expected.push_back(
            "PRN " + std::to_string(std::stoi(prn + 4)) + " (line " +
            std::to_string(1 + std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(header), '\n')) +
            ")");
    }
    testsupport::TempDir dir;
    almtest::WriteFile(dir / "bad.alm", text);
    VAlmanacFactory fromFile((dir / "bad.alm").c_str(), kAlmanacCodeYuma, 1850);
    VAlmanacFactory fromBytes(text, "bad.alm", kAlmanacCodeYuma, 1850);
    EXPECT_TRUE(*fromBytes.CreateAlmanac() == *fromFile.CreateAlmanac());
    EXPECT_EQ(fromFile.GetSkippedRecordNames(), expected);
    EXPECT_EQ(fromBytes.GetSkippedRecordNames(), expected);
}

}  // namespace

namespace {

// Each occurrence of `from` in text replaced by `to`; how many there were.
int iReplaceEveryCorruptAlm(std::string& text, const std::string& from, const std::string& to) {
    int n = 0;
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()), ++n)
        text.replace(at, from.size(), to);
    return n;
}

// A file of an almanac family whose every almanac record is damaged is told
// apart from a file that holds no almanac: it is invalid or corrupted,
// whether its family was guessed or every reader was tried.
TEST(AlmanacRobustness, FileWhoseEveryRecordIsDamagedIsCorrupted) {
    ORBELLE_REAL_DATA(yuma, "almanac/yuma/gpstk_gps_almanac_week819.txt");
    std::string yumaText = almtest::ReadFile(yuma);
    for (size_t at = yumaText.find("Eccentricity:"); at != std::string::npos;
         at = yumaText.find("Eccentricity:", at + 1)) {
        const size_t value = at + 13;
        yumaText.replace(value, yumaText.find('\n', value) - value, "   x.y");
    }
    // An eccentricity of 9.9 in each almanac line.
    std::string vavuzodText = almtest::ReadFile(Fixture("vavuzod_alma.log"));
    for (size_t at = vavuzodText.find("$ALMA,"); at != std::string::npos; at = vavuzodText.find("$ALMA,", at + 1)) {
        const size_t field = vavuzodText.find(',', at + 6) + 1;
        vavuzodText.replace(field, vavuzodText.find(',', field) - field, "9.9");
    }
    // A changed port name under the kept CRC of each log.
    std::string corvaleText = almtest::ReadFile(Fixture("corvaleq_almanaca.log"));
    ASSERT_GT(iReplaceEveryCorruptAlm(corvaleText, ",COM2,", ",COM3,") +
                  iReplaceEveryCorruptAlm(corvaleText, ",COM1,", ",COM3,"),
              1);
    // Every binary message's CRC broken.
    std::string corvaleBinary = almtest::ReadFile(Fixture("corvaleq_binary.log"));
    for (size_t at = corvaleBinary.find("\xAA\x44\x12"); at != std::string::npos;
         at = corvaleBinary.find("\xAA\x44\x12", at + 1)) {
        const size_t crc = at + static_cast<unsigned char>(corvaleBinary[at + 3]) +
                           bytefield::GetLE<uint16_t>(&corvaleBinary[at + 8]);
        if (crc < corvaleBinary.size())
            corvaleBinary[crc] = static_cast<char>(corvaleBinary[crc] ^ 0x5A);
    }
    const struct {
        const char* what;
        const std::string& bytes;
        unsigned code;
    } cases[] = {
        {"YUMA", yumaText, kAlmanacCodeYuma},
        {"VavUzod text", vavuzodText, kAlmanacCodeVavUzod},
        {"Corvale Q text", corvaleText, kAlmanacCodeCorvaleQ},
        {"Corvale Q binary", corvaleBinary, kAlmanacCodeCorvaleQ},
    };
    testsupport::TempDir dir;
    for (const auto& c : cases)
        for (unsigned code : {c.code, unsigned{kAlmanacCodeNone}}) {
            SCOPED_TRACE(std::string(c.what) + " read as code " + std::to_string(code));
            almtest::WriteFile(dir / "damaged.alm", c.bytes);
            try {
                VAlmanacFactory factory((dir / "damaged.alm").c_str(), code, 1850);
                factory.CreateAlmanac();
                ADD_FAILURE() << "loaded as code " << factory.GetCode();
            } catch (const Reason& e) {
                EXPECT_EQ(e.reason, Reason::kCorrupted);
                EXPECT_EQ(sAlmanacParserMessage(e, "/x/damaged.alm").rfind("Invalid or corrupted almanac file /x/damaged.alm\n\n", 0), 0u);
            }
        }
}

}  // namespace
