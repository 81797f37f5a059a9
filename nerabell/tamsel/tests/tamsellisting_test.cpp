// Tamsel listing lines and announced names.
#include <gtest/gtest.h>

#include "nerabell/tamsel/pcomms.h"
#include "nerabell/tamsel/tamsellisting.h"

namespace nerabell::tamsel {
namespace {

TEST(TamselListing, LinesOfEachMask) {
    // The cases rely on the order of kMasks: RAW, LIB, WPT, XFM.
    const Mask& raw = kMasks[0];
    struct Case {
        const char* line;
        const Mask* mask;
        bool listed;
        const char* name;
        uint32_t size;
        uint16_t kind;
        uint16_t dosDate;
    } cases[] = {
        {"JOB1\tRoad\t20-3-15\t1234", &raw, true, "JOB1.RAW", 1234, kKindRawFirst, 10351},
        {"JOB2\tRoad\t1-1-1\t0", &raw, true, "JOB2.RAW", 0, kKindRawFirst, (1 << 9) | (1 << 5) | 1},
        {"JOB3\tOther\t20-3-15\t5", &raw, true, "JOB3.RAW", 5, kKindRawOther, 10351},
        {"CODES\t512", &kMasks[1], true, "CODES.LIB", 512, kKindLib, 0},
        {"WAY\t77", &kMasks[2], true, "WAY.WPT", 77, kKindWpt, 0},
        {"GRID\t9", &kMasks[3], true, "GRID.XFM", 9, kKindXfm, 0},
        {"JOB\tRoad\t20-3\t1", &raw, false, "", 0, 0, 0},       // date without its third number
        {"JOB\tRoad\t20-13-40\t1", &raw, false, "", 0, 0, 0},   // numbers beyond a DOS date
        {"JOB\t12", &raw, false, "", 0, 0, 0},                  // a RAW line has four fields
        {"CODES\tRoad\t1-1-1\t5", &kMasks[1], false, "", 0, 0, 0},
        {"CODES\tbig", &kMasks[1], false, "", 0, 0, 0},
        {"CODES\t99999999999", &kMasks[1], false, "", 0, 0, 0},
        {"../../etc/passwd\t5", &kMasks[1], false, "", 0, 0, 0},  // never a path
        {"a\\b\t5", &kMasks[1], false, "", 0, 0, 0},
        {"..\t5", &kMasks[1], false, "", 0, 0, 0},
        {"\t5", &kMasks[1], false, "", 0, 0, 0},
    };
    // Shared by all cases, so their order matters: JOB1 sets the text "Road", JOB2 has the same
    // text and is of the first kind, and JOB3 with "Other" is not. Without a value it means that
    // no RAW line has been taken yet.
    std::optional<std::string> firstRaw;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        auto file = ParseListingLine(c.line, *c.mask, &firstRaw);
        ASSERT_EQ(file.has_value(), c.listed);
        // Refused lines end here, so the name, size and kind in their rows are only fillers. One
        // of them has the size 99999999999, which does not fit the 32 bits of the size field.
        if (!file) continue;
        EXPECT_EQ(file->name, c.name);
        EXPECT_EQ(file->size, c.size);
        EXPECT_EQ(file->kind, c.kind);
        DeviceFileEntry entry;
        FillEntry(*file, &entry);
        EXPECT_STREQ(entry.name, c.name);
        EXPECT_EQ(entry.size, c.size);
        EXPECT_EQ(KindCodeOf(entry), c.kind);
        // The date 20-3-15 gives 20 * 512 + 3 * 32 + 15 = 10351, and kinds without a date give 0.
        EXPECT_EQ(DosDateOf(entry), c.dosDate);
    }
    // The later text "Other" has not replaced the first one.
    EXPECT_EQ(firstRaw, "Road");
}

// The first RAW line's text marks the files of its kind even when it is
// empty: a later line with a text is another kind.
TEST(TamselListing, TheFirstRawLineSetsTheMarkedTextEvenWhenEmpty) {
    const struct {
        const char* line;
        uint16_t kind;
    } cases[] = {
        {"A\t\t1-1-1\t1", kKindRawFirst},
        {"B\tRoad\t1-1-1\t1", kKindRawOther},
        {"C\t\t1-1-1\t1", kKindRawFirst},
    };
    // An optional rather than a plain string, because "no line yet" and "first line with an empty
    // text" must stay apart. If they were the same, line B would set the text to "Road" and C
    // would change its kind.
    std::optional<std::string> firstRaw;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        auto file = ParseListingLine(c.line, kMasks[0], &firstRaw);
        ASSERT_TRUE(file);
        EXPECT_EQ(file->kind, c.kind);
    }
}

TEST(TamselListing, AnnouncedNames) {
    struct Case {
        const char* base;
        const char* announced;
    } cases[] = {
        {"route.wpt", "LILG.WPT"},
        {"ROUTE.WPT", "LILG.WPT"},
        {"JOB1.RAW", "JOB1.RAW"},
        {"CODES123.LIB", "CODES123.LIB"},          // twelve characters: as it is
        {"Long Name Survey.raw", "LONGNA~1.RAW"},  // longer: an 8.3 form
        {"averyveryverylongname", "AVERYV~1"},
    };
    // The short form is upper case without spaces, cut to six characters and followed by ~1: "Long
    // Name Survey.raw" becomes LONGNA~1.RAW. Without an extension no dot is added.
    for (const auto& c : cases) EXPECT_EQ(PComms::AnnouncedName(c.base), c.announced) << c.base;
}

}  // namespace
}  // namespace nerabell::tamsel
