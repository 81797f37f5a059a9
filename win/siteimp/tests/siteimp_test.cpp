// Site import: every source into a site table, and the duplicate-name driver.

#include <cmath>
#include <fstream>

#include <gtest/gtest.h>

#include "indep/header/header.h"
#include "platform/dbase/tests/testtables.h"
#include "testsupport/realdata.h"
#include "win/apps/trelvun/site/sitedoc.h"
#include "win/siteimp/siteimp.h"

using namespace dbasetest;

namespace {

// A table with the given name field and rows (name, latitude); deleted rows
// start with '*'.
void MakeTable(const std::filesystem::path& path, const char* nameField, const char* heightField,
               const std::vector<std::string>& rows) {
    Code4 code;
    Data4 d;
    ASSERT_EQ(d.Create(code, path,
                       {{nameField, 'C', 40, 0}, {"LAT", 'N', 15, 10}, {"LON", 'N', 15, 10}, {heightField, 'N', 10, 3}},
                       {}),
              0);
    // Latitude starts at 10 and rises by one per row, deleted rows included; longitude is its
    // negative and height ten times as much. In {"Tower", "*Gone", "Base"}, Base gets 12, -12 and
    // 120.
    double lat = 10;
    for (const auto& r : rows) {
        ASSERT_EQ(d.AppendStart(), 0);
        const bool deleted = !r.empty() && r[0] == '*';
        Field4(d, nameField).Assign(deleted ? r.substr(1) : r);
        Field4(d, "LAT").AssignDouble(lat);
        Field4(d, "LON").AssignDouble(-lat);
        Field4(d, heightField).AssignDouble(lat * 10);
        // Marked between AppendStart and Append, so the record goes into the table already
        // deleted.
        if (deleted) d.Delete();
        ASSERT_EQ(d.Append(), 0);
        lat += 1;
    }
}

// The for loop has no step because Current itself moves the source on.
std::vector<VSiteImportData> ReadAll(VSiteBrowserAbstractBridge& source) {
    std::vector<VSiteImportData> out;
    for (source.First(); source.IsValid();) out.push_back(source.Current());
    return out;
}

// Gives the code of the VXSiteBrowser that make throws, or -1 when it throws nothing. Other
// exceptions pass through and fail the test.
int SourceError(const std::function<void()>& make) {
    try {
        make();
    } catch (const VXSiteBrowser& e) {
        return e.Code();
    }
    return -1;
}

// Writes the header and four bytes of text; from minor revision 2 on, a 255-byte filler, a gap and
// a 255-byte folder field follow. The gap is 18 bytes, or 24 from revision 5, so the folder starts
// 277 or 283 bytes after the header.
void WriteMwq(const std::filesystem::path& path, unsigned char minor, const std::string& text4,
              const std::string& dataFolder, unsigned char type = 23) {
    std::ofstream out(path, std::ios::binary);
    VFileHeader header(type);
    header.SetRevision(2, minor);
    out << header;
    out.write(text4.data(), 4);
    if (minor >= 2) {
        out << std::string(255, 'x') << std::string(minor >= 5 ? 24 : 18, '\0');
        // The resize pads the folder with zero bytes to the fixed field width, and would cut a
        // longer one.
        std::string folder = dataFolder;
        folder.resize(255, '\0');
        out << folder;
    }
}

// Gives each test an open site table that already holds "Base", the name the duplicate cases
// collide with.
class SiteImport : public ::testing::Test {
protected:
    void SetUp() override {
        {
            // The inner block ends before doc opens the same file, so the table is no longer held
            // by this handle.
            Code4 code;
            Data4 d;
            ASSERT_EQ(d.Create(code, dir / "DEST.DBF", SiteFields(), SiteTags()), 0);
            ASSERT_EQ(AddSite(d, "Base", 1, 1), 0);
        }
        ASSERT_TRUE(doc.Open(kDocModeWrite, (dir / "DEST.DBF").c_str()));
    }
    // Names come in the iterator's order, which the expectations show to be by name and not by
    // time of import.
    std::vector<std::string> Names() {
        std::vector<std::string> out;
        std::unique_ptr<VLocationIterator> it(doc.GetIterator());
        while (it->IsValid()) out.push_back(it->Next().GetName());
        return out;
    }

