// The project file: what loads, what is refused with which message, what a
// save writes, and that a failed save keeps the previous file.

#include <sys/stat.h>

#include <fstream>

#include <gtest/gtest.h>

#include "platform/dbase/tests/testtables.h"
#include "platform/os/atomicfile.h"
#include "platform/os/tests/scoped_env.h"
#include "testsupport/realdata.h"
#include "win/apps/trelvun/project/tests/projfixture.h"

using namespace projtest;

namespace {

// Project files are built byte by byte or saved by a project, then opened, so that both directions
// of the format are checked against each other.
class ProjectFileFormat : public ProjectTest {
protected:
    // A project at path whose site table holds "First" and "Second", the
    // second selected.
    void SaveTwoSites(const std::string& path) {
        // A failed ASSERT leaves just this helper, not the test that called it, which is why
        // callers wrap it in ASSERT_NO_FATAL_FAILURE.
        auto doc = OpenProject("");
        ASSERT_TRUE(doc);
        doc->SetDocPath(path);
        for (const char* name : {"First", "Second"}) {
            VSite s;
            s.SetName(name);
            s.SetCoordinate(VCoordinate(0.1, 0.7, 100));
            s.SetSelected(std::string(name) == "Second");
            ASSERT_TRUE(doc->Sites().Add(s));
        }
        ASSERT_TRUE(doc->Commit());
    }
};

// The smallest file a save writes: without an almanac its section is left out altogether, and
// Computation follows the header directly.
TEST_F(ProjectFileFormat, NewProjectWithoutAlmanacIsHeaderComputationAndProjection) {
    auto doc = OpenProject("");
    ASSERT_TRUE(doc);
    EXPECT_EQ(host.title, "New Orbelle Project");
    const std::string path = (dir / "NEW.OVB").string();
    doc->SetDocPath(path);
    ASSERT_TRUE(doc->Save()) << (host.messages.empty() ? "" : host.messages.back());
    auto bytes = os::ReadWholeFile(path);
    ASSERT_TRUE(bytes);
    // 128 bytes of header, 28 + 26 for the Computation section and 28 + 12 for Projection make
    // 222. Projection thus starts at 128 + 54 = 182.
    ASSERT_EQ(bytes->size(), 222u);
    EXPECT_EQ(bytes->substr(0, 28), Header(1, 0).substr(0, 28));
    EXPECT_EQ(static_cast<uint8_t>((*bytes)[68]), 22);
    EXPECT_EQ(bytes->substr(128, 11), "Computation");
    EXPECT_EQ(bytes->substr(128 + 54, 10), "Projection");
}

// Load keeps the header it read and Save writes that one back, so a 0.5 file stays 0.5. A fresh
// header on saving would turn it into 1.0 and break the comparison.
TEST_F(ProjectFileFormat, RevisionsUpToOneOneLoadAndSaveBackByteForByte) {
    struct Case {
        unsigned char major, minor;
        bool loads;
        const char* message;
    };
    // The limit lies between 1.1 and 1.2: CheckHeader refuses major 1 from minor 2 on, and
    // everything from 2 * 65536 up.
    const Case cases[] = {
        {0, 5, true, ""},  {0, 9, true, ""}, {1, 0, true, ""}, {1, 1, true, ""},
        {1, 2, false, "This project file requires at least version 1.2 of the Travek Orbelle software."},
        {2, 0, false, "requires at least version 2.0 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.major) + "." + std::to_string(c.minor));
        host.messages.clear();
        const std::string original = ProjectFile(c.major, c.minor);
        const std::string path = Write("REV.OVB", original);
        auto doc = OpenProject(path);
        EXPECT_EQ(doc != nullptr, c.loads);
        if (!c.loads) {
            // Just one message may appear, since the project layer has already told the user and
            // the caller must not add a second.
            ASSERT_EQ(host.messages.size(), 1u);
            EXPECT_NE(host.messages[0].find(c.message), std::string::npos) << host.messages[0];
            continue;
        }
        ASSERT_TRUE(doc);
        EXPECT_TRUE(host.messages.empty());
        EXPECT_EQ(doc->Parameters().GetParameters(), SomeParameters());
        EXPECT_STREQ(doc->GetProjectionName(), "UTM");
        ASSERT_TRUE(doc->Save());
        EXPECT_EQ(*os::ReadWholeFile(path), original);
    }
}

// The almanac comes first after the header when there is one. Reading it back must give equal
// records, and saving again must give equal bytes.
TEST_F(ProjectFileFormat, AlmanacSectionRoundTrips) {
    auto almanac = SampleAlmanac();
    ASSERT_TRUE(almanac);
    const std::string path = (dir / "ALM.OVB").string();
    {
        auto doc = OpenProject("");
        ASSERT_TRUE(doc);
        doc->Parameters().SetProperty(VSkyvaneParametersDocument::AlmanacProperty, almanac.get());
        doc->SetDocPath(path);
        ASSERT_TRUE(doc->Commit());
    }
    const std::string saved = *os::ReadWholeFile(path);
    EXPECT_EQ(saved.substr(128, 7), "Almanac");
    auto doc = OpenProject(path);
    ASSERT_TRUE(doc);
    ASSERT_TRUE(doc->Parameters().GetAlmanac());
    EXPECT_TRUE(*doc->Parameters().GetAlmanac() == *almanac);
    // An almanac read from a project is shown as a copy of its source, because the project holds
    // its own records and doesn't go back to the almanac file.
    EXPECT_EQ(host.pane, "Copy of sample-gps.yuma");
    ASSERT_TRUE(doc->Save());
    EXPECT_EQ(*os::ReadWholeFile(path), saved);
}

// Each case damages one place in a good file, so the message tells which check refused it. Two
// oddities must load: stray bytes at the end, and a wrong length in the Computation header.
TEST_F(ProjectFileFormat, DamagedFilesAreRefusedWithTheirMessage) {
    const std::string good = ProjectFile(1, 0);
    struct Case {
        const char* name;
        std::string bytes;
        const char* message;  // empty: loads
    };
    // Five stray bytes are too few for a 28-byte section header, so the read runs into the end of
    // the file and is taken as the normal end. A complete header named "Other" is read in full and
    // refused by its name. The last 12 bytes are the projection name, which must contain a NUL.
    const Case cases[] = {
        {"100 bytes", good.substr(0, 100), "Invalid project file.  Unable to load project file."},
        {"wrong type", Header(1, 0, 21) + good.substr(128), "Invalid project file."},
        {"five stray bytes", good + "abcde", ""},
        {"another section", good + Section("Other", 1, 0, 0), "Corrupted project file."},
        {"projection without NUL", good.substr(0, good.size() - 12) + "ABCDEFGHIJKL", "Corrupted project file."},
        {"computation 1.1", Header(1, 0) + Section("Computation", 1, 1, 26) + ParametersRecord(SomeParameters()) +
                                Projection("UTM"),
         "computation settings are stored in version 1.1, which this version of Orbelle cannot read.  Open the "
         "project with the Orbelle version that saved it"},
        {"computation any length", Header(1, 0) + Section("Computation", 1, 0, 999) +
                                       ParametersRecord(SomeParameters()) + Projection("UTM"),
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.messages.clear();
        auto doc = OpenProject(Write("BAD.OVB", c.bytes));
        const std::string message = c.message;
        EXPECT_EQ(doc != nullptr, message.empty());
        if (!message.empty()) {
            ASSERT_EQ(host.messages.size(), 1u);
            EXPECT_NE(host.messages[0].find(message), std::string::npos) << host.messages[0];
        }
    }
}

// The sample project cut short anywhere from its 1,000th byte on: refused, with
// a message naming the file and what to do (it used to end inside the almanac
// or the parameters without a word).
TEST_F(ProjectFileFormat, TruncatedProjectIsRefusedWithAMessage) {
    const std::string sample = *os::ReadWholeFile(testsupport::testdataRoot() / "sample" / "sample.ovb");
    ASSERT_GT(sample.size(), 8000u);
    // The cuts fall at different depths, from early in the file to a single missing byte. In each
    // the read reaches the end of the stream, and that is what makes Load add the file's path and
    // the advice to the message.
    for (size_t length : {size_t{1000}, size_t{4000}, sample.size() - 200, sample.size() - 60, sample.size() - 1}) {
        SCOPED_TRACE(length);
        host.messages.clear();
        const std::string path = Write("CUT.OVB", sample.substr(0, length));
        EXPECT_FALSE(OpenProject(path));
        ASSERT_EQ(host.messages.size(), 1u);
        EXPECT_NE(host.messages[0].find("Corrupted project file.  Unable to load project file.\n" + path),
                  std::string::npos)
            << host.messages[0];
        EXPECT_NE(host.messages[0].find("Open a copy of this project saved earlier"), std::string::npos);
    }
}

// Mode 0 lets the file be found but not read; ReadWholeFile then returns nothing, and Load reports
// that as denied access.
TEST_F(ProjectFileFormat, UnreadableFileIsReportedAsAccessDenied) {
    WithoutFileOverride asUser;
    const std::string path = Write("LOCKED.OVB", ProjectFile(1, 0));
    chmod(path.c_str(), 0);
    EXPECT_FALSE(OpenProject(path));
    ASSERT_FALSE(host.messages.empty());
    EXPECT_EQ(host.messages.back(), "Access denied.  Unable to load project file.");
}

// After a failed save nothing may be lost: the old bytes stay on disk, the change stays marked as
// unsaved and the path stays set, so that saving again works.
TEST_F(ProjectFileFormat, FailedSaveKeepsTheOldFileAndSaysSo) {
    const std::string path = Write("KEEP.OVB", ProjectFile(1, 0));
    const std::string before = *os::ReadWholeFile(path);
    auto doc = OpenProject(path);
    ASSERT_TRUE(doc);
    VSkyvaneParameters p = SomeParameters();
    p.elevationMask = 30;
    doc->Parameters().SetProperty(VSkyvaneParametersDocument::ComputationParametersProperty, &p);
    {
        WithoutFileOverride asUser;
        // An atomic save replaces the file, which takes write access to its folder. Taking that
        // away makes the save fail while the project file itself remains readable for the
        // comparison.
        chmod(dir.path().c_str(), 0555);
        EXPECT_FALSE(doc->Commit());
        // Given back before the checks, since the second Commit has to write into the same folder.
        chmod(dir.path().c_str(), 0755);
    }
    ASSERT_FALSE(host.messages.empty());
    EXPECT_EQ(host.messages.back(), "Access denied.  Unable to save project information to disk.");
    EXPECT_EQ(*os::ReadWholeFile(path), before);
    EXPECT_TRUE(doc->IsProjectDirty());
    // Save clears the path after a failure just when the file didn't exist before; here it did.
    EXPECT_EQ(doc->GetDocPath(), path);
    ASSERT_TRUE(doc->Commit());
    EXPECT_NE(*os::ReadWholeFile(path), before);
}

// The project names "First" while the table has "Second" selected, and the project's word wins.
// Until a save, both files keep their old bytes.
TEST_F(ProjectFileFormat, OldSelectedSiteIsConvertedInMemoryOnly) {
    // The project's site table with two sites, "Second" selected.
    const std::string path = (dir / "OLD.OVB").string();
    ASSERT_NO_FATAL_FAILURE(SaveTwoSites(path));
    const std::string table = (dir / "OLD.DBF").string();
    const std::string tableBefore = *os::ReadWholeFile(table);
    // The old section's 43 bytes are a 17-byte name, padded with NULs because the reader insists
    // on one, and a 26-byte coordinate block.
    std::string block(26, '\0');
    std::string site = "First";
    site.resize(17, '\0');
    Write("OLD.OVB", ProjectFile(1, 0, Section("SelectedSite", 1, 0, 43) + site + block));

    auto doc = OpenProject(path);
    ASSERT_TRUE(doc) << (host.messages.empty() ? "" : host.messages.back());
    VSite selected;
    ASSERT_TRUE(doc->Sites().SelectedSite(selected));
    EXPECT_STREQ(selected.GetName(), "First");
    EXPECT_EQ(*os::ReadWholeFile(table), tableBefore);
    // Still the old layout: 222 bytes plus a 28-byte section header and its 43 bytes of data.
    EXPECT_EQ(os::ReadWholeFile(path)->size(), 222u + 28 + 43);
    // Forced, because Load leaves the project unmarked after the conversion. Save writes no
    // SelectedSite section, so the file shrinks to 222 bytes.
    ASSERT_TRUE(doc->Commit(true));
    EXPECT_EQ(os::ReadWholeFile(path)->size(), 222u);
}

// A project held in memory reads, converts its old selected site and saves
// as the same project on files does, byte for byte, and makes no file.
TEST_F(ProjectFileFormat, AProjectInMemoryReadsAndSavesAsItsFilesDo) {
    const std::string path = (dir / "OLD.OVB").string();
    const std::filesystem::path table = dir / "OLD.DBF";
    ASSERT_NO_FATAL_FAILURE(SaveTwoSites(path));
    const dbase::MemoryTable tableBefore = dbasetest::FilesOf(table);
    std::string site = "First";
    site.resize(17, '\0');
    const std::string old = ProjectFile(1, 0, Section("SelectedSite", 1, 0, 43) + site + std::string(26, '\0'));
    struct Case {
        const char* what;
        std::string file;
        bool loads;
    };
    // The cut at 150 bytes leaves 22 of the 28 bytes of the Computation header, so the file's own
    // header passes and reading fails after it.
    const Case cases[] = {
        {"old selected site", old, true},
        {"current", ProjectFile(1, 1), true},
        {"cut short", old.substr(0, 150), false},
        {"another type", Header(1, 0, 21) + old.substr(128), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Write("OLD.OVB", c.file);
        // The tables are put back for each case, as the commit of the case before has changed
        // them.
        for (const auto& [ext, bytes] : {std::pair{".DBF", tableBefore.table}, {".FPT", tableBefore.memo},
                                         {".OIX", tableBefore.index}})
            Write(std::string("OLD") + ext, bytes);
        host.messages.clear();
        auto onFiles = OpenProject(path);
        EXPECT_EQ(onFiles != nullptr, c.loads);
        const std::vector<std::string> said = host.messages;
        host.messages.clear();
        // The working copies on files are made by now; the project in memory makes none.
        std::string file = c.file;
        dbase::MemoryTable sites = tableBefore, controlPoints;
        testsupport::TempDir tmp;
        ostest::ScopedEnv env;
        // Set after the project on files is open, so that a temporary file of the project in
        // memory would land in tmp, where the last check looks.
        env.Set("TMPDIR", tmp.path().c_str());
        auto memory = MakeProject(path);  // the path names it in messages only
        EXPECT_EQ(memory->InitDocument(file, sites, controlPoints), c.loads);
        // The refusals must match in wording too, including the path in the message for a file cut
        // short.
        EXPECT_EQ(host.messages, said);
        if (!c.loads) continue;
        VSite a, b;
        ASSERT_EQ(memory->Sites().SelectedSite(a), onFiles->Sites().SelectedSite(b));
        EXPECT_STREQ(a.GetName(), b.GetName());
        // Forced on both sides: neither project is marked after loading, and without a save there
        // would be nothing to compare.
        ASSERT_TRUE(memory->Commit(true));
        ASSERT_TRUE(onFiles->Commit(true));
        EXPECT_EQ(file, *os::ReadWholeFile(path));
        const dbase::MemoryTable saved = dbasetest::FilesOf(table);
        // A DBF header carries the date of its last update, so the tables are compared through
        // Undated; memo and index must match byte for byte.
        EXPECT_EQ(dbasetest::Undated(sites.table), dbasetest::Undated(saved.table));
        EXPECT_EQ(sites.memo, saved.memo);
        EXPECT_EQ(sites.index, saved.index);
        memory.reset();
        onFiles.reset();
        EXPECT_TRUE(std::filesystem::is_empty(tmp.path())) << "the project in memory made no file";
    }
}

}  // namespace
