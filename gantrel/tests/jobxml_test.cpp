// The job XML document: the sample job byte for byte (through the writer and
// through gantrel-job2xml), its validity against the conversion library's
// DTD, and the lines that depend on a record's values.

#include <cstdlib>
#include <fstream>

#include <gtest/gtest.h>

#include "classlib/base/bytefield.h"
#include "gantrel/job.h"
#include "gantrel/jobxml.h"
#include "gantrel/record.h"
#include "gantrel/tests/jobfixture.h"
#include "gantrel/tests/rawdevice.h"
#include "platform/os/atomicfile.h"
#include "testsupport/command.h"

using namespace gantrel;
using namespace gantreltest;
namespace fs = std::filesystem;

namespace {

// Searches and failure messages work on UTF-8, while the sink collects UTF-16.
std::string Utf8(const std::u16string& s) { return com::WideToUtf8(s); }

// The document of the job at `path`, and the writer's result.
std::pair<std::string, HRESULT> Document(const std::u16string& path)
{
    // The result comes back beside the text, so that a test can look at the document a failed
    // export leaves behind. EXPECT is used because the fatal ASSERT forms return without a value
    // and would not compile in a function that returns one.
    auto job = NewJob();
    com::Bstr p = com::Bstr::Copy(path);
    EXPECT_EQ(job->OpenJob(p.Get()), S_OK);
    TextSink sink;
    const HRESULT hr = WriteJobXml(job.Get(), sink);
    job->CloseJob();
    return {Utf8(sink.text), hr};
}

// Without ORBELLE_BUILD_DIR the tools are looked for in "./bin", so the test then depends on the
// folder it is started from.
std::string Bin() { return std::string(std::getenv("ORBELLE_BUILD_DIR") ? std::getenv("ORBELLE_BUILD_DIR") : ".") + "/bin"; }

// The common properties of a stored record.
std::vector<RawProp> XmlCommon(int type, int sequence, int state)
{
    // Holds neither texts nor fixed fields. A caller appends those its record type needs before
    // handing the list to AddRawRecord.
    return {{prop::kRecordType, type}, {prop::kSequence, sequence}, {prop::kState, state}};
}

// Gives each test a fresh device with the closed sample job, and a path for the exported file.
// That path lies beside the device root, not in it, so the export never shows up as a device file,
// and TearDown has to remove it. Its name starts with the root folder's own name, which keeps
// devices in different folders apart.
class JobXml : public ::testing::Test {
protected:
    void SetUp() override
    {
        MakeSampleJob(device_.clock(), kSamplePath);
        out_ = device_.root().parent_path() / (device_.root().filename().string() + "-JOB1.stx");
    }
    // Removing a file that was never written is no error, so tests that expect no output need
    // nothing special.
    void TearDown() override { fs::remove(out_); }
    Device device_;
    fs::path out_;
};

}  // namespace

TEST_F(JobXml, SampleJobGivesTheGoldenUtf16Bytes)
{
    auto job = NewJob();
    com::Bstr path = com::Bstr::Copy(kSamplePath);
    ASSERT_EQ(job->OpenJob(path.Get()), S_OK);
    ASSERT_EQ(WriteJobXmlFile(job.Get(), out_.c_str()), S_OK);
    const auto bytes = os::ReadWholeFile(out_);
    ASSERT_TRUE(bytes);
    // Checking the two mark bytes first gives a short message when only the encoding is wrong,
    // before the whole text is compared.
    ASSERT_EQ(bytes->substr(0, 2), "\xFF\xFE");
    EXPECT_EQ(*bytes, Utf16File(kSampleXml)) << Utf8(com::Utf8ToWide(*bytes));
}

