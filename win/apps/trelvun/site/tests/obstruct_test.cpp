// Obstruction polygons: the memo codec, the even-odd tests, self-intersection.

#include <gtest/gtest.h>

#include "indep/except/vxbase.h"
#include "toolkits/codebase/cpp/source/vxdatabase.h"
#include "win/apps/trelvun/site/obstruct.h"

namespace {

VObstructionData* Poly(const std::string& name, std::initializer_list<VPoint> points) {
    auto* o = new VObstructionData(name);
    for (const auto& p : points) o->AddVertex(p);
    return o;
}

// A closed box standing on the horizon, as the editor makes them.
VObstructionData* Box(int az0, int az1, int el1, const std::string& name = "SITE") {
    return Poly(name, {{az0, 0}, {az0, el1}, {az1, el1}, {az1, 0}, {az0, 0}});
}

std::string Record(const std::string& name, int vertices, const std::string& fields) {
    return std::string(1, static_cast<char>(name.size())) + name + std::string(1, static_cast<char>(vertices)) + fields;
}

TEST(ObstructionMemo, WritesTheDocumentedBytes) {
    VObstructionDataManager list;
    EXPECT_EQ(strObstructionMemo(list), std::string(1, '\0'));
    list.Add(Poly("ABC", {{45, 10}, {120, 0}}));
    EXPECT_EQ(strObstructionMemo(list), std::string("\x01\x03" "ABC\x02   45   10  120    0"));
    VObstructionDataManager back;
    vReadObstructionMemo(strObstructionMemo(list), back);
    ASSERT_EQ(back.GetCount(), 1);
    EXPECT_EQ(back.GetAt(0).GetName(), "ABC");
    EXPECT_EQ(back.GetAt(0).GetVertex(1), (VPoint{120, 0}));
    EXPECT_FALSE(back.GetAt(0).IsSelected());
    VObstructionDataManager empty;
    vReadObstructionMemo(std::string(1, '\0'), empty);
    EXPECT_EQ(empty.GetCount(), 0);
}

TEST(ObstructionMemo, ReaderLimitsAndTruncation) {
    const std::string vertex = "   45   10";
    struct Case {
        const char* what;
        std::string memo;
        int readBeforeFailure;  // -1: accepted
    };
    std::string fifty;
    for (int i = 0; i < 50; ++i) fifty += vertex;
    std::string twenty(1, '\x14');
    for (int i = 0; i < 20; ++i) twenty += Record("S", 1, vertex);
    const Case cases[] = {
        {"20 obstructions", twenty, -1},
        {"21 obstructions", std::string(1, '\x15') + Record("S", 1, vertex), 0},
        {"name of 30", "\x01" + Record(std::string(30, 'n'), 1, vertex), -1},
        {"name of 31", "\x01" + Record(std::string(31, 'n'), 1, vertex), 0},
        {"50 vertices", "\x01" + Record("S", 50, fifty), -1},
        {"51 vertices", "\x01" + Record("S", 51, fifty + vertex), 0},
        {"ends in the second record's name length", "\x02" + Record("S", 1, vertex), 1},
        {"ends in the vertex count", "\x01\x01S", 0},
        {"ends inside a vertex field", "\x02" + Record("S", 1, vertex) + Record("T", 1, "   45  "), 1},
        {"empty", std::string(), 0},
    };
    for (const auto& c : cases) {
        VObstructionDataManager list;
        if (c.readBeforeFailure < 0) {
            EXPECT_NO_THROW(vReadObstructionMemo(c.memo, list)) << c.what;
        } else {
            try {
                vReadObstructionMemo(c.memo, list);
                ADD_FAILURE() << c.what << " was accepted";
            } catch (const VXDatabase& e) {
                EXPECT_STREQ(e.what(), "Invalid Obstruction data") << c.what;
            }
            EXPECT_EQ(list.GetCount(), c.readBeforeFailure) << c.what;
        }
    }
}

TEST(ObstructionMemo, VertexFieldsReadAsAtolAndWriterRefusesWhatTheReaderWould) {
    VObstructionDataManager list;
    vReadObstructionMemo("\x01" + Record("S", 2, "   45   10  120    0"), list);
    EXPECT_EQ(list.GetAt(0).GetVertex(0), (VPoint{45, 10}));
    EXPECT_EQ(list.GetAt(0).GetVertex(1), (VPoint{120, 0}));
    VObstructionDataManager tooMany;
    for (int i = 0; i < 21; ++i) tooMany.Add(Box(i, i + 1, 5));
    EXPECT_THROW(strObstructionMemo(tooMany), VXDatabase);
    VObstructionDataManager longName;
    longName.Add(Box(0, 10, 10, std::string(31, 'x')));
    EXPECT_THROW(strObstructionMemo(longName), VXDatabase);
    VObstructionDataManager negative;
    negative.Add(Poly("S", {{-5, 0}}));
    EXPECT_THROW(strObstructionMemo(negative), VXDatabase);
}

// A memo may name an obstruction without vertices: it reads, covers no sky
// and is not valid; the checks the sky plots make must not fail on it.
TEST(ObstructionMemo, ObstructionWithoutVerticesIsInvalidNotAnError) {
    VObstructionDataManager list;
    vReadObstructionMemo("\x02" + Record("None", 0, "") + Record("S", 2, "   45   10  120    0"), list);
    ASSERT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list.GetAt(0).GetPointCount(), 0);
    EXPECT_FALSE(list.GetAt(0).IsValid());
    EXPECT_FALSE(list.AreAllValid());
    EXPECT_EQ(list.FindObstruction({300, 80}), -1);
    EXPECT_EQ(strObstructionMemo(list), "\x02" + Record("None", 0, "") + Record("S", 2, "   45   10  120    0"));
}

