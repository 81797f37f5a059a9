// Point Selection writes every row back, a "deselect all" included.

#include <gtest/gtest.h>

#include "platform/dbase/tests/testtables.h"
#include "testsupport/realdata.h"
#include "win/apps/trelvun/epoch/tests/displayprojection.h"
#include "win/apps/trelvun/site/sitedoc.h"
#include "win/apps/trelvun/site/sitetexts.h"
#include "win/apps/trelvun/site/sitesel.h"

using namespace dbasetest;

namespace {

// Both tables start with all their sites selected, so a writer that passed over the false rows
// would leave a selection behind and fail the first two checks.
TEST(SiteSelectionWrite, DeselectAllIsWrittenAndControlPointsGetTheirRows) {
    testsupport::TempDir dir;
    // The table objects end with each pass, before the documents open the same files. Both tables
    // hold a Base; their second site differs.
    for (const char* table : {"SITES.DBF", "GLOBAL.DBF"}) {
        Code4 code;
        Data4 d;
        ASSERT_EQ(d.Create(code, dir / table, SiteFields(), SiteTags()), 0);
        ASSERT_EQ(AddSite(d, "Base", 1, 1, "", true), 0);
        ASSERT_EQ(AddSite(d, std::string(table) == "SITES.DBF" ? "Rover" : "Tower", 2, 2, "", true), 0);
    }
    VSiteFileLayerDocument sites, controls;
    ASSERT_TRUE(sites.Open(kDocModeWrite, (dir / "SITES.DBF").c_str()));
    ASSERT_TRUE(controls.Open(kDocModeWrite, (dir / "GLOBAL.DBF").c_str()));
    // "All": the sites, then the control points; nothing selected any more.
    vWriteSiteSelections(sites, &controls, {{"Base", false}, {"Rover", false}, {"Base", false}, {"Tower", false}});
    VSite s;
    EXPECT_FALSE(sites.SelectedSite(s));
    EXPECT_FALSE(controls.SelectedSite(s));
    // The order of rows tells the two Bases apart: the first pair belongs to the sites, the second
    // to the control points. "BASE" still finds the control point Base, so case does not matter in
    // the match.
    vWriteSiteSelections(sites, &controls, {{"Base", false}, {"Rover", true}, {"BASE", true}, {"Tower", false}});
    ASSERT_TRUE(sites.SelectedSite(s));
    EXPECT_STREQ(s.GetName(), "Rover");
    ASSERT_TRUE(controls.SelectedSite(s));
    EXPECT_STREQ(s.GetName(), "Base");
}

TEST(SiteSelectionRows, ShowTheDisplayProjectionAndMergeObstructionsReadOnly) {
    testsupport::TempDir dir;
    VObstructionDataManager list;
    auto* o = new VObstructionData("Tower");
    // The fifth vertex repeats the first and closes the outline.
    for (VPoint p : {VPoint{40, 0}, VPoint{40, 10}, VPoint{50, 10}, VPoint{50, 0}, VPoint{40, 0}})
        o->AddVertex(p);
    list.Add(o);
    const std::string box = strObstructionMemo(list);
    {
        Code4 code;
        Data4 d;
        ASSERT_EQ(d.Create(code, dir / "SITES.DBF", SiteFields(), SiteTags()), 0);
        // The quarter degrees make the expected texts easy to work out: 45.5 is 45 degrees 30
        // minutes north, and -73.25 is 73 degrees 15 minutes west. Tower is added before Mast, yet
        // comes second in the rows.
        ASSERT_EQ(AddSite(d, "Tower", 45.5, -73.25, box, true), 0);
        ASSERT_EQ(AddSite(d, "Mast", -10, 20, "", false), 0);
    }
    VSiteFileLayerDocument sites;
    ASSERT_TRUE(sites.Open(kDocModeWrite, (dir / "SITES.DBF").c_str()));
    displayprojection::Folder folder;

    EXPECT_EQ(SiteSelectionColumns(true)[1], kTextColumnLatitude);
    EXPECT_EQ(SiteSelectionColumns(false)[1], kTextColumnX);
    const std::vector<VSelectionTableRow> geographic = SiteSelectionRows(sites, folder.Helper("1"));
    ASSERT_EQ(geographic.size(), 2u);
    // In the table's name order.
    EXPECT_EQ(geographic[1].texts, (std::array<std::string, 4>{"Tower", "N 45 30 00.00000", "W  73 15 00.00000", "10.500"}));
    EXPECT_TRUE(geographic[1].selected);
    EXPECT_FALSE(geographic[0].selected);
    const std::vector<VSelectionTableRow> grid = SiteSelectionRows(sites, folder.Helper("2"));
    ASSERT_EQ(grid.size(), 2u);
    for (int column : {1, 2, 3}) {
        const std::string& t = grid[1].texts[column];
        // Without this check, a text shorter than four characters would make the index below wrap
        // round.
        ASSERT_GT(t.size(), 4u);
        EXPECT_EQ(t[t.size() - 4], '.') << t << ": three decimals";
    }

    // Tower carries one obstruction and Mast none. A name given twice counts twice, so the merged
    // list holds 1 + 0 + 1 = 2.
    VObstructionListPtr merged = MergedObstructions(sites, nullptr, {"Tower", "Mast", "Tower"});
    EXPECT_TRUE(merged->IsReadOnlyFlag());
    EXPECT_EQ(merged->GetCount(), 2);
}

}  // namespace
