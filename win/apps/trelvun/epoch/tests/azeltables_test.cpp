// The Az./El. tables for the small epoch set of testdata/azel against the
// texts its script wrote from the table's rules, folding, time cells and pages.
#include "win/apps/trelvun/epoch/azeltables.h"

#include <gtest/gtest.h>

#include "indep/almanac/almanac/almanac.h"
#include "win/apps/trelvun/epoch/azelfold.h"
#include "win/apps/trelvun/epoch/tests/azelfixture.h"

namespace {

std::string joined(const VTextLines& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

class AzElTables : public ::testing::Test {
protected:
    ~AzElTables() override { VDateTimeServer::Instance().SetTimeFormatAndOffset(VDateTimeServer::kFormatUTC, 0); }

    // Both tables in the given format; the table ranges for folding.
    VTextLines Build(int format, size_t* riseSetCount = nullptr) {
        VDateTimeServer::Instance().SetTimeFormatAndOffset(format, 0);
        VEpochIterator it(fixture.epochs);
        const VAzElRiseSetManager manager(fixture.parameters, almanac, it);
        VTextLines lines;
        VAzElRiSeTable(manager, VDateTimeServer::Instance()).BuildLines(lines);
        if (riseSetCount) *riseSetCount = lines.size();
        VAzElAzElTable(manager, VDateTimeServer::Instance(), true).BuildLines(lines, it);
        return lines;
    }

    azelfixture::Fixture fixture = azelfixture::load();
    VAlmanac almanac;  // every slot healthy
};

TEST_F(AzElTables, EqualTheGoldenTexts) {
    ASSERT_EQ(fixture.epochs->size(), 13u);
    EXPECT_EQ(joined(Build(VDateTimeServer::kFormatUTC)), azelfixture::readText("golden-utc.txt"));
    EXPECT_EQ(joined(Build(VDateTimeServer::kFormatGPS)), azelfixture::readText("golden-gps.txt"));
}

// 20 satellites fold into blocks of 8, 8 and 4 cells, no line over 76 characters.
TEST_F(AzElTables, FoldTo76CharactersInBlocksOf8And8And4) {
    size_t riseSet = 0;
    VTextLines lines = Build(VDateTimeServer::kFormatUTC, &riseSet);
    const size_t azEl = lines.size() - riseSet;
    const size_t width = uAzElFoldWidth(78);
    ASSERT_EQ(width, 76u);
    const size_t foldedRiseSet = uFoldBlock(lines, 0, riseSet, width);
    EXPECT_EQ(foldedRiseSet, 3 * riseSet);
    EXPECT_EQ(uFoldBlock(lines, foldedRiseSet, azEl, width), 3 * azEl);
    EXPECT_EQ(joined(lines), azelfixture::readText("golden-folded.txt"));
    // The headings of the three az/el blocks: 8, 8 and 4 satellites.
    std::vector<size_t> cells;
    for (const std::string& line : lines) {
        EXPECT_LE(line.size(), 76u) << line;
        if (line.rfind("Time      N", 0) == 0) cells.push_back((line.size() - 12) / 8);
    }
    EXPECT_EQ(cells, (std::vector<size_t>{8, 8, 4}));
}

// Lines longer than the width anywhere in the block fold it, not only in its first lines.
TEST(AzElFold, LooksAtEveryLineOfTheBlock) {
    VTextLines lines{"", "short", "", "", "", "", std::string(12, 'L') + std::string(80, 'c')};
    EXPECT_EQ(uFoldBlock(lines, 0, lines.size(), 76), 14u);
    EXPECT_EQ(lines[6].size(), 76u);
    EXPECT_EQ(lines[13], std::string(12, 'L') + std::string(16, 'c'));
    EXPECT_EQ(lines[8], "short");
}

TEST(AzElTimeCells, InEachTimeSystem) {
    struct Case {
        int format;
        int offsetTicks;
        int64_t duration;
        const char* durationCell;
        const char* timeCell;
    };
    // 2026-01-04 10:00:18 GPS = 10:00 UTC.
    const GPSTEMPS time(2400, 3601800);
    const Case cases[] = {
        {VDateTimeServer::kFormatUTC, 0, 90 * 6000, "  01:30 ", "  10:00 "},
        {VDateTimeServer::kFormatLocal, 2 * 360000, 90 * 6000, "  01:30 ", "  12:00 "},  // no offset in a duration
        {VDateTimeServer::kFormatUTC, 0, 24 * 360000, "  24:00 ", "  10:00 "},           // a whole day is 24 h
        {VDateTimeServer::kFormatUTC, 0, 7 * 24 * 360000, " 168:00 ", "  10:00 "},
        {VDateTimeServer::kFormatGPS, 0, 24 * 360000, "  86400 ", "  36018 "},
        {VDateTimeServer::kFormatGPS, 0, 7 * 24 * 360000, " 604800 ", "  36018 "},    // not modulo a week
    };
    VDateTimeServer& server = VDateTimeServer::Instance();
    for (const Case& c : cases) {
        server.SetTimeFormatAndOffset(c.format, c.offsetTicks);
        EXPECT_EQ(sAzElDurationCell(server, c.duration), c.durationCell) << c.format << " " << c.duration;
        EXPECT_EQ(sAzElTimeCell(server, time), c.timeCell) << c.format;
    }
    server.SetTimeFormatAndOffset(VDateTimeServer::kFormatUTC, 0);
}

TEST(AzElPages, PageCountIsExact) {
    struct Case { size_t lines; int perPage; int pages; };
    for (const Case& c : {Case{0, 60, 0}, Case{1, 60, 1}, Case{60, 60, 1}, Case{61, 60, 2}, Case{120, 60, 2},
                          Case{11528, 66, 175}})
        EXPECT_EQ(iPageCount(c.lines, c.perPage), c.pages) << c.lines << "/" << c.perPage;
}

TEST_F(AzElTables, NoSatelliteSeenGivesTheNoPlanningLineOnly) {
    fixture.parameters.satellites = VSatelliteSet();
    VTextLines lines = Build(VDateTimeServer::kFormatUTC);
    EXPECT_EQ(lines, (VTextLines{"", "No planning could be performed using the current parameters."}));
}

}  // namespace
