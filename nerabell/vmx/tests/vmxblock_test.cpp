// The VMX block without a line: checksum, trailer, job names and the job
// files a received block becomes.

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "nerabell/vmx/vmxblock.h"
#include "platform/os/atomicfile.h"
#include "testsupport/realdata.h"

using namespace nerabell;

TEST(VmxBlock, ChecksumAndTrailer) {
    EXPECT_EQ(VmxChecksum("ABC"), 198);
    // Starting from 198, only A, B and C add to the sum: 198 + 65 + 66 + 67 = 396. The length 9 is
    // given because the text holds a NUL.
    EXPECT_EQ(VmxChecksum(std::string("A\r\nB\x02\x03\0C\n", 9), 198), 396);  // CR, LF, STX, ETX and NUL are not summed
    // Bytes count as 0 to 255 and the sum wraps at 16 bits: 300 * 255 = 76500 leaves 10964.
    EXPECT_EQ(VmxChecksum(std::string(300, '\xFF')), (300 * 255) % 65536);
    EXPECT_EQ(VmxTrailer(198), "\x03" "00198\r\n");
    EXPECT_EQ(VmxTrailer(0), "\x03" "00000\r\n");

    struct Case {
        std::string line;
        std::optional<uint32_t> value;
    };
    // A NUL among the digits is skipped, so the second line gives 123; of seven digits the first
    // five count. Without an ETX, or with a letter or the line end where the digits should start,
    // there is no value.
    const Case cases[] = {
        {"\x03" "00198\r\n", 198},
        {std::string("\x03\0" "12\0" "3\r\n", 8), 123},
        {"\x03" "1234567\r\n", 12345},
        {"\x03\r\n", std::nullopt},
        {"\x03" "x1\r\n", std::nullopt},
        {"00198\r\n", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VmxTrailerValue(c.line), c.value) << c.line;
}

TEST(VmxBlock, JobLinesAndNames) {
    EXPECT_TRUE(IsVmxHeaderLine("00NMheader\r\n"));
    for (const char* line : {"10NMJOB1\r\n", "28x", "39"})
        EXPECT_TRUE(IsVmxJobLine(line)) << line;
    for (const char* line : {"11NM", "00NM", "1", ""})
        EXPECT_FALSE(IsVmxJobLine(line)) << line;
    // The name starts behind the five characters 10NMJ and is at most 16 long: here MY JOB and ten
    // blanks.
    EXPECT_EQ(VmxJobName("10NMJMY JOB          rest\r\n"), "MY JOB          ");
    EXPECT_EQ(VmxJobName("10NMJAB\r\n"), "AB");  // a short line: only what is there
    EXPECT_EQ(VmxJobName("10NM\r\n"), "");

    struct Case {
        const char* job;
        std::set<std::string> taken;
        const char* expected;
    };
    // A taken name is counted up: job becomes job1, abc12 becomes abc13. After job9 comes jo10,
    // where the number takes the place of the last letter and the length stays four. A job without
    // usable characters is called job.
    const Case cases[] = {
        {"JOB             ", {}, "job"},
        {"JOB", {"job"}, "job1"},
        {"JOB", {"job", "job1", "job2", "job3", "job4", "job5", "job6", "job7", "job8", "job9"}, "jo10"},
        {"abc12", {"abc12"}, "abc13"},
        {"My Job!", {}, "my job!"},
        {"../../etc/pass", {}, "etcpass"},  // no path leaves the folder
        {"/.\\", {}, "job"},
        {"        ", {}, "job"},
        {"9", {"9"}, "10"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.job);
        // Says whether a name is taken, without the 3 characters of /f/ and the 4 of .vmx:
        // /f/job1.vmx has 11, so substr(3, 4) gives job1.
        const std::string path = MakeJobFileName("/f/", c.job, [&](const std::string& p) {
            return c.taken.count(p.substr(3, p.size() - 7)) != 0;
        });
        EXPECT_EQ(path, std::string("/f/") + c.expected + ".vmx");
    }
}

namespace {

// Gives each test a folder of its own, with helpers to feed a writer and look at the resulting
// files.
class JobWriterTest : public ::testing::Test {
protected:
    std::string Folder() { return dir_.path().string() + "/"; }
    std::string Read(const std::string& name) { return os::ReadWholeFile(dir_ / name).value_or("<none>"); }
    std::vector<std::string> Listing() {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir_.path()))
            names.push_back(e.path().filename().string());
        // The order of directory_iterator is unspecified, so the names are sorted before they are
        // compared.
        std::sort(names.begin(), names.end());
        return names;
    }
    // Feeds the lines and then the trailer of their checksum plus `delta`.
    VmxJobWriter::Result Feed(VmxJobWriter& writer, const std::vector<std::string>& lines, int delta = 0) {
        uint16_t sum = 0;
        for (const std::string& line : lines) {
            // Each line's sum is the start value for the next, which gives the checksum of the
            // whole block.
            sum = VmxChecksum(line, sum);
            EXPECT_EQ(writer.Line(line), VmxJobWriter::Result::More) << line;
        }
        return writer.Line(VmxTrailer(static_cast<uint16_t>(sum + delta)));
    }
    testsupport::TempDir dir_;
};

// Holds what the writer must sort out: a line before any job and an empty line, both dropped; two
// header lines, each kept for the job behind it; a 28 line without a new header, which stays in
// the first job's file; and a second job that yields the same file name.
const std::vector<std::string> kTwoJobs = {
    "13NMbefore any job\r\n", "00NMheader one\r\n", "10NMJSURVEY          \r\n", "08KI1,2,3\r\n",
    "28NMJSURVEY again\r\n", "\r\n", "00NMheader two\r\n", "39NMJSurvey\r\n", "08KI4,5,6\r\n",
};

}  // namespace