TEST(ObstructionRegion, EvenOddContainmentOnTheIntegerGrid) {
    VObstructionDataManager list;
    list.Add(Box(40, 50, 10));
    list.Add(Box(45, 60, 20));
    EXPECT_EQ(list.FindObstruction({45, 5}), 0) << "overlap reports the lower index";
    EXPECT_EQ(list.FindObstruction({40, 0}), 0);
    EXPECT_EQ(list.FindObstruction({50, 5}), 1);
    EXPECT_EQ(list.FindObstruction({55, 19}), 1);
    EXPECT_EQ(list.FindObstruction({55, 20}), -1);
    EXPECT_EQ(list.FindObstruction({39, 5}), -1);
    EXPECT_EQ(VObstructionDataManager().FindObstruction({0, 0}), -1);
    EXPECT_TRUE(list.GetAt(0).Overlaps(list.GetAt(1)));
    VObstructionDataManager apart;
    apart.Add(Box(0, 10, 10));
    apart.Add(Box(10, 20, 10));
    EXPECT_FALSE(apart.GetAt(0).Overlaps(apart.GetAt(1))) << "sharing an edge is no overlap";
    // A star drawn through its own crossing: the middle is outside by even-odd.
    std::unique_ptr<VObstructionData> star(
        Poly("S", {{50, 0}, {80, 90}, {110, 0}, {30, 60}, {130, 60}, {50, 0}}));
    EXPECT_TRUE(star->Contains({80, 70}));
    EXPECT_FALSE(star->Contains({80, 40}));
}

// The sky map, built row by row, holds exactly the cells the single-point
// rule holds: edges through cell centres' rows, vertices on them, a band
// round the horizon, an outline across north and one reaching below it.
TEST(ObstructionRegion, SkyMapAgreesWithThePointRuleEverywhere) {
    const std::vector<std::vector<VPoint>> shapes = {
        {{50, 0}, {80, 90}, {110, 0}, {30, 60}, {130, 60}, {50, 0}},
        {{350, 0}, {350, 20}, {10, 20}, {10, 0}, {350, 0}},
        {{0, 10}, {360, 30}, {0, 50}},
        {{10, -5}, {200, 45}, {300, 95}, {-20, 40}},
        {{5, 5}, {5, 5}, {6, 7}, {100, 7}, {100, 5}},
    };
    for (size_t s = 0; s < shapes.size(); ++s) {
        std::unique_ptr<VObstructionData> o(new VObstructionData("S"));
        VSkyOutline vertices;
        for (const VPoint& p : shapes[s]) {
            o->AddVertex(p);
            vertices.emplace_back(p.x, p.y);
        }
        const VSkyOutline outline = SkyOutline(vertices);
        for (int el = 0; el <= 90; ++el)
            for (int az = 0; az <= 360; ++az)
                ASSERT_EQ(o->Contains({az, el}), bSkyPolygonHolds(outline, az + 0.5, el + 0.5))
                    << "shape " << s << " at " << az << "," << el;
    }
}

