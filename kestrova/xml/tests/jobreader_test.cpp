// The job XML reader on UTF-16 fixtures made by testdata/kestrova/make_jobs.py.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "classlib/bufstr/nxstring.h"
#include "kestrova/xml/jobreader.h"
#include "testsupport/realdata.h"

using namespace kestrova;
namespace fs = std::filesystem;

namespace {

const fs::path kJobs = KESTROVA_TESTDATA_JOBS;

// The job files beside a data file in a folder of their own.
fs::path DataFileBeside(const testsupport::TempDir& dir, const char* fixtures, const char* dataName)
{
    // Copies the fixtures flat into the folder. The data file itself is not made here; the
    // returned path only gives the reader a folder and a name to look for.
    for (const auto& e : fs::directory_iterator(kJobs / fixtures))
        fs::copy_file(e.path(), dir / e.path().filename().string());
    return dir / dataName;
}

class JobReader : public ::testing::Test {
protected:
    // Xerces must be initialised before a parser is built and ended after the last one is gone. As
    // a member this outlives every reader local to a test body.
    XercesSession xerces;
};

}  // namespace

TEST(JobFixtures, XmllintAcceptsThemWithTheShippedDtd)
{
    const fs::path dtd = fs::path(KESTROVA_TESTDATA_JOBS).parent_path().parent_path() / "kestrova" / "xml";
    for (const char* f : {"jobs/site.stx", "jobs/later.kix"}) {
        const std::string cmd = "xmllint --noout --valid --nonet --path '" + dtd.string() + "' '" +
                                (kJobs / f).string() + "' >/dev/null 2>&1";
        // The shell returns 0 only when xmllint ran and found the file valid, so a machine without
        // xmllint fails here.
        EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    }
    // Shows that the command really validates. A missing xmllint would also give a nonzero status
    // here, but then the checks above have failed.
    const std::string bad = "xmllint --noout --valid --nonet --path '" + dtd.string() + "' '" +
                            (kJobs / "bad/invalid.stx").string() + "' >/dev/null 2>&1";
    EXPECT_NE(std::system(bad.c_str()), 0);
}

TEST_F(JobReader, GivesTheOccupationsOfTheDataFile)
{
    testsupport::TempDir dir;
    // Downloaded data files keep the receiver's case; the job names them
    // in upper case.
    const fs::path data = DataFileBeside(dir, "jobs", "SITE0101.plq");
    PellionXMLReader reader;
    ASSERT_TRUE(reader.FindFileInfo(data.string()));
    const int index = reader.FindEntry(data.string());
    ASSERT_EQ(index, 0);
    const auto& sites = reader.GetSiteObsList(index);
    ASSERT_EQ(sites.size(), 2u);  // the deleted observation is left out

    const PellionSiteObs& first = sites[0];
    EXPECT_STREQ(first.name.Chars(), "MARK1");
    EXPECT_STREQ(first.number.Chars(), "first & only");
    // GPS time is a week number and the seconds since that week began on Sunday: 86400.5 is half a
    // second into Monday.
    EXPECT_EQ(first.start.Week(), 1538);
    EXPECT_DOUBLE_EQ(first.start.Seconds(), 86400.5);
    EXPECT_DOUBLE_EQ(first.end.Seconds(), 90000.0);
    EXPECT_FLOAT_EQ(first.antennaHeight, 1.2345f);
    EXPECT_STREQ(first.antenna.name.Chars(), "Pellion_Slant");
    EXPECT_STREQ(first.antenna.ngsId.Chars(), "ZKT PELLION");
    EXPECT_FLOAT_EQ(first.antenna.radius, 0.1f);
    ASSERT_EQ(first.notes.size(), 1u);
    // The literal is split because a hex escape takes every hex digit that follows it: the two
    // zeros would become part of the character 13.
    EXPECT_EQ(std::string(first.notes[0].First().Chars()), std::string("\x13" "00"));

    // A local start time 15 s after the time offset's local time.
    const PellionSiteObs& second = sites[1];
    EXPECT_EQ(second.start.Week(), 1538);
    // 471750 is 5 * 86400 + 39750: the sixth day of the week, Friday, at 11:02:30.
    EXPECT_DOUBLE_EQ(second.start.Seconds(), 471750.0);
    ASSERT_EQ(second.notes.size(), 1u);
    // The note's text comes first and the marker follows in the same string; Second holds the name
    // of the point.
    EXPECT_EQ(std::string(second.notes[0].First().Chars()), std::string("windy\x13" "52"));
    EXPECT_STREQ(second.notes[0].Second().Chars(), "MARK2");

    // Entry notes by time: the marker of the first point, then the note.
    const auto& notes = reader.Entries()[0].notes;
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_TRUE(notes[0].Time() < notes[1].Time());
    EXPECT_EQ(std::string(notes[1].First().Chars()), std::string("windy\x13" "52"));
}