    // The order of these members matters: dest refers to doc, and doc is destroyed before the
    // folder that holds its file.
    testsupport::TempDir dir;
    VSiteFileLayerDocument doc;
    VSiteImportDestSkyvaneDB dest{doc};
    // A default answer has the result Skip, so each candidate in question is dropped.
    VDuplicateAsker skipAll = [](const VSiteImportData&, bool) { return VDuplicateAnswer{}; };
};

TEST_F(SiteImport, ControlPointTableIntoTheSiteTable) {
    MakeTable(dir / "GLOBAL.DBF", "NAME", "HGT", {"Tower", "*Gone", "Base", "Mast"});
    VSiteBrowserCityBridge source(dir / "GLOBAL.DBF");
    auto candidates = ReadAll(source);
    // Three of the four rows, since the source passes over the deleted one.
    ASSERT_EQ(candidates.size(), 3u);
    // The table holds degrees and the candidate radians.
    EXPECT_NEAR(candidates[0].coordinate.y, 10 * M_PI / 180, 1e-12);
    EXPECT_DOUBLE_EQ(candidates[0].coordinate.z, 100);
    ASSERT_TRUE(vRunSiteImportDriver(candidates, dest, skipAll));
    EXPECT_EQ(dest.Import(candidates), 2) << "Base is already there and was skipped";
    EXPECT_EQ(Names(), (std::vector<std::string>{"Base", "Mast", "Tower"}));
}

// The bridge is given the .OVB path but reads the .DBF of the same name beside it. EMPTY.OVB is
// never written, yet the error is about its empty table and not about a missing file.
TEST_F(SiteImport, OtherProjectsSiteTableAndItsEmptyCase) {
    MakeTable(dir / "JOB.DBF", "NAME", "HGT", {"Rover"});
    std::ofstream(dir / "JOB.OVB") << "project";
    {
        // Another program (that project, open for editing) holds its table:
        // the table is busy, not damaged.
        Code4 code;
        Data4 holder;
        ASSERT_EQ(holder.Open(code, dir / "JOB.DBF"), 0);
        EXPECT_EQ(SourceError([&] { VSiteBrowserOvbBridge(dir / "JOB.OVB"); }), VXSiteBrowser::AccessDenied);
    }
    VSiteBrowserOvbBridge source(dir / "JOB.OVB");
    auto candidates = ReadAll(source);
    ASSERT_EQ(candidates.size(), 1u);
    EXPECT_EQ(candidates[0].name, "Rover");
    MakeTable(dir / "EMPTY.DBF", "NAME", "HGT", {"*Gone"});
    EXPECT_EQ(SourceError([&] { VSiteBrowserOvbBridge(dir / "EMPTY.OVB"); }), VXSiteBrowser::EmptyDatabase);
    EXPECT_EQ(SourceError([&] { VSiteBrowserOvbBridge(dir / "NONE.OVB"); }), VXSiteBrowser::NotFound);
    // The table has LABEL where the bridge needs NAME, so it opens but does not have the expected
    // form.
    MakeTable(dir / "ODD.DBF", "LABEL", "HGT", {"x"});
    EXPECT_EQ(SourceError([&] { VSiteBrowserOvbBridge(dir / "ODD.OVB"); }), VXSiteBrowser::InvalidFormat);
}

// Revision 1 looks for the table beside the survey file, while revisions 2 and 5 take the folder
// stored in it. The table name is the four-byte text up to its first zero, followed by SITE.DBF.
TEST_F(SiteImport, SurveyProjectsFindTheirSiteTableByRevision) {
    std::filesystem::create_directories(dir / "data");
    MakeTable(dir / "ABSITE.DBF", "SITE_NAME", "HEIGHT", {"R1 name longer than thirty-two characters"});
    MakeTable(dir / "data" / "CDSITE.DBF", "SITE_NAME", "HEIGHT", {"R2"});
    MakeTable(dir / "data" / "EFSITE.DBF", "SITE_NAME", "HEIGHT", {"R5"});
    // The explicit length keeps the two zero bytes, which a plain literal would lose.
    WriteMwq(dir / "r1.MWQ", 1, std::string("AB\0\0", 4), "");
    // This folder ends in a slash and the one for r5 does not; both forms have to work.
    WriteMwq(dir / "r2.MWQ", 2, std::string("CD\0\0", 4), (dir / "data").string() + "/");
    WriteMwq(dir / "r5.MWQ", 5, "EFGH", (dir / "data").string());
    EXPECT_EQ(MwqSiteTablePath(dir / "r1.MWQ"), dir / "ABSITE.DBF");
    // Only the path is worked out here: no EFGHSITE.DBF exists, and none is needed.
    EXPECT_EQ(MwqSiteTablePath(dir / "r5.MWQ"), dir / "data" / "EFGHSITE.DBF") << "four characters, no end";
    VSiteBrowserMwqBridge r1(dir / "r1.MWQ");
    auto c1 = ReadAll(r1);
    ASSERT_EQ(c1.size(), 1u);
    // The source cuts the name to 32 characters.
    EXPECT_EQ(c1[0].name, "R1 name longer than thirty-two c");
    EXPECT_DOUBLE_EQ(c1[0].coordinate.z, 100);
    VSiteBrowserMwqBridge r2(dir / "r2.MWQ");
    EXPECT_EQ(ReadAll(r2)[0].name, "R2");
    WriteMwq(dir / "type.MWQ", 1, "AB\0\0", "", 17);
    EXPECT_EQ(SourceError([&] { MwqSiteTablePath(dir / "type.MWQ"); }), VXSiteBrowser::InvalidHeader);
    {
        // The file ends right after a valid header, so the four-byte text cannot be read.
        std::ofstream out(dir / "short.MWQ", std::ios::binary);
        out << VFileHeader(23);
    }
    EXPECT_EQ(SourceError([&] { MwqSiteTablePath(dir / "short.MWQ"); }), VXSiteBrowser::CorruptedFile);
    EXPECT_EQ(SourceError([&] { MwqSiteTablePath(dir / "none.MWQ"); }), VXSiteBrowser::NotFound);
    // A copy, because the driver rewrites the list it is given.
    auto candidates = c1;
    ASSERT_TRUE(vRunSiteImportDriver(candidates, dest, skipAll));
    EXPECT_EQ(dest.Import(candidates), 1);
    // The 32 characters that came from the source end up as 16 in the site table.
    EXPECT_EQ(Names(), (std::vector<std::string>{"Base", "R1 name longer t"}));
}

// A project document that answers "SiteDocument".
class ProjectDoc : public owl::TDocument {
public:
    explicit ProjectDoc(owl::TDocument* sites) : sites_(sites) {}
    // The index 100 has to agree with the one GetProperty tests for.
    int FindProperty(const char* name) override {
        return std::string(name) == "SiteDocument" ? 100 : owl::TDocument::FindProperty(name);
    }
    int GetProperty(int index, void* dest, int textLen) override {
        if (index != 100) return owl::TDocument::GetProperty(index, dest, textLen);
        *static_cast<owl::TDocument**>(dest) = sites_;
        // Zero tells the caller that there is no site document, which the bridge reports as
        // NotFound.
        return sites_ ? 4 : 0;
    }

private:
    owl::TDocument* sites_;
};

TEST_F(SiteImport, CurrentProjectAndItsEmptyCase) {
    // Both tables get the same structure, but only CUR.DBF gets sites.
    for (const char* t : {"CUR.DBF", "NIL.DBF"}) {
        Code4 code;
        Data4 d;
        ASSERT_EQ(d.Create(code, dir / t, SiteFields(), SiteTags()), 0);
        if (std::string(t) != "CUR.DBF") continue;
        for (const char* n : {"Here", "There"}) ASSERT_EQ(AddSite(d, n, 1, 1), 0);
    }
    VSiteFileLayerDocument current, empty;
    ASSERT_TRUE(current.Open(kDocModeWrite, (dir / "CUR.DBF").c_str()));
    ASSERT_TRUE(empty.Open(kDocModeWrite, (dir / "NIL.DBF").c_str()));
    ProjectDoc project(&current), emptyProject(&empty), noSites(nullptr);
    auto rows = SiteImportTypeTable(&project, false, dir.path().string());
    // The current project, the control points and the two file types.
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].kind, 2);
    // Row 0 is the current project, so its factory builds the bridge over the table with two
    // sites.
    VSiteBrowser browser(0, "", rows);
    std::vector<std::string> names;
    while (browser.IsValid()) names.push_back(browser.Next().name);
    EXPECT_EQ(names, (std::vector<std::string>{"Here", "There"}));
    EXPECT_EQ(SourceError([&] { VSiteBrowserSkyvaneProjectBridge b(&emptyProject); }), VXSiteBrowser::EmptyDatabase);
    EXPECT_EQ(SourceError([&] { VSiteBrowserSkyvaneProjectBridge b(&noSites); }), VXSiteBrowser::NotFound);
    EXPECT_EQ(SiteImportTypeTable(nullptr, true, "").size(), 2u) << "control-point mode offers only other projects";
}