// Vertex fields reach 99999, so an outline's box can hold billions of cells;
// validity is still decided at once (a memo like this kept the checks busy
// for minutes), and by the same cell rule.
TEST(ObstructionRegion, ValidityOfOutlinesFarBeyondTheSkyIsDecidedAtOnce) {
    struct Case {
        std::vector<VPoint> vertices;
        bool valid;
    };
    const std::vector<Case> cases = {
        {{{0, 0}, {99999, 0}, {0, 99999}}, true},
        {{{-9999, 50000}, {99999, 50000}, {99999, 99999}}, true},
        // Half a degree wide where it is widest: no cell centre inside.
        {{{0, 1000}, {60000, 1001}, {60001, 1001}}, false},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        std::unique_ptr<VObstructionData> o(new VObstructionData("FAR"));
        for (const VPoint& p : cases[i].vertices) o->AddVertex(p);
        EXPECT_EQ(o->IsValid(), cases[i].valid) << "case " << i;
    }
}

// Validity is the cell rule asked of every cell of the plane, whatever the
// outline's shape: slivers narrower than a cell between centres, crossings
// that land on a centre, runs across north and outlines wholly beside the sky.
TEST(ObstructionRegion, ValidityAsksTheCellRuleOfEveryCell) {
    const std::vector<std::vector<VPoint>> shapes = {
        {{10, 10}, {11, 10}, {11, 30}},                 // half a cell wide at most
        {{10, 10}, {12, 10}, {11, 30}},                 // one centre column
        {{0, 0}, {1, 2}, {2, 0}},                       // a crossing through a centre
        {{359, 5}, {1, 5}, {1, 6}, {359, 6}},           // two cells either side of north
        {{355, 0}, {5, 3}, {355, 3}},                   // a sliver across north
        {{500, 20}, {502, 20}, {501, 40}},              // east of the sky
        {{-30, 2}, {-28, 2}, {-28, 3}},                 // west of it
        {{20, 0}, {20, 40}, {21, 40}, {21, 0}},         // one cell column
        {{20, 0}, {20, 40}, {20, 40}, {20, 0}},         // no width
        {{30, 7}, {60, 7}, {45, 7}},                    // no height
    };
    for (size_t s = 0; s < shapes.size(); ++s) {
        VObstructionData o("S");
        VSkyOutline vertices;
        for (const VPoint& p : shapes[s]) {
            o.AddVertex(p);
            vertices.emplace_back(p.x, p.y);
        }
        const VSkyOutline outline = SkyOutline(vertices);
        bool any = false;
        for (int el = -5; el < 50 && !any; ++el)
            for (int az = -400; az < 900 && !any; ++az) any = bSkyPolygonHolds(outline, az + 0.5, el + 0.5);
        EXPECT_EQ(o.IsValid(), any) << "shape " << s;
    }
}

// A memo keeps the meaning of a plain polygon: the band the editor stores
// as (10,0)-(10,20)-(350,20)-(350,0) holds 10..349, not a box across north.
TEST(ObstructionRegion, StoredBandHoldsThePlainPolygon) {
    std::unique_ptr<VObstructionData> band(Box(10, 350, 20));
    for (int az : {10, 100, 180, 349}) EXPECT_TRUE(band->Contains({az, 10})) << az;
    for (int az : {350, 355, 0, 5, 9}) EXPECT_FALSE(band->Contains({az, 10})) << az;
    EXPECT_TRUE(band->IsValid());
    std::unique_ptr<VObstructionData> east(Box(0, 5, 5)), west(Box(355, 358, 5)), south(Box(100, 200, 5));
    EXPECT_FALSE(band->Overlaps(*east));
    EXPECT_FALSE(west->Overlaps(*band));
    EXPECT_TRUE(band->Overlaps(*south));
}