TEST_F(JobReader, StaticJobsComeBeforeKinematicOnes)
{
    testsupport::TempDir dir;
    const fs::path data = DataFileBeside(dir, "jobs", "SITE0101.PLQ");
    // By name later.kix would come first, so the order is not that of the names.
    EXPECT_EQ(FindPellionCompanionFiles(dir.path().string()),
              (std::vector<std::string>{"site.stx", "later.kix"}));
    PellionXMLReader reader;
    ASSERT_TRUE(reader.FindFileInfo(data.string()));
    EXPECT_STREQ(reader.GetSiteObsList(0).at(0).name.Chars(), "MARK1");

    PellionXMLReader none;
    // Jobs that do not list the data file are reported by return values: false from FindFileInfo
    // and -1 from FindEntry. Only asking for the occupations of an index without an entry throws.
    EXPECT_FALSE(none.FindFileInfo((dir / "OTHER.PLQ").string()));
    EXPECT_EQ(none.FindEntry((dir / "OTHER.PLQ").string()), -1);
    EXPECT_THROW(none.GetSiteObsList(5), XPellionXMLReader);
}

TEST_F(JobReader, ResolvesTheDtdLocallyWhateverItsSystemId)
{
    testsupport::TempDir dir;
    const fs::path data = DataFileBeside(dir, "remote", "SITE0101.PLQ");
    PellionXMLReader reader;
    EXPECT_TRUE(reader.FindFileInfo(data.string()));
    EXPECT_TRUE(reader.Errors().empty());
}

TEST_F(JobReader, RefusesBrokenFilesWithAMessage)
{
    // Each text is a part of the first message and points at the cause: a line number for the
    // faults in the document, the name of the DTD for otherdtd.stx.
    const struct {
        const char* file;
        const char* says;
    } cases[] = {
        {"bad/malformed.stx", "fatal error at line 8"},
        {"bad/invalid.stx", "error at line 8"},
        {"bad/otherdtd.stx", "PellionJob.1.dtd"},
        {"bad/missing.stx", "fatal error"},
    };
    for (const auto& c : cases) {
        PellionXMLReader reader;
        EXPECT_FALSE(reader.ParseFile((kJobs / c.file).string())) << c.file;
        // A refused job must leave no entry behind, even for records read before the fault.
        EXPECT_TRUE(reader.Entries().empty()) << c.file;
        ASSERT_FALSE(reader.Errors().empty()) << c.file;
        EXPECT_NE(reader.Errors()[0].find(c.says), std::string::npos) << reader.Errors()[0];
    }
}

// A long encoding name beyond ASCII overran a stack buffer in ICU when the
// parser looked the encoding up.
TEST_F(JobReader, RefusesEncodingNamesThatAreNoNames)
{
    // Gives the text as UTF-16, low byte first, after the byte order mark FF FE. The | in ascii is
    // the place where name goes, so that names beyond ASCII can be put into a plain declaration.
    auto utf16le = [](const std::string& ascii, const std::u16string& name) {
        std::string out = "\xFF\xFE";
        auto put = [&](char16_t c) {
            out.push_back(static_cast<char>(c & 0xFF));
            out.push_back(static_cast<char>(c >> 8));
        };
        // Each text passed must hold a |. Without one cut would be npos, cut + 1 would wrap to 0
        // and the whole text would be written twice.
        const size_t cut = ascii.find('|');
        for (char c : ascii.substr(0, cut))
            put(static_cast<unsigned char>(c));
        for (char16_t c : name)
            put(c);
        for (char c : ascii.substr(cut + 1))
            put(static_cast<unsigned char>(c));
        return out;
    };
    const std::string declaration = "<?xml version=\"1.0\" encoding=\"|\"?>\n<JOBFile/>\n";
    // An encoding name begins with an ASCII letter, so 8859-1 is refused and ISO-8859-1 accepted.
    // Letters alone are not enough: 41 of them are refused too. A sound first encoding attribute
    // does not excuse a bad later one.
    const struct {
        std::string bytes;
        bool refused;
    } cases[] = {
        {utf16le(declaration, std::u16string(60, u'\xFFFF')), true},
        {utf16le(declaration, u"UTF-16"), false},
        // The parser takes a later encoding attribute: every one is checked.
        {utf16le("<?xml version=\"1.0\" encoding=\"UTF-16\" encoding=\"|\"?>\n<JOBFile/>\n",
                 std::u16string(30, u'\x3100')),
         true},
        {utf16le("<?xml version=\"1.0\" encoding=\"UTF-16\" encoding=\"|\"?>\n<JOBFile/>\n", u"UTF-16"), false},
        {"<?xml version=\"1.0\" encoding=\"" + std::string(41, 'A') + "\"?><JOBFile/>", true},
        {"<?xml version=\"1.0\" encoding=\"\xC3\xBF\xC3\xBF\"?><JOBFile/>", true},
        {"<?xml version=\"1.0\" encoding=\"8859-1\"?><JOBFile/>", true},
        {"<?xml version=\"1.0\" encoding='ISO-8859-1'?><JOBFile/>", false},
        {"\x4C\x6F\xA7\x94\x93@\xA5\x85\x99\xA2\x89\x96\x95", true},
    };
    testsupport::TempDir dir;
    for (const auto& c : cases) {
        const fs::path file = dir / "job.stx";
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the reader opens the file. Each case overwrites the one before, and binary mode
        // keeps the bytes as given.
        std::ofstream(file, std::ios::binary) << c.bytes;
        PellionXMLReader reader;
        const bool parsed = reader.ParseFile(file.string());
        // These small documents have no DTD and may fail for other reasons, so only the message
        // about the encoding name counts as a refusal.
        const bool refused = !parsed && !reader.Errors().empty() &&
                             reader.Errors()[0].find("names no valid encoding") != std::string::npos;
        EXPECT_EQ(refused, c.refused) << c.bytes;
    }
}