TEST_F(JobWriterTest, JobsGoToTheirOwnFilesWithTheirHeaderLine) {
    // With survey taken beforehand, the two jobs must get survey1 and survey2.
    ASSERT_TRUE(os::SaveFileAtomically(dir_ / "survey.vmx", "kept"));
    VmxJobWriter writer(Folder(), Folder() + "ignored.vmx", true, nullptr);
    ASSERT_EQ(Feed(writer, kTwoJobs), VmxJobWriter::Result::Verified);
    EXPECT_EQ(Read("survey.vmx"), "kept");
    EXPECT_EQ(Read("survey1.vmx"),
              "00NMheader one\r\n10NMJSURVEY          \r\n08KI1,2,3\r\n28NMJSURVEY again\r\n");
    EXPECT_EQ(Read("survey2.vmx"), "00NMheader two\r\n39NMJSurvey\r\n08KI4,5,6\r\n");
    EXPECT_EQ(writer.ReceivedFiles(), (std::vector<std::string>{Folder() + "survey1.vmx", Folder() + "survey2.vmx"}));
    EXPECT_EQ(Listing(), (std::vector<std::string>{"survey.vmx", "survey1.vmx", "survey2.vmx"}));
}

TEST_F(JobWriterTest, TheFirstJobGoesToTheDestinationOnlyWhenAllowedToReplace) {
    const std::string dest = Folder() + "mine.vmx";
    for (bool allow : {true, false}) {
        SCOPED_TRACE(allow);
        ASSERT_TRUE(os::SaveFileAtomically(dest, "the user's"));
        std::vector<std::string> asked;
        VmxJobWriter writer(Folder(), dest, false, [&](const std::string& path) {
            asked.push_back(path);
            return allow;
        });
        ASSERT_EQ(Feed(writer, kTwoJobs), VmxJobWriter::Result::Verified);
        EXPECT_EQ(asked, std::vector<std::string>{dest});
        // When allowed, the first job replaces mine.vmx and the second takes survey.vmx; when not,
        // they become survey.vmx and survey1.vmx.
        const std::string first = allow ? "mine.vmx" : "survey.vmx";
        EXPECT_EQ(Read(first).substr(0, 16), "00NMheader one\r\n");
        if (!allow) {
            EXPECT_EQ(Read("mine.vmx"), "the user's");
        }
        // Frees the names for the next round, whose first job must be able to get survey.vmx.
        std::filesystem::remove(dir_ / "survey.vmx");
        std::filesystem::remove(dir_ / "survey1.vmx");
    }
    // A destination that does not exist is not asked about.
    std::filesystem::remove(dest);
    int questions = 0;
    VmxJobWriter writer(Folder(), dest, false, [&](const std::string&) { return ++questions, false; });
    ASSERT_EQ(Feed(writer, kTwoJobs), VmxJobWriter::Result::Verified);
    EXPECT_EQ(questions, 0);
    EXPECT_EQ(Read("mine.vmx").substr(0, 16), "00NMheader one\r\n");
}

TEST_F(JobWriterTest, OnlyTheRightChecksumVerifies) {
    struct Case {
        const char* name;
        int delta;
    };
    // 0 does not verify a block that does not sum to 0.
    for (const Case& c : {Case{"wrong", 1}, Case{"zero", -1}}) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir dir;
        VmxJobWriter writer(dir.path().string() + "/", "", true, nullptr);
        const std::vector<std::string> lines = {"00NMh\r\n", "10NMJA\r\n", "08x\r\n"};
        uint16_t sum = 0;
        for (const auto& l : lines)
            sum = VmxChecksum(l, sum);
        // A delta of -1 marks the case whose trailer carries 0. The lines sum to 355 + 391 + 224 =
        // 970, so the other case sends 00971 and its warning shows 00970 against 00971.
        const int delta = c.delta < 0 ? -sum : c.delta;
        ASSERT_EQ(Feed(writer, lines, delta), VmxJobWriter::Result::BadChecksum);
        char warning[80];
        std::snprintf(warning, sizeof warning, "13NMWarning: Bad checksum Internal: %05u VMX: %05u\r\n", sum,
                      static_cast<uint16_t>(sum + delta));
        // A bad checksum does not discard the job: the file is kept, with the warning as its last
        // line.
        EXPECT_EQ(os::ReadWholeFile(dir / "a.vmx"), "00NMh\r\n10NMJA\r\n08x\r\n" + std::string(warning));
    }
    // A block without lines sums to 0, so here a trailer of 0 is right.
    VmxJobWriter empty(Folder(), "", true, nullptr);
    EXPECT_EQ(empty.Line(VmxTrailer(0)), VmxJobWriter::Result::Verified);
}

TEST_F(JobWriterTest, NothingIsUnderAFinalNameBeforeTheBlockEndsAndLongLinesAreRefused) {
    {
        // The inner block destroys the writer while the transfer is unfinished; its staged files
        // must go with it.
        VmxJobWriter writer(Folder(), "", true, nullptr);
        for (const std::string& line : kTwoJobs)
            ASSERT_EQ(writer.Line(line), VmxJobWriter::Result::More);
        for (const std::string& name : Listing())
            EXPECT_EQ(name[0], '.') << name;  // staged beside the final names
        EXPECT_EQ(writer.Line(std::string(kVmxLineBuffer + 1, 'x')), VmxJobWriter::Result::LineTooLong);
    }
    EXPECT_TRUE(Listing().empty());  // a broken transfer leaves nothing behind
}