// The first candidate is asked about twice and becomes "Rover2", which lets "ROVER" through
// unasked. The empty one is offered "Base", which exists, and then "New one". The last, "Base", is
// skipped on the fifth question, so three remain.
TEST_F(SiteImport, DuplicateNamesGoThroughTheAsker) {
    std::vector<VSiteImportData> candidates(4);
    candidates[0].name = "Rover";
    candidates[1].name = "ROVER";
    candidates[2].name = "";
    candidates[3].name = "Base";
    std::vector<std::string> asked;
    int round = 0;
    auto ask = [&](const VSiteImportData& c, bool empty) {
        asked.push_back(empty ? "<empty>" : c.name);
        ++round;
        if (round == 1) return VDuplicateAnswer{VDuplicateAnswer::Rename, "Rover"};  // same again: asked again
        if (round == 2) return VDuplicateAnswer{VDuplicateAnswer::Rename, "Rover-(2)"};
        if (round == 3) return VDuplicateAnswer{VDuplicateAnswer::Rename, "Base"};  // already used: asked again
        if (round == 4) return VDuplicateAnswer{VDuplicateAnswer::Rename, "New one"};
        return VDuplicateAnswer{};
    };
    ASSERT_TRUE(vRunSiteImportDriver(candidates, dest, ask));
    EXPECT_EQ(asked, (std::vector<std::string>{"Rover", "Rover", "<empty>", "Base", "Base"}));
    ASSERT_EQ(candidates.size(), 3u);
    EXPECT_EQ(candidates[0].name, "Rover2");
    EXPECT_EQ(candidates[1].name, "ROVER");
    EXPECT_EQ(candidates[2].name, "New one");
    // Cancel All on the second question imports nothing.
    std::vector<VSiteImportData> again(2);
    // "Base" is renamed to "Fresh" and passes, then the empty name brings the cancel; the list
    // must end up empty even so.
    again[0].name = "Base";
    again[1].name = "";
    int n = 0;
    auto cancelSecond = [&](const VSiteImportData&, bool) {
        return ++n == 1 ? VDuplicateAnswer{VDuplicateAnswer::Rename, "Fresh"} : VDuplicateAnswer{VDuplicateAnswer::CancelAll, ""};
    };
    EXPECT_FALSE(vRunSiteImportDriver(again, dest, cancelSecond));
    EXPECT_TRUE(again.empty());
}