namespace {

std::string Bytes(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// What a parse gave, to compare readers.
struct Outcome {
    bool parsed;
    std::vector<std::string> errors;
    std::vector<std::string> entries;  // file name and occupations
    bool operator==(const Outcome&) const = default;
};

// The reader is passed by reference and read only in the body, so callers may parse in the second
// argument: the errors and entries are those after that parse, whichever argument is evaluated
// first.
Outcome OutcomeOf(const PellionXMLReader& reader, bool parsed)
{
    Outcome o{parsed, reader.Errors(), {}};
    for (const auto& e : reader.Entries()) {
        std::string text = e.fileName;
        for (const auto& site : e.siteObs)
            text += std::string(" ") + site.name.Chars() + "@" + std::to_string(site.start.Seconds());
        text += " notes " + std::to_string(e.notes.size());
        o.entries.push_back(text);
    }
    return o;
}

// The order matters to the test that reuses one reader: a broken job follows a good one, a good
// one follows a broken one, and two broken ones come in a row before site.stx is read again.
const char* const kJobFixtures[] = {"jobs/site.stx",    "bad/malformed.stx", "jobs/later.kix",
                                    "bad/otherdtd.stx", "bad/invalid.stx",   "jobs/site.stx"};

}  // namespace

// The job given as bytes reads as the file does: the same entries, the same
// refusals with the same messages.
TEST_F(JobReader, ReadsBytesAsItReadsTheFile)
{
    for (const char* f : kJobFixtures) {
        PellionXMLReader fromFile, fromBytes;
        const Outcome file = OutcomeOf(fromFile, fromFile.ParseFile((kJobs / f).string()));
        const Outcome bytes = OutcomeOf(fromBytes, fromBytes.ParseText(Bytes(kJobs / f)));
        EXPECT_EQ(bytes, file) << f;
    }
    PellionXMLReader good;
    ASSERT_TRUE(good.ParseText(Bytes(kJobs / "jobs/site.stx")));
    // Text given as bytes has no folder, so the entry is found by the bare file name.
    EXPECT_EQ(good.FindEntry("SITE0101.PLQ"), 0);
    PellionXMLReader unsound;
    EXPECT_FALSE(unsound.ParseText("<?xml version=\"1.0\" encoding=\"8859-1\"?><JOBFile/>"));
    ASSERT_EQ(unsound.Errors().size(), 1u);
    EXPECT_NE(unsound.Errors()[0].find("names no valid encoding"), std::string::npos);
}

// A point's antenna height and settings are records of other kinds: a
// reference to a point (itself, or one that refers back) reads as a
// reference to no record.
TEST_F(JobReader, ReferencesToPointsReadAsReferencesToNoRecord)
{
    // Points 7 and 8 with their antenna height and settings references.
    const auto job = [](const char* height7, const char* settings7, const char* height8, const char* settings8) {
        auto point = [](int sequence, const char* height, const char* settings) {
            return "<GpsPointObservation Sequence=\"" + std::to_string(sequence) +
                   "\" TimeStamp=\"2009-7-3 11:05:00\" Receiver=\"3\" AntennaHeight=\"" + height +
                   "\" Settings=\"" + settings + "\"><PointId>MARK" + std::to_string(sequence) +
                   "</PointId><StartTime>1538:86400.5</StartTime></GpsPointObservation>\n";
        };
        // Records 2, 3 and 5 are the settings, receiver and antenna height that sound references
        // lead to. Antenna 4 is named but not defined, and the points still get their occupations,
        // as the last check shows.
        return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                           "<!DOCTYPE Job SYSTEM \"PellionJob.1.dtd\">\n"
                           "<Job Created=\"2009-7-3 12:00:00\" AutoPtId=\"1\"><Chronology>\n"
                           "<GpsSettings Sequence=\"2\" TimeStamp=\"2009-7-3 11:00:00\" Receiver=\"1\">"
                           "<FileName>SITE0101</FileName><FileSize>1024</FileSize></GpsSettings>\n"
                           "<GpsReceiver Sequence=\"3\" TimeStamp=\"2009-7-3 11:00:00\" Antenna=\"4\" Settings=\"2\"/>\n"
                           "<GpsAntennaHeight Sequence=\"5\" TimeStamp=\"2009-7-3 11:01:00\" Antenna=\"4\">"
                           "<Height>1.2345</Height><Method Method=\"slant\"/></GpsAntennaHeight>\n") +
               point(7, height7, settings7) + point(8, height8, settings8) + "</Chronology></Job>\n";
    };
    // Four kinds of loop: a point as its own height, a point as its own settings, two points
    // naming each other as height, and two naming each other as settings. Each is paired with the
    // same job naming 99, a Sequence that no record has.
    const struct {
        std::string looping, missing;
    } cases[] = {
        {job("7", "2", "5", "2"), job("99", "2", "5", "2")},
        {job("5", "7", "5", "2"), job("5", "99", "5", "2")},
        {job("8", "2", "7", "2"), job("99", "2", "99", "2")},
        {job("5", "8", "5", "7"), job("5", "99", "5", "99")},
    };
    for (const auto& c : cases) {
        PellionXMLReader looping, missing;
        const Outcome expected = OutcomeOf(missing, missing.ParseText(c.missing));
        // The job with the missing reference sets the standard. Asserting that it parsed keeps two
        // equal failures from passing as agreement.
        ASSERT_TRUE(expected.parsed) << c.missing;
        EXPECT_EQ(OutcomeOf(looping, looping.ParseText(c.looping)), expected) << c.looping;
    }
    PellionXMLReader sound;
    ASSERT_TRUE(sound.ParseText(job("5", "2", "5", "2")));
    ASSERT_EQ(sound.Entries().size(), 1u);
    // With every reference right both points are filed under the one data file, which shows that
    // the template itself makes occupations.
    EXPECT_EQ(sound.Entries()[0].siteObs.size(), 2u);
}

