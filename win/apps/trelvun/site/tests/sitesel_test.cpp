// Point Selection writes every row back, a "deselect all" included.

#include <gtest/gtest.h>

#include "platform/dbase/tests/testtables.h"
#include "testsupport/realdata.h"
#include "win/apps/trelvun/site/sitedoc.h"
#include "win/apps/trelvun/site/sitesel.h"

using namespace dbasetest;

namespace {

TEST(SiteSelectionWrite, DeselectAllIsWrittenAndControlPointsGetTheirRows) {
    testsupport::TempDir dir;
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
    vWriteSiteSelections(sites, &controls, {{"Base", false}, {"Rover", true}, {"BASE", true}, {"Tower", false}});
    ASSERT_TRUE(sites.SelectedSite(s));
    EXPECT_STREQ(s.GetName(), "Rover");
    ASSERT_TRUE(controls.SelectedSite(s));
    EXPECT_STREQ(s.GetName(), "Base");
}

}  // namespace