TEST_F(SiteImport, ValidNames) {
    struct Case {
        std::string in, out;
        int length;
    };
    // The length is that of the cleaned name before the cut, hence 20 beside a 16-letter result.
    // In the last case the tab and the byte 0x80 vanish because neither is printable or has a
    // plain partner.
    const Case cases[] = {
        {"Pt-(12)/<a>", "Pt12a", 5},
        {"\xA9t\xA8", "atA", 3},
        {"   ", "", 0},
        {"  lead and trail  ", "lead and trail", 14},
        {"ABCDEFGHIJKLMNOPQRST", "ABCDEFGHIJKLMNOP", 20},
        {"tab\there\x80", "tabhere", 7},
    };
    for (const auto& c : cases) {
        std::string out;
        EXPECT_EQ(dest.MakeValidName(c.in, out), c.length) << c.in;
        EXPECT_EQ(out, c.out) << c.in;
    }
}

TEST_F(SiteImport, PointsRefusedByTheLimitAreNotCounted) {
    Data4& t = *doc.Table();
    t.Log(false);
    // Starting at 1 leaves room for the "Base" record from SetUp, so the table ends up exactly
    // full.
    for (int i = 1; i < kMaxSiteRecords; ++i) ASSERT_EQ(AddSite(t, "P" + std::to_string(i), 0, 0), 0);
    std::vector<VSiteImportData> candidates(1);
    candidates[0].name = "Late";
    // The refusal shows up as a count of 0, not as an exception.
    EXPECT_EQ(dest.Import(candidates), 0);
}

}  // namespace