// An antenna's make and model hold at most 16 characters: a longer one
// makes the antenna record invalid, and the point referring to it has no
// site observation.
TEST_F(JobReader, AnAntennaMakeOrModelPastSixteenCharactersIsInvalid)
{
    const auto job = [](const std::string& make, const std::string& model) {
        // The point's AntennaHeight names antenna record 4 directly, so whether that record is
        // valid decides whether the point has an occupation. Receiver 3 is not defined here and
        // does not prevent one.
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<!DOCTYPE Job SYSTEM \"PellionJob.1.dtd\">\n"
               "<Job Created=\"2009-7-3 12:00:00\" AutoPtId=\"1\"><Chronology>\n"
               "<GpsSettings Sequence=\"2\" TimeStamp=\"2009-7-3 11:00:00\" Receiver=\"1\">"
               "<FileName>SITE0101</FileName><FileSize>1024</FileSize></GpsSettings>\n"
               "<GpsAntenna Sequence=\"4\" TimeStamp=\"2009-7-3 11:00:00\"><Make>" +
               make + "</Make><Model>" + model +
               "</Model><Radius>0.1</Radius><SlantOffset>0</SlantOffset>"
               "<VerticalOffset>0</VerticalOffset></GpsAntenna>\n"
               "<GpsPointObservation Sequence=\"7\" TimeStamp=\"2009-7-3 11:05:00\" Receiver=\"3\" "
               "AntennaHeight=\"4\" Settings=\"2\"><PointId>MARK7</PointId>"
               "<StartTime>1538:86400.5</StartTime></GpsPointObservation>\n"
               "</Chronology></Job>\n";
    };
    const struct {
        size_t make, model;
        size_t sites;
    } cases[] = {{16, 16, 1}, {17, 16, 0}, {16, 17, 0}};
    for (const auto& c : cases) {
        PellionXMLReader reader;
        // A name that is too long is no parse error: the job still reads, and only the occupation
        // is lost.
        ASSERT_TRUE(reader.ParseText(job(std::string(c.make, 'M'), std::string(c.model, 'N')))) << c.make;
        size_t sites = 0;
        for (const auto& entry : reader.Entries())
            sites += entry.siteObs.size();
        EXPECT_EQ(sites, c.sites) << c.make << " " << c.model;
    }
}