TEST_F(JobXml, ConverterToolWritesTheSameBytesAndExplainsAMissingJob)
{
    const std::string tool = Bin() + "/gantrel-job2xml";
    const std::string run = "'" + tool + "' --device-root '" + device_.root().string() + "' ";
    // The job is named "job1.STA" although it was created as "JOB1.sta", so the tool must find it
    // whatever the letter case. The single quotes keep the shell from touching the backslashes and
    // the space in the path.
    testsupport::commandOutput(run + "'\\My Documents\\Travek Pellion\\job1.STA' '" + out_.string() + "'");
    // A file that was not written counts as empty text and fails the comparison, rather than
    // reading an optional without a value.
    EXPECT_EQ(os::ReadWholeFile(out_).value_or(""), Utf16File(kSampleXml));

    // The exit code is echoed into the output, since the helper hands back only text. The target
    // has an extra "x" so that the file from the first run can't satisfy the check that nothing
    // was created.
    const std::string missing =
        testsupport::commandOutput(run + "'\\My Documents\\Travek Pellion\\NONE.sta' '" + out_.string() + "x' 2>&1; echo status=$?");
    EXPECT_NE(missing.find("cannot open the job"), std::string::npos) << missing;
    EXPECT_NE(missing.find("status=1"), std::string::npos) << missing;
    EXPECT_FALSE(fs::exists(out_.string() + "x"));
}

TEST_F(JobXml, XmllintAcceptsTheDocumentAgainstTheSharedDtd)
{
    auto job = NewJob();
    com::Bstr path = com::Bstr::Copy(kSamplePath);
    ASSERT_EQ(job->OpenJob(path.Get()), S_OK);
    ASSERT_EQ(WriteJobXmlFile(job.Get(), out_.c_str()), S_OK);
    // The document names its DTD by bare file name, so --path tells xmllint where to look. With
    // --noout a valid document prints nothing, which is why the result must be exactly the status
    // line: a warning with exit code 0 would fail too.
    const std::string result = testsupport::commandOutput("xmllint --noout --valid --path '" GANTREL_DTD_DIR "' '" +
                                                          out_.string() + "' 2>&1; echo status=$?");
    EXPECT_EQ(result, "status=0");
}