// What the user draws across north is stored split there, so that the
// plain rule holds exactly the cells drawn: a box from 350 to 10 becomes
// 350..360 and 0..10; a triangle over north meets it where its edge
// does (elevations rounded to whole degrees); an outline within 0..360 is kept as drawn.
TEST(ObstructionRegion, DrawnAcrossNorthIsStoredSplitAtNorth) {
    const struct {
        const char* what;
        std::vector<VPoint> drawn;
        std::vector<std::vector<VPoint>> stored;
    } cases[] = {
        {"box drawn eastwards",
         {{350, 0}, {350, 20}, {10, 20}, {10, 0}, {350, 0}},
         {{{350, 0}, {350, 20}, {360, 20}, {360, 0}, {350, 0}}, {{0, 20}, {10, 20}, {10, 0}, {0, 0}, {0, 20}}}},
        {"triangle drawn westwards",
         {{20, 0}, {340, 30}, {340, 0}, {20, 0}},
         {{{360, 15}, {340, 30}, {340, 0}, {360, 0}, {360, 15}}, {{20, 0}, {0, 15}, {0, 0}, {20, 0}}}},
        {"plain box", {{100, 0}, {100, 20}, {120, 20}, {120, 0}, {100, 0}},
         {{{100, 0}, {100, 20}, {120, 20}, {120, 0}, {100, 0}}}},
    };
    for (const auto& c : cases) {
        VObstructionData drawn("Mast");
        for (const VPoint& p : c.drawn) drawn.AddVertex(p);
        const std::vector<std::unique_ptr<VObstructionData>> parts = SplitAtNorth(drawn);
        std::vector<std::vector<VPoint>> stored;
        for (const auto& part : parts) {
            EXPECT_EQ(part->GetName(), "Mast") << c.what;
            EXPECT_TRUE(part->IsValid()) << c.what;
            stored.emplace_back(part->GetVertices(), part->GetVertices() + part->GetPointCount());
        }
        EXPECT_EQ(stored, c.stored) << c.what;
    }
    // The box's parts together hold the cells either side of north and no others.
    VObstructionData box("Mast");
    for (const VPoint& p : cases[0].drawn) box.AddVertex(p);
    const std::vector<std::unique_ptr<VObstructionData>> parts = SplitAtNorth(box);
    ASSERT_EQ(parts.size(), 2u);
    for (int az = 0; az < 360; ++az) {
        const bool held = parts[0]->Contains({az, 10}) || parts[1]->Contains({az, 10});
        EXPECT_EQ(held, az >= 350 || az < 10) << az;
    }
    EXPECT_FALSE(parts[0]->Overlaps(*parts[1]));
}

TEST(ObstructionPolygon, OrientationRules) {
    EXPECT_EQ(VPolygon::Orientation({0, 0}, {1, 0}, {0, 1}), 1);
    EXPECT_EQ(VPolygon::Orientation({0, 0}, {0, 1}, {1, 0}), -1);
    EXPECT_EQ(VPolygon::Orientation({0, 0}, {1, 0}, {-1, 0}), -1) << "behind p0";
    EXPECT_EQ(VPolygon::Orientation({0, 0}, {1, 0}, {2, 0}), 1) << "beyond p1";
    EXPECT_EQ(VPolygon::Orientation({0, 0}, {2, 0}, {1, 0}), 0) << "on the segment";
}

TEST(ObstructionPolygon, SelfIntersectionAndValidity) {
    struct Case {
        const char* what;
        std::vector<VPoint> chain;
        bool crossing;
        bool valid;
    };
    const Case cases[] = {
        {"closed triangle", {{0, 0}, {10, 10}, {20, 0}, {0, 0}}, false, true},
        {"flat triangle", {{0, 0}, {10, 0}, {20, 0}, {0, 0}}, false, false},
        {"closed box", {{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}}, false, true},
        {"bow tie", {{0, 0}, {10, 10}, {10, 0}, {0, 10}, {0, 0}}, true, false},
        {"touching at a point", {{0, 0}, {10, 10}, {20, 0}, {20, 10}, {10, 10}, {0, 0}}, true, false},
    };
    for (const auto& c : cases) {
        VPolygon p(c.chain.data(), static_cast<uint16_t>(c.chain.size()));
        EXPECT_EQ(p.IsSelfIntersecting(), c.crossing) << c.what;
        VObstructionData o("S");
        for (const auto& v : c.chain) o.AddVertex(v);
        EXPECT_EQ(o.IsValid(), c.valid) << c.what;
    }
    VObstructionData full("S");
    for (int i = 0; i < 50; ++i) EXPECT_TRUE(full.AddVertex({i, 0}));
    EXPECT_FALSE(full.AddVertex({0, 0}));
}