// Names and messages reach the reader as UTF-8 whatever the document's
// encoding; ASCII text takes a shorter way than the rest and must read alike.
TEST_F(JobReader, NamesInMessagesAreUtf8)
{
    // The same letter comes as C3 AF in UTF-8 and as EF in ISO-8859-1, and both must reach the
    // message as C3 AF. Plain is the all-ASCII case; its quotes are part of the message.
    struct Case {
        std::string document;
        std::string name;
    } cases[] = {
        {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE Job SYSTEM \"PellionJob.1.dtd\">\n<Job><Na\xC3\xAFve/></Job>",
         "Na\xC3\xAFve"},
        {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<!DOCTYPE Job SYSTEM \"PellionJob.1.dtd\">\n<Job><Na\xEFve/></Job>",
         "Na\xC3\xAFve"},
        {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE Job SYSTEM \"PellionJob.1.dtd\">\n<Job><Plain/></Job>",
         "'Plain'"},
    };
    for (const Case& c : cases) {
        PellionXMLReader reader;
        EXPECT_FALSE(reader.ParseText(c.document)) << c.name;
        std::string all;
        for (const std::string& e : reader.Errors())
            all += e + "\n";
        EXPECT_NE(all.find(c.name), std::string::npos) << all;
    }
}

// A reader parses job after job (a folder's files in turn) with one parser:
// nothing of a job, good or broken, carries into the next.
TEST_F(JobReader, OneReaderReadsJobAfterJobAsFreshReadersDo)
{
    PellionXMLReader reused;
    for (int round = 0; round < 2; ++round)
        for (const char* f : kJobFixtures) {
            PellionXMLReader fresh;
            const Outcome expected = OutcomeOf(fresh, fresh.ParseFile((kJobs / f).string()));
            EXPECT_EQ(OutcomeOf(reused, reused.ParseFile((kJobs / f).string())), expected) << f;
            EXPECT_EQ(OutcomeOf(reused, reused.ParseText(Bytes(kJobs / f))), expected) << f;
        }
}

// A parser's memory: blocks in use are freed with it, whatever the parser
// left; freed large blocks wait for the next parser.
TEST(ParserMemoryTest, FreesWhatIsLeftAndKeepsLargeBlocksForTheNextParser)
{
    const size_t large = ParserMemory::kReusedFrom + 1000;
    void* reusedBlock = nullptr;
    {
        ParserMemory memory;
        void* small = memory.allocate(100);
        void* big = memory.allocate(large);
        memory.allocate(200);  // left, as Xerces leaves parts of a DTD
        EXPECT_EQ(memory.BlocksInUse(), 3u);
        std::memset(big, 0xA5, large);
        memory.deallocate(small);
        // The list belongs to the process and earlier parsers may have left blocks on it, so the
        // count is compared with the one just before. On a full list the new block replaces
        // another and the count stays at 4.
        const size_t waiting = ParserMemory::WaitingBlocks();
        memory.deallocate(big);
        EXPECT_EQ(ParserMemory::WaitingBlocks(), std::min(waiting + 1, ParserMemory::kWaitingBlocks));
        EXPECT_EQ(memory.BlocksInUse(), 1u);
        memory.deallocate(nullptr);
        reusedBlock = big;
    }
    ParserMemory next;
    // TakeWaiting needs an equal size, so the same request gets the same address from another
    // ParserMemory. The block is then off the list, and the next request must get a different one.
    EXPECT_EQ(next.allocate(large), reusedBlock);
    void* other = next.allocate(large);
    EXPECT_NE(other, reusedBlock);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(other) % alignof(std::max_align_t), 0u);
    EXPECT_EQ(next.BlocksInUse(), 2u);
}