TEST_F(JobXml, LinesThatDependOnTheRecordsValues)
{
    // Stored below the filter: values its own records would not hold.
    std::string status(24, '\0'), point(36, '\0');
    bytefield::PutLE(status.data() + 4, int32_t{-1});  // no available storage
    bytefield::PutLE(status.data() + 8, -1.0);         // battery level -1.0
    bytefield::PutLE(point.data() + 4, int32_t{1});    // GPS start 0:0
    bytefield::PutLE(point.data() + 8, int32_t{1});    // GPS stop 0:0
    // State 3 must appear as a State line between Sequence and TimeStamp, while state 1 of the
    // observation below gives none.
    auto statusRecord = XmlCommon(kGpsReceiverStatus, 20, 3);
    statusRecord.push_back({prop::kFixedFields, 0, {}, status});
    AddRawRecord(kSamplePath, statusRecord);
    // Sequence 40000 does not fit a signed 16-bit number and is written as 40000 - 65536 = -25536.
    auto pointRecord = XmlCommon(kGpsPointObservation, 40000, 1);
    pointRecord.push_back({prop::kPointId, 0, u"P&1"});
    pointRecord.push_back({prop::kFixedFields, 0, {}, point});
    AddRawRecord(kSamplePath, pointRecord);
    const auto [doc, hr] = Document(kSamplePath);
    ASSERT_EQ(hr, S_OK);
    // Each text must be found or be absent, as `present` says. The multi-line texts also fix what
    // follows directly: the observation closes right after its start time, with no empty
    // Description between them.
    const struct {
        const char* text;
        bool present;
    } cases[] = {
        {"\t\t<GpsReceiverStatus Sequence=\"20\"\r\n\t\t\t\tState=\"superceded\"\r\n\t\t\t\tTimeStamp=", true},
        {"<BatteryLevel>-1", false},
        {"<AvailableStorage>-1", false},
        {"<GpsPointObservation Sequence=\"-25536\"\r\n\t\t\t\tTimeStamp=", true},
        {"<PointId>P&amp;1</PointId>\r\n\t\t\t<StartTime>0:0</StartTime>\r\n\t\t\t<Description>", false},
        {"<PointId>P&amp;1</PointId>\r\n\t\t\t<StartTime>0:0</StartTime>\r\n\t\t</GpsPointObservation>", true},
        {"Settings=\"0\" >", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(doc.find(c.text) != std::string::npos, c.present) << c.text << "\n" << doc;
    // The record with sequence 40000 sorts after every other (unsigned order).
    EXPECT_LT(doc.find("Sequence=\"20\""), doc.find("Sequence=\"-25536\""));
}

TEST_F(JobXml, StatesGiveTheirTextsAndNoneForZeroAndOne)
{
    // Sequences 30 to 35 lie past the sample's last record, 9, and give each state a head of its
    // own to search for.
    for (int state = 0; state <= 5; ++state) {
        auto p = XmlCommon(kNote, 30 + state, state);
        p.push_back({prop::kNoteText, 0, u"s"});
        AddRawRecord(kSamplePath, p);
    }
    const auto [doc, hr] = Document(kSamplePath);
    ASSERT_EQ(hr, S_OK);
    const char* texts[] = {nullptr, nullptr, "deleted", "superceded", "updated", "edited"};
    for (int state = 0; state <= 5; ++state) {
        // The head runs up to the next attribute, so a State line for 0 or 1 would push TimeStamp
        // away and fail the search. State 2, for example, must give Sequence="32" followed by
        // State="deleted".
        const std::string head = "<Note Sequence=\"" + std::to_string(30 + state) + "\"\r\n\t\t\t\t";
        const std::string expected =
            texts[state] ? head + "State=\"" + texts[state] + "\"\r\n\t\t\t\tTimeStamp=" : head + "TimeStamp=";
        EXPECT_NE(doc.find(expected), std::string::npos) << state << "\n" << doc;
    }
}

TEST(JobXmlEmpty, AJobWithOnlyItsOwnRecordGivesHeaderThenTrailer)
{
    // The inner scope drops the only reference to the new job before Document opens the same
    // volume through another object.
    Device device;
    {
        auto job = NewJob();
        com::Bstr path = com::Bstr::Copy(kSamplePath);
        ASSERT_EQ(job->CreateJob(path.Get()), S_OK);
    }
    const auto [doc, hr] = Document(kSamplePath);
    EXPECT_EQ(hr, S_OK);
    // The job's own record becomes the attributes of the Job element and not an entry in the
    // Chronology. Month and day are written without leading zeros. The byte order mark is part of
    // the sink's text, not something added when a file is written.
    EXPECT_EQ(doc, "\uFEFF<?xml version=\"1.0\"?>\r\n<!DOCTYPE Job SYSTEM \"PellionJob.1.dtd\" >\r\n"
                   "<Job Created=\"2009-7-3 10:00:00\"\r\n\t\tAutoPtId=\"1000\" >\r\n\t<Chronology>\r\n"
                   "\t</Chronology>\r\n</Job>\r\n");
}

TEST_F(JobXml, AnUnreadableRecordClosesTheDocumentAndIsReportedAndNoFileIsWritten)
{
    // Number 12 comes after the sample's last record, 9, so the good records are all written
    // before the export meets the bad one.
    AddRawRecord(kSamplePath, XmlCommon(13, 12, 0));  // a type no class reads
    const auto [doc, hr] = Document(kSamplePath);
    EXPECT_EQ(hr, E_NOTIMPL);
    EXPECT_NE(doc.find("<GpsTimeOffset Sequence=\"9\""), std::string::npos);
    // The open elements are still closed after the failure, so the text alone looks complete and a
    // caller must check the result.
    EXPECT_TRUE(doc.ends_with("\t\t</GpsTimeOffset>\r\n\t</Chronology>\r\n</Job>\r\n")) << doc;

    auto job = NewJob();
    com::Bstr path = com::Bstr::Copy(kSamplePath);
    ASSERT_EQ(job->OpenJob(path.Get()), S_OK);
    EXPECT_EQ(WriteJobXmlFile(job.Get(), out_.c_str()), E_NOTIMPL);
    EXPECT_FALSE(fs::exists(out_));
}

TEST(JobXmlEscape, TextsThatXmlWouldReadOtherwiseAreReferences)
{
    // A parser turns a raw carriage return into a line feed, so it becomes a reference in both
    // places. Tabs and line feeds would turn into spaces only inside attributes, so only there are
    // they escaped. XML 1.0 allows U+0007, U+FFFF and a lone surrogate not even as references,
    // hence U+FFFD, while a proper pair passes unchanged. The bell literal is split because the
    // hex escape would otherwise take in the "e" of "end".
    const struct {
        std::u16string in;
        bool attribute;
        std::u16string out;
    } cases[] = {
        {u"a&b<c>d\"e'f", false, u"a&amp;b&lt;c&gt;d&quot;e'f"},
        {u"line\r\nnext\ttab", false, u"line&#13;\nnext\ttab"},
        {u"line\r\nnext\ttab", true, u"line&#13;&#10;next&#9;tab"},
        {u"bell\x07" u"end\xFFFF", false, u"bell\uFFFDend\uFFFD"},
        {u"lone\xD800!", false, u"lone\uFFFD!"},
        {u"pair\xD83D\xDE00", false, u"pair\xD83D\xDE00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EscapeXml(c.in, c.attribute), c.out) << Utf8(c.in);
}

TEST_F(JobXml, ASecondJobRecordLeavesTheOpenJobAndItsExportsAlone)
{
    // A job record among the others, with its own point id and counter; one
    // in the middle and one last, so that walks both ways meet it.
    std::string fixed(8, '\0');
    // A counter of 40 lies far from the sample's own, so a job that took it over would show in the
    // number of the next new record.
    bytefield::PutLE(fixed.data(), int16_t{40});
    for (int sequence : {5, 30}) {
        auto stray = XmlCommon(kJobRecord, sequence, 0);
        stray.push_back({prop::kAutoPtId, 0, u"X77"});
        stray.push_back({prop::kFixedFields, 0, {}, fixed});
        AddRawRecord(kSamplePath, stray);
    }
    auto job = NewJob();
    com::Bstr path = com::Bstr::Copy(kSamplePath);
    ASSERT_EQ(job->OpenJob(path.Get()), S_OK);
    // Two exports from one open job must agree, which shows that the first walk leaves nothing
    // behind that changes the second.
    TextSink first, second;
    ASSERT_EQ(WriteJobXml(job.Get(), first), S_OK);
    ASSERT_EQ(WriteJobXml(job.Get(), second), S_OK);
    EXPECT_EQ(Utf8(second.text), Utf8(first.text));
    EXPECT_EQ(Utf8(first.text).find("X77"), std::string::npos);

    com::Bstr id;
    ASSERT_EQ(job->GetAutoPtId(id.Out()), S_OK);
    EXPECT_NE(id.View(), u"X77");
    com::Ptr<IUnknown> r;
    ASSERT_EQ(job->Last(r.Out()), S_OK);
    // The stray record numbered 30 is stored last, yet the walk from the end must pass over it and
    // stop at 9.
    EXPECT_EQ(SequenceOf(r.Get()), 9);
    // Number 5 is now held by both a sample record and a stray one.
    ASSERT_EQ(job->FindBySequence(5, r.Out()), S_OK);
    EXPECT_EQ(SequenceOf(r.Get()), 5);
    auto note = NewRecord<IPellionNote>(job.Get(), kNote);
    ASSERT_TRUE(note);
    int16_t sequence = 0;
    note->GetSequence(&sequence);
    // A record gets its number when it is created, before any Save. It is 10, following 9, and
    // neither 31 nor a number taken from the stray counter.
    EXPECT_EQ(sequence, 10);
    job->CloseJob();
}