TEST(ObstructionList, ReadOnlyByNamesCopiesAndUsedFlag) {
    VObstructionDataManager list;
    EXPECT_FALSE(list.IsUsed());
    list.Add(Box(0, 10, 10, "A"));
    list.Add(Box(20, 30, 10, "A"));
    EXPECT_TRUE(list.IsUsed());
    EXPECT_FALSE(list.IsReadOnly());
    list.Add(Box(40, 50, 10, "B"));
    EXPECT_TRUE(list.IsReadOnly());
    VObstructionDataManager copy(list);
    EXPECT_EQ(copy.GetCount(), 3);
    EXPECT_FALSE(copy == list) << "copies hold other obstructions";
    EXPECT_TRUE(list == list);
    list.SetUsed(false);
    list.Remove(2);
    EXPECT_TRUE(list.IsUsed());
    EXPECT_THROW(list.GetAt(2), VXAssert);
    EXPECT_THROW(list.Add(nullptr), VXInvalidPtr);
}

// A copy of a merged list stays read-only even with a single obstruction
// left; assignment keeps the target's own flag; both carry the used flag and
// the selection, which only the list's own calls change.
TEST(ObstructionList, CopiesAndAssignmentCarryTheirFlags) {
    VObstructionDataManager merged;
    merged.Add(Box(0, 10, 10, "North"));
    merged.Add(Box(20, 30, 10, "South"));
    merged.Select(1);
    VObstructionDataManager copy(merged);
    copy.Remove(0);
    EXPECT_TRUE(copy.IsReadOnly()) << "the copy of a merged list";
    EXPECT_TRUE(copy.IsUsed());
    EXPECT_TRUE(copy.GetAt(0).IsSelected());
    EXPECT_TRUE(VObstructionDataManager(true).IsReadOnly());

    VObstructionDataManager site;
    merged.SetUsed(false);
    site = merged;
    site.Remove(0);
    EXPECT_FALSE(site.IsReadOnly()) << "assignment keeps the target's flag";
    site.SetUsed(false);
    site = merged;
    EXPECT_FALSE(site.IsUsed()) << "the used flag comes with the list";
    EXPECT_EQ(site.UnselectAll(), 2);
    EXPECT_FALSE(site.GetAt(1).IsSelected());
    EXPECT_TRUE(merged.GetAt(1).IsSelected()) << "the copies are deep";
    site.RemoveAll();
    EXPECT_EQ(site.GetCount(), 0);
    EXPECT_TRUE(site.IsUsed());
    EXPECT_THROW(site.Select(0), VXAssert);
    EXPECT_THROW(merged.GetAt(0).GetVertex(5), VXAssert);
    EXPECT_THROW(VPolygon(nullptr, 3), VXInvalidPtr);
}

TEST(ObstructionList, EpochComputationSeesTheSitePolygons) {
    VObstructionDataManager list;
    list.Add(Box(90, 120, 30));
    VSiteObstructions sky;
    sky.Append(VSiteObstructionList(list));
    EXPECT_EQ(sky.GetCount(), 1);
    EXPECT_EQ(sky.FindObstruction(100, 10), 0);
    EXPECT_EQ(sky.FindObstruction(100, 40), -1);
    VSiteObstructions same;
    same.Append(VSiteObstructionList(list));
    EXPECT_TRUE(sky == same);
    list.GetAt(0).GetVertex(1).y = 40;
    VSiteObstructions changed;
    changed.Append(VSiteObstructionList(list));
    EXPECT_FALSE(sky == changed);
}

}  // namespace