// Small blocks come from the parser's pages: a freed one serves the next
// request of its size class, every block keeps the alignment, and blocks in
// use, over several pages, never share a byte.
TEST(ParserMemoryTest, SmallBlocksAreReusedByTheirSizeAndNeverOverlap)
{
    ParserMemory memory;
    // The sizes lie around the edges of a class (15, 16, 17 and 511, 512, 513); 3000 is over
    // kPooledUpTo and comes from operator new. With a grain of 16 the nine small ones take 1904
    // bytes with their headers, so 40 rounds fill two pages and part of a third.
    const size_t sizes[] = {0, 1, 15, 16, 17, 100, 511, 512, 513, 3000};
    std::vector<std::pair<unsigned char*, size_t>> blocks;
    for (int round = 0; round < 40; ++round)
        for (size_t size : sizes) {
            auto* p = static_cast<unsigned char*>(memory.allocate(size));
            EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % alignof(std::max_align_t), 0u) << size;
            // Each block is filled with the low byte of its index and checked only after all 400
            // are written, so a later block that reaches into an earlier one shows. Blocks whose
            // indexes differ by 256 carry the same value.
            std::memset(p, static_cast<int>(blocks.size() & 0xFF), size);
            blocks.emplace_back(p, size);
        }
    EXPECT_EQ(memory.BlocksInUse(), blocks.size());
    for (size_t i = 0; i < blocks.size(); ++i)
        for (size_t b = 0; b < blocks[i].second; ++b)
            ASSERT_EQ(blocks[i].first[b], i & 0xFF) << "block " << i << " of " << blocks[i].second << " bytes";

    // Index 5 is the 100 of the first round and 15 that of the second. With a grain of 16, the
    // sizes 97, 100 and 112 all round up to class 7, while 120 gives class 8 and cannot use the
    // freed slot.
    memory.deallocate(blocks[5].first);  // 100 bytes: the class up to 112
    EXPECT_EQ(memory.allocate(112), blocks[5].first);
    memory.deallocate(blocks[15].first);
    EXPECT_NE(memory.allocate(120), blocks[15].first);  // the next class up
    EXPECT_EQ(memory.allocate(97), blocks[15].first);
    EXPECT_EQ(memory.BlocksInUse(), blocks.size() + 1);
}

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer sees a small block's end and its use after it was freed,
// as it does for blocks of the system.
TEST(ParserMemoryDeathTest, SmallBlocksShowOverrunsAndUseAfterFree)
{
    auto overrun = [] {
        ParserMemory memory;
        // volatile keeps the compiler from dropping a write that nothing reads. Byte 100 lies
        // within the 112 bytes of the slot and is caught because allocateSmall opens only the 100
        // asked for.
        volatile char* p = static_cast<char*>(memory.allocate(100));
        p[100] = 1;
    };
    auto afterFree = [] {
        ParserMemory memory;
        volatile char* p = static_cast<char*>(memory.allocate(40));
        // The page stays with the parser, so the system allocator sees no free here; the poison
        // set by deallocateSmall is what makes the write fail.
        memory.deallocate(const_cast<char*>(p));
        p[0] = 1;
    };
    // The report is use-after-poison in both cases because the memory is poisoned by hand. Each
    // statement runs in a child process, so the test itself goes on.
    EXPECT_DEATH(overrun(), "use-after-poison");
    EXPECT_DEATH(afterFree(), "use-after-poison");
}
#endif

// A small block freed twice would be handed out twice: the process stops.
TEST(ParserMemoryDeathTest, ASmallBlockFreedTwiceStops)
{
    auto twice = [] {
        ParserMemory memory;
        void* p = memory.allocate(24);
        memory.deallocate(p);
        // The first free replaced kInUse with the list link, so this one finds another value in
        // the header and aborts.
        memory.deallocate(p);
    };
    EXPECT_DEATH(twice(), "");
}

TEST(JobSearchFolders, RefuseAnEmptyName)
{
    // The folders are kept for the process, so the count is compared with the one before instead
    // of a fixed number: a refused folder must not be added.
    const size_t before = PellionXMLReader::SearchDirectories().size();
    EXPECT_THROW(PellionXMLReader::AddSearchDirectory(""), NXString);
    EXPECT_EQ(PellionXMLReader::SearchDirectories().size(), before);
}

TEST(JobTimes, ReadBothForms)
{
    const kestrova::NGPSTime gps = PellionXMLTimeElement::ParseGps("1538:86400.5");
    EXPECT_EQ(gps.Week(), 1538);
    EXPECT_DOUBLE_EQ(gps.Seconds(), 86400.5);
    // A text without seconds, or with more than the 604800 of a week, gives the zero time and no
    // exception.
    EXPECT_TRUE(PellionXMLTimeElement::ParseGps("1538").IsZero());
    EXPECT_TRUE(PellionXMLTimeElement::ParseGps("1538:700000").IsZero());
    const kestrova::NGPSTime local = PellionXMLTimeElement::ParseLocal("2009-7-3 11:02:15");
    kestrova::NGPSTime expected;
    expected.SetDateTime(2009, 7, 3, 11, 2, 15.0);
    EXPECT_EQ(local.Ticks(), expected.Ticks());
    // Colons serve as date separators too, and a missing time of day means midnight.
    EXPECT_EQ(PellionXMLTimeElement::ParseLocal("2009:7:3").Ticks(), PellionXMLTimeElement::ParseLocal("2009-7-3 0:0:0").Ticks());
    // Fields beyond any int make no time rather than an undefined one.
    for (const char* text : {"300000000000-7-3 11:02:15", "2009-7-3 -3e11:02:15", "2009-7-3 11:1e300:15"}) {
        SCOPED_TRACE(text);
        EXPECT_TRUE(PellionXMLTimeElement::ParseLocal(text).IsZero());
    }
}

