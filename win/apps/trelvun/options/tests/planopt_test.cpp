/*
 * Checks the plan view's settings apart from any dialog: loading with fallbacks, saving and
 * reading back, the message for a bad height, and the arrow moves on the symbol grid. The settings
 * tests go through a real file in a temporary folder, while the others call plain functions.
 */
#include "win/apps/trelvun/options/planopt.h"

#include <fstream>

#include <gtest/gtest.h>

#include "testsupport/realdata.h"
#include "win/owlext/config/cfgmng.h"

namespace {

// Values out of range fall back one by one: heights 0 and 10000 give 10, symbols 9 and -1 give the
// kind's default, while the limits 9999 and 0 are kept.
TEST(PlanViewOptions, WhatTheSectionShows) {
    struct Case {
        const char* ini;
        bool sites, global;
        const char* size;
        int site, globalSite;
    } cases[] = {
        {"", true, true, "10", kSymbolTriangle, kSymbolDiagonalCross},
        {"[PlanView]\nSHOWSITE=0\nSHOWGBLSITE=1\nSYMSIZE=20\nSITESYM=2\nGLOBALSITESYM=8\n", false, true, "20", 2, 8},
        {"[PlanView]\nSHOWSITE=yes\nSHOWGBLSITE=2\nSYMSIZE=0\nSITESYM=9\nGLOBALSITESYM=-1\n", true, true, "10",
         kSymbolTriangle, kSymbolDiagonalCross},
        {"[PlanView]\nSYMSIZE=10000\n", true, true, "10", kSymbolTriangle, kSymbolDiagonalCross},
        {"[PlanView]\nSYMSIZE=9999\nSITESYM=0\n", true, true, "9999", 0, kSymbolDiagonalCross},
    };
    testsupport::TempDir dir;
    const std::string ini = (dir / "TRELVUN.INI").string();
    for (const Case& c : cases) {
        // The unnamed stream is closed at the end of the statement, so the text is on disk before
        // the profile reads it.
        std::ofstream(ini) << c.ini;
        VConfigManagerProfile config("PlanView", ini.c_str());
        const VPlanViewOptions o = VPlanViewOptions::Load(config);
        EXPECT_EQ(o.showSites, c.sites) << c.ini;
        EXPECT_EQ(o.showGlobalSites, c.global) << c.ini;
        EXPECT_EQ(o.symbolSize, c.size) << c.ini;
        EXPECT_EQ(o.siteSymbol, c.site) << c.ini;
        EXPECT_EQ(o.globalSiteSymbol, c.globalSite) << c.ini;
    }
}

TEST(PlanViewOptions, SavedAndReadAgain) {
    testsupport::TempDir dir;
    const std::string ini = (dir / "TRELVUN.INI").string();
    VPlanViewOptions o;
    o.showGlobalSites = false;
    o.symbolSize = "15";
    o.globalSiteSymbol = kSymbolStar;
    VConfigManagerProfile config("PlanView", ini.c_str());
    ASSERT_TRUE(o.Save(config));
    const VPlanViewOptions back = VPlanViewOptions::Load(config);
    EXPECT_FALSE(back.showGlobalSites);
    EXPECT_EQ(back.symbolSize, "15");
    EXPECT_EQ(back.globalSiteSymbol, kSymbolStar);
    // Starts at -1, with -1 as the default too, so a 0 can only come from a key that Save wrote.
    int units = -1;
    config.GetInt("SYMUNITS", &units, -1);
    EXPECT_EQ(units, 0);
}

TEST(PlanViewOptions, HeightsOutsideTheRangeAreRefused) {
    EXPECT_EQ(sSymbolSizeError("1"), "");
    EXPECT_EQ(sSymbolSizeError("9999"), "");
    for (const char* bad : {"0", "10000", "", "ten"})
        EXPECT_EQ(sSymbolSizeError(bad), "Input value is not between 1 and 9999") << bad;
}

// Left and right run through the cells in reading order, 8 to 0 and back; up and down keep the
// column, as 1 up gives 7.
TEST(SymbolGrid, ArrowsWrapRoundTheGrid) {
    struct Case {
        int from;
        VGridMove move;
        int to;
    } cases[] = {
        {1, VGridMove::Up, 7},    {1, VGridMove::Down, 4},  {8, VGridMove::Right, 0}, {0, VGridMove::Left, 8},
        {6, VGridMove::Down, 0},  {2, VGridMove::Up, 8},    {4, VGridMove::Left, 3},  {4, VGridMove::Right, 5},
    };
    for (const Case& c : cases)
        EXPECT_EQ(iMoveOnSymbolGrid(c.from, c.move), c.to) << c.from;
}

}  // namespace