TEST(JobRecords, EachRecordElementMakesItsClass)
{
    using Maker = bool (*)(const PellionXMLChronologicalElement*);
    // The lambdas capture nothing, so they convert to plain Maker pointers. dynamic_cast would
    // also accept a derived class; the check of Name below ties the record to its own element.
    const struct {
        const char* element;
        Maker is;
    } cases[] = {
        {"GpsAntenna", [](auto* r) { return dynamic_cast<const PellionXMLAntennaElement*>(r) != nullptr; }},
        {"GpsAntennaHeight", [](auto* r) { return dynamic_cast<const PellionXMLAntennaHeightElement*>(r) != nullptr; }},
        {"GpsPointObservation",
         [](auto* r) { return dynamic_cast<const PellionXMLPointObservationElement*>(r) != nullptr; }},
        {"GpsSettings", [](auto* r) { return dynamic_cast<const PellionXMLSettingsElement*>(r) != nullptr; }},
        {"GpsReceiver", [](auto* r) { return dynamic_cast<const PellionXMLReceiverElement*>(r) != nullptr; }},
        {"GpsTrackingStatus",
         [](auto* r) { return dynamic_cast<const PellionXMLTrackingStatusElement*>(r) != nullptr; }},
        {"GpsTimeOffset", [](auto* r) { return dynamic_cast<const PellionXMLOffsetElement*>(r) != nullptr; }},
        {"Note", [](auto* r) { return dynamic_cast<const PellionXMLNoteElement*>(r) != nullptr; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.element);
        const std::unique_ptr<PellionXMLChronologicalElement> r = PellionXMLChronologicalElement::Make(c.element);
        ASSERT_TRUE(r);
        EXPECT_TRUE(c.is(r.get()));
        EXPECT_EQ(r->Name(), c.element);
        const PellionXMLElement& base = *r;
        // No Sequence yet: not valid.
        EXPECT_FALSE(base.IsValid());
    }
    // An unknown element gives a null pointer and no exception, so a caller must test the result.
    EXPECT_FALSE(PellionXMLChronologicalElement::Make("GpsSomethingElse"));
    // The child elements' codes past their lists mean "none of them".
    PellionXMLMethodElement method;
    PellionXMLInitElement init;
    PellionXMLKnownPtElement known;
    // Codes count from 0, so the value for none is the length of the list: 3 methods, 5
    // initializations and 4 kinds of known point.
    EXPECT_EQ(method.Code(), 3);
    EXPECT_EQ(init.Code(), 5);
    EXPECT_EQ(known.Code(), 4);
    EXPECT_EQ(method.Name(), "Method");
    EXPECT_EQ(init.Name(), "Initialization");
    EXPECT_EQ(known.Name(), "KnownPoint");
    init.StartElement("Initialization", {{"Type", "re-init"}});
    EXPECT_EQ(init.Code(), 3);
    EXPECT_TRUE(init.IsValid());
}

// A point's site occupation needs its current antenna height record and,
// when it names one, its note; without a settings record it is filed
// under ".PLQ". The marker of its Initialization and KnownPoint types.
TEST_F(JobReader, APointsOccupationFollowsItsRecords)
{
    // FileName has no extension, yet the occupation is filed under SITE0101.PLQ. Without a
    // settings record the name part is empty and only .PLQ remains.
    const std::string settings = "<GpsSettings Sequence=\"2\" TimeStamp=\"2009-7-3 11:00:00\" Receiver=\"1\">"
                                 "<FileName>SITE0101</FileName></GpsSettings>\n";
    const auto height = [](const std::string& state, const std::string& method) {
        return "<GpsAntennaHeight Sequence=\"5\" TimeStamp=\"2009-7-3 11:01:00\" Antenna=\"4\"" + state +
               "><Height>1.2345</Height><Method Method=\"" + method + "\"/></GpsAntennaHeight>\n";
    };
    const std::string note = "<Note Sequence=\"6\" TimeStamp=\"2009-7-3 11:04:00\" Owner=\"7\"><Text>windy</Text></Note>\n";
    // The point always names height 5 and settings 2; the records of a case decide whether these
    // exist and are current. An edited height still counts, while a deleted or superseded one
    // costs the occupation just as a missing one does. In the marker 52 the 5 matches the code of
    // an Initialization that was never set, and the 2 stands for revisit.
    const struct {
        const char* what;
        std::string records, pointAttributes, pointChildren;
        const char* file;  // where the occupation is filed; null: none is made
        const char* antenna;
        std::string noteCode;  // of the occupation's one note; empty: no note
    } cases[] = {
        {"no settings record", height("", "slant"), "", "", ".PLQ", "Pellion_Slant", ""},
        {"no antenna height record", settings, "", "", nullptr, "", ""},
        {"a deleted antenna height", settings + height(" State=\"deleted\"", "slant"), "", "", nullptr, "", ""},
        {"a superseded antenna height", settings + height(" State=\"superceded\"", "slant"), "", "", nullptr, "", ""},
        {"an edited antenna height", settings + height(" State=\"edited\"", "vertical"), "", "", "SITE0101.PLQ",
         "Pellion_Vert", ""},
        {"a true height", settings + height("", "true"), "", "", "SITE0101.PLQ", "", ""},
        {"a note that is missing", settings + height("", "slant"), " Note=\"6\"", "", nullptr, "", ""},
        {"its note", settings + height("", "slant") + note, " Note=\"6\"",
         "<Initialization Type=\"static\"/><KnownPoint Type=\"known\"/>", "SITE0101.PLQ", "Pellion_Slant",
         "windy\x13" "00"},
        {"other initialization, no known point", settings + height("", "slant"), "",
         "<Initialization Type=\"other\"/>", "SITE0101.PLQ", "Pellion_Slant", ""},
        {"a revisited point", settings + height("", "slant"), "", "<KnownPoint Type=\"revisit\"/>", "SITE0101.PLQ",
         "Pellion_Slant", "\x13" "52"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string job = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                "<!DOCTYPE Job SYSTEM \"PellionJob.1.dtd\">\n"
                                "<Job Created=\"2009-7-3 12:00:00\" AutoPtId=\"1\"><Chronology>\n" +
                                c.records +
                                "<GpsPointObservation Sequence=\"7\" TimeStamp=\"2009-7-3 11:05:00\" Receiver=\"3\" "
                                "AntennaHeight=\"5\" Settings=\"2\"" +
                                c.pointAttributes + "><PointId>MARK7</PointId>" + c.pointChildren +
                                "<StartTime>1538:86400.5</StartTime></GpsPointObservation>\n</Chronology></Job>\n";
        PellionXMLReader reader;
        // The job parses in every case: a reference that leads nowhere may cost the point its
        // occupation but is no parse error.
        ASSERT_TRUE(reader.ParseText(job)) << job;
        std::vector<std::pair<std::string, const PellionSiteObs*>> sites;
        for (const auto& entry : reader.Entries())
            for (const auto& site : entry.siteObs)
                sites.emplace_back(entry.fileName, &site);
        if (!c.file) {
            EXPECT_TRUE(sites.empty());
            continue;
        }
        ASSERT_EQ(sites.size(), 1u);
        EXPECT_EQ(sites[0].first, c.file);
        const PellionSiteObs& site = *sites[0].second;
        EXPECT_STREQ(site.name.Chars(), "MARK7");
        EXPECT_FLOAT_EQ(site.antennaHeight, 1.2345f);
        // An empty name stands for the default antenna model.
        EXPECT_STREQ(site.antenna.name.Chars(), *c.antenna ? c.antenna : NAntennaModel().name.Chars());
        EXPECT_FLOAT_EQ(site.antenna.radius, std::string(c.antenna) == "Pellion_Slant" ? 0.1f : 0.0f);
        if (c.noteCode.empty()) {
            EXPECT_TRUE(site.notes.empty());
        } else {
            ASSERT_EQ(site.notes.size(), 1u);
            EXPECT_EQ(std::string(site.notes[0].First().Chars()), c.noteCode);
            EXPECT_STREQ(site.notes[0].Second().Chars(), "MARK7");
        }
    }
}

// A record is current unless deleted or superseded; a State the record
// does not know leaves it as it was.
TEST(JobRecords, StatesMakeARecordCurrentOrNot)
{
    // superceded is spelled as the record expects it. A state it does not know, such as retired,
    // leaves a new record current.
    const struct {
        const char* state;
        bool current;
    } cases[] = {{"original", true},  {"updated", true},     {"edited", true},
                 {"deleted", false},  {"superceded", false}, {"retired", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        PellionXMLAntennaHeightElement record;
        // Each case needs a new record, since an unknown state would otherwise keep what the case
        // before had set.
        record.StartElement("GpsAntennaHeight", {{"Sequence", "5"}, {"State", c.state}, {"Antenna", "4"}});
        EXPECT_EQ(record.Sequence(), 5);
        EXPECT_EQ(record.IsCurrent(), c.current);
    }
}
