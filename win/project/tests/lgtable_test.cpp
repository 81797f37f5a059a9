// The local-grid coordinate table's rules: new names, name and number cells,
// sorting, the 50-point limit with site import, and Compute with its
// residuals and statistics against an independent least-squares fit.

#include <cmath>

#include <gtest/gtest.h>

#include "indep/project/datum.h"
#include "indep/project/ellips.h"
#include "indep/project/recfile.h"
#include "testsupport/realdata.h"
#include "win/project/import/lgimport.h"
#include "win/project/rules/lgadvanced.h"
#include "win/project/rules/lgtable.h"
#include "win/project/tests/fakes.h"

namespace {

// Drives the local grid table over a transverse Mercator base: points are added, cells are
// committed as text, rows are sorted, sites are imported, and the fit is computed and compared
// with a solution worked out in the test. Columns run from 0, the name, over the reference pair 1
// and 2 and the local pair 3 and 4, to the residuals 5 and 6. The table keeps a modified flag,
// which a successful fit clears and on which the confirmation of the parameters depends. A last
// test covers the dialog that shows those parameters in a chosen unit.
constexpr double kGridDeg = M_PI / 180.0;

// Builds the table on two definitions over the same datum, a transverse Mercator grid and a
// geographic one. The grid has its central meridian at 10 degrees, a false easting of 500000 and a
// scale of 0.9996.
class LocalGridTable : public ::testing::Test {
protected:
    void SetUp() override {
        prjtest::CopySystemFiles(dir.path());
        ellipsoids = std::make_unique<VEllipsoidManager>(findFileNoCase(dir.path(), "ellips.dat").c_str());
        datums = std::make_unique<VDatumManager>(findFileNoCase(dir.path(), "usrdatum.dat").c_str(), 10001);
        auto* tm = new VProjectionDef;
        tm->type = 9;
        std::snprintf(tm->name, sizeof tm->name, "TM10");
        tm->datumId = 10002;
        tm->params[0] = 10 * kGridDeg;
        tm->params[2] = 500000;
        tm->params[7] = 0.9996;
        tm->id = 10001;
        definitions.AddDefinition(tm, true);
        tmId = tm->id;
        auto* geo = new VProjectionDef;
        geo->type = kProjTypeGeographic;
        std::snprintf(geo->name, sizeof geo->name, "Geo");
        geo->datumId = 10002;
        geo->id = 10002;
        definitions.AddDefinition(geo, true);
        geoId = geo->id;
        links.ellipsoids = ellipsoids.get();
        links.datums = datums.get();
        links.definitions = &definitions;
        // The links are built once all three managers are set and both definitions are added, and
        // before the table starts to use them.
        links.BuildLinks();
        table = std::make_unique<VLocalGridTableRules>(links, VLocalGridParams(), false, messenger);
        // The first id is the projection the grid is based on. The second is the display
        // projection, with 0 for none, followed by the display unit and type.
        ASSERT_TRUE(table->SetProjections(tmId, 0, 1.0, 9));
    }

    testsupport::TempDir dir;
    prjtest::ScriptedMessenger messenger;
    std::unique_ptr<VEllipsoidManager> ellipsoids;
    std::unique_ptr<VDatumManager> datums;
    VProjectionDefManager definitions;
    VProjectionLinkManager links;
    // Declared after everything it refers to, and therefore destroyed first.
    std::unique_ptr<VLocalGridTableRules> table;
    int16_t tmId = 0, geoId = 0;
};

TEST_F(LocalGridTable, NewPointsAreNumberedAndNamesStayUnique) {
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(table->NewPoint());
    ASSERT_EQ(table->Count(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(table->CellText(i, 0), "New " + std::to_string(i + 1));
    // The search ignores case, and so does the check for duplicates: "  new 1  " is trimmed and
    // then clashes with "New 1".
    const int second = table->FindPointByName("new 2");
    ASSERT_EQ(second, 1);
    EXPECT_FALSE(table->CommitName(second, "  new 1  "));
    EXPECT_EQ(messenger.ids.back(), kTextPointNameExists);
    EXPECT_FALSE(table->CommitName(second, "   "));
    EXPECT_EQ(messenger.ids.back(), kTextPointNameEmpty);
    // Neither refusal has changed the cell.
    EXPECT_EQ(table->CellText(second, 0), "New 2");
    EXPECT_TRUE(table->CommitName(second, "  Pillar 7 "));
    EXPECT_EQ(table->CellText(second, 0), "Pillar 7");
}

// An emptied cell clears its coordinate and a text that is no number is
// refused: neither becomes a valid zero that enters the fit.
TEST_F(LocalGridTable, EmptyOrNonNumericCellsNeverStoreAValidZero) {
    table->NewPoint();
    ASSERT_TRUE(table->CommitNumber(0, 3, "12.5"));
    EXPECT_TRUE(table->Point(0).TestStatus(kLgSlotLocal, kLgX));
    EXPECT_EQ(table->CellText(0, 3), "12.500");
    ASSERT_TRUE(table->CommitNumber(0, 3, ""));
    EXPECT_TRUE(table->Point(0).IsStatusClear(kLgSlotLocal, kLgX));
    EXPECT_EQ(table->CellText(0, 3), "");
    // A comma is not a decimal sign here, and the text is refused whole instead of being read as
    // 12.
    EXPECT_FALSE(table->CommitNumber(0, 4, "12,5"));
    EXPECT_EQ(messenger.ids.back(), kTextGridCellNotNumber);
    EXPECT_TRUE(table->Point(0).IsStatusClear(kLgSlotLocal, kLgY));
}

TEST(LocalGridSort, NumbersInTextsCompareByValue) {
    const struct {
        const char* a;
        const char* b;
        int sign;
    } cases[] = {{"9.5", "10.25", -1}, {"P2", "P10", -1},   {"P10", "P2", 1},     {"abc", "abd", -1},
                 {"-3.000", "2.000", -1}, {"A1B2", "A1B10", -1}};
    for (const auto& c : cases) {
        // Runs of digits are compared as numbers, so P2 comes before P10 although the character 2
        // is greater than 1. Only the sign of the result is specified, hence the reduction to -1,
        // 0 or 1 below.
        const int r = iCompareTextAndNumbers(c.a, c.b);
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " vs " << c.b;
    }
}

TEST_F(LocalGridTable, SortingOrdersRowsByTheColumn) {
    for (const auto& [name, x] : {std::pair{"P10", "10.25"}, std::pair{"P2", "9.5"}, std::pair{"P1", ""}}) {
        VLocalGridCoord p;
        p.SetName(name);
        // AddPoint returns the row of the new point, which the commit below needs. P1 gets an
        // empty text, which is accepted and leaves its local X unset.
        const int row = table->AddPoint(p);
        ASSERT_TRUE(table->CommitNumber(row, 3, x));
    }
    table->SortByColumn(0);
    EXPECT_EQ(table->CellText(0, 0), "P1");
    EXPECT_EQ(table->CellText(1, 0), "P2");
    EXPECT_EQ(table->CellText(2, 0), "P10");
    table->SortByColumn(3);
    EXPECT_EQ(table->CellText(0, 3), "9.500");
    EXPECT_EQ(table->CellText(1, 3), "10.250");
    EXPECT_EQ(table->CellText(2, 0), "P1") << "an empty cell sorts last";
}

TEST_F(LocalGridTable, SiteImportStopsAtFiftyPoints) {
    // With 45 points in the list, five of the ten sites fit. The import returns the number taken
    // and reports the full list once, not once for each site left out.
    for (int i = 0; i < 45; ++i) table->AddPoint(VLocalGridCoord(("S" + std::to_string(i)).c_str(), VCoordinate()));
    std::vector<VSiteImportData> sites;
    for (int i = 0; i < 10; ++i) sites.push_back({VCoordinate(10.1 * kGridDeg, 50 * kGridDeg, 100), "Imported" + std::to_string(i)});
    VSiteImportDestLocalGrid destination(*table);
    messenger.ids.clear();
    EXPECT_EQ(destination.Import(sites), 5);
    EXPECT_EQ(table->Count(), 50);
    EXPECT_EQ(messenger.ids, std::vector<uint32_t>{kTextGridListFull});
    EXPECT_FALSE(table->NewPoint());
    // Imported4 is the fifth and last site that got in, found here regardless of case.
    EXPECT_TRUE(destination.Exists("imported4"));
    std::string name;
    // Names are cut to sixteen characters, so twenty letters end at P.
    destination.MakeValidName("ABCDEFGHIJKLMNOPQRST", name);
    EXPECT_EQ(name, "ABCDEFGHIJKLMNOP");
    // The imported point's reference columns are computed in the display projection.
    EXPECT_FALSE(table->CellText(45, 1).empty());
}

// Compute against an independent least-squares similarity (local -> mapping)
// solved here from its normal equations.
TEST_F(LocalGridTable, ComputeAgreesWithAnIndependentFit) {
    const double lons[] = {9.9, 10.05, 10.2, 9.95, 10.12};
    const double lats[] = {50.0, 50.02, 49.97, 50.08, 50.05};
    // Small disturbances of up to 12 mm keep the residuals from vanishing, so there is something
    // to compare.
    const double noise[][2] = {{0.012, -0.004}, {-0.007, 0.009}, {0.003, 0.011}, {-0.010, -0.006}, {0.002, -0.010}};
    // Local coordinates near the origin keep both fits well conditioned.
    const double rot = 0.3, scale = 1.0002, x0 = 500000, y0 = 5540000;
    for (int i = 0; i < 5; ++i) {
        const int row = table->AddPoint(
            VLocalGridCoord(("C" + std::to_string(i)).c_str(), VCoordinate(lons[i] * kGridDeg, lats[i] * kGridDeg, 0)));
        // The mapping coordinate is available as soon as the point is added, before any fit. The
        // local one is made from it by moving the origin, turning by 0.3 radians, scaling,
        // shifting by 100 and 200 and adding the noise.
        const VCoordinate m = table->Point(row).GetSlot1();
        const double lx = scale * (std::cos(rot) * (m.x - x0) - std::sin(rot) * (m.y - y0)) + 100 + noise[i][0];
        const double ly = scale * (std::sin(rot) * (m.x - x0) + std::cos(rot) * (m.y - y0)) + 200 + noise[i][1];
        ASSERT_TRUE(table->CommitNumber(row, 3, sFormatFixed(lx, 6)));
        ASSERT_TRUE(table->CommitNumber(row, 4, sFormatFixed(ly, 6)));
    }
    ASSERT_TRUE(table->ComputeParameters());
    EXPECT_FALSE(table->IsModified());

    // Normal equations of X = a x + b y + c, Y = a y - b x + d.
    double n[4][5] = {};
    for (int i = 0; i < 5; ++i) {
        const VLocalGridCoord& p = table->Point(i);
        const double x = p.GetLocal().x, y = p.GetLocal().y;
        // Each point gives two equations in a, b, c and d, with the right-hand side in the fifth
        // column. Summing the products of each row with itself builds the normal equations in n.
        const double rows[2][5] = {{x, y, 1, 0, p.GetMapping().x}, {y, -x, 0, 1, p.GetMapping().y}};
        for (const auto& r : rows)
            for (int j = 0; j < 4; ++j)
                for (int k = 0; k < 5; ++k) n[j][k] += r[j] * r[k];
    }
    // Gaussian elimination down to an upper triangle. It needs no exchange of rows, because the
    // normal matrix of distinct points is positive definite and its pivots stay above zero.
    for (int j = 0; j < 4; ++j)
        for (int k = j + 1; k < 4; ++k) {
            const double f = n[k][j] / n[j][j];
            for (int m = j; m < 5; ++m) n[k][m] -= f * n[j][m];
        }
    double u[4];
    // Solves from the last unknown upwards, as each row depends only on those after it.
    for (int j = 3; j >= 0; --j) {
        u[j] = n[j][4];
        for (int k = j + 1; k < 4; ++k) u[j] -= n[j][k] * u[k];
        u[j] /= n[j][j];
    }
    double sum = 0;
    for (int i = 0; i < 5; ++i) {
        const VLocalGridCoord& p = table->Point(i);
        const double mx = p.GetMapping().x - u[2], my = p.GetMapping().y - u[3];
        const double q = u[0] * u[0] + u[1] * u[1];
        // The fit maps local to mapping, but residuals are in local coordinates. The mapping point
        // is therefore taken back through the inverse, which for this form is the transposed
        // matrix divided by a * a + b * b, and the entered local value is subtracted.
        const double rx = (mx * u[0] - my * u[1]) / q - p.GetLocal().x;
        const double ry = (mx * u[1] + my * u[0]) / q - p.GetLocal().y;
        EXPECT_NEAR(p.GetResidual().x, rx, 1e-6) << i;
        EXPECT_NEAR(p.GetResidual().y, ry, 1e-6) << i;
        EXPECT_EQ(table->CellText(i, 5), sFormatFixed(p.GetResidual().x, 3));
        sum += rx * rx + ry * ry;
    }
    const VLocalGridStatistics s = table->Statistics();
    EXPECT_TRUE(s.valid);
    EXPECT_EQ(s.count, 5);
    // Five points give ten squared components, and their sum is divided by nine, one fewer.
    EXPECT_NEAR(s.rms, std::sqrt(sum / 9.0), 1e-9);

    table->Select(2);
    // Acts on the row selected just before. The second call enables the same point again and
    // brings the count back to five.
    table->ToggleEnabled();
    EXPECT_EQ(table->Statistics().count, 4) << "a disabled point is not counted";
    table->ToggleEnabled();
    EXPECT_EQ(table->Statistics().count, 5);
}

// A fit that fails keeps the list modified, so OK does not go on with the
// old parameters.
TEST_F(LocalGridTable, FailedFitKeepsOkFromGoingOn) {
    VLocalGridParams old;
    old.SetShifts(1, 2, 0);
    // Parameters must exist already, or the confirmation would be refused as never computed before
    // it came to a fit.
    table->SetParameters(old);
    table->NewPoint();  // no coordinates: nothing to fit
    ASSERT_TRUE(table->IsModified());
    // The messenger hands out answers from the front, so the first question gets Yes and the one
    // after it No.
    messenger.answers = {kAnswerYes, kAnswerNo};
    EXPECT_FALSE(table->ConfirmParameters());
    EXPECT_EQ(messenger.ids.back(), kTextCannotComputeGrid);
    EXPECT_TRUE(table->IsModified());
    // The failed fit must not leave partly computed values behind.
    EXPECT_TRUE(table->GetParameters() == old);
}

TEST_F(LocalGridTable, NeverComputedGridRefusesOk) {
    table->NewPoint();
    // Here no parameters were ever set, so the refusal comes before any fit is attempted.
    EXPECT_FALSE(table->ConfirmParameters());
    EXPECT_EQ(messenger.ids.back(), kTextGridNeverComputed);
}

TEST_F(LocalGridTable, GeographicDisplayRetitlesAndShowsAngles) {
    table->AddPoint(VLocalGridCoord("G", VCoordinate(10.5 * kGridDeg, -33.25 * kGridDeg, 0)));
    EXPECT_EQ(table->ColumnTitle(1), "Ref X");
    // The existing point is shown anew in the geographic projection. Latitude takes the first
    // reference column although VCoordinate holds longitude in x, so -33.25 appears in column 1 as
    // 33 degrees 15 minutes south.
    ASSERT_TRUE(table->SetProjections(tmId, geoId, 1.0, kProjTypeGeographic));
    EXPECT_EQ(table->ColumnTitle(1), "Latitude");
    EXPECT_EQ(table->ColumnTitle(2), "Longitude");
    EXPECT_EQ(table->CellText(0, 1), "33\xC2\xB0 15' 0.00000\"S");
    EXPECT_EQ(table->CellText(0, 2), "10\xC2\xB0 30' 0.00000\"E");
    EXPECT_EQ(table->CellKind(1), VCellKind::Angle);
    // Going back to no display projection must restore the grid titles.
    ASSERT_TRUE(table->SetProjections(tmId, 0, 1.0, 9));
    EXPECT_EQ(table->ColumnTitle(2), "Ref Y");
    for (int c = 0; c < 7; ++c) EXPECT_EQ(table->ColumnTitle(c).empty(), false) << c;
    EXPECT_EQ(table->ColumnTitle(6), "Res Y");
}

}  // namespace

namespace {

// The Advanced dialog shows the parameters in the based-on definition's
// unit; switching to a metric base changes the display, not the parameters.
TEST(LocalGridAdvanced, ParametersReadInTheBasedOnUnit) {
    VLocalGridParams params;
    params.SetShifts(30.48, -3.048, 0);
    params.SetRotationDegrees(12.5);
    params.SetScale(1.0 / 0.3048);
    VLocalGridAdvancedRules rules(params, 0.3048);
    // Shifts are kept in metres and divided by the unit: 30.48 / 0.3048 = 100 and -3.048 / 0.3048
    // = -10. The scale is multiplied by it instead, so 1 / 0.3048 is shown as 1.
    EXPECT_EQ(rules.Shown().x, "100.00000");
    EXPECT_EQ(rules.Shown().y, "-10.00000");
    EXPECT_EQ(rules.Shown().rotation, "12.500000000000");
    EXPECT_EQ(rules.Shown().scale, "1.0000000000");
    EXPECT_EQ(rules.UnitLabel(), "(intl. feet)");
    rules.ChangeUnit(1.0, rules.Shown());
    EXPECT_EQ(rules.Shown().x, "30.48000");
    EXPECT_EQ(rules.UnitLabel(), "(meters)");
    EXPECT_TRUE(rules.Params() == params);

    // Starts from the shown texts so that only the two fields changed below count as edited. The
    // unit is metres by now, so "5" is read as 5 m.
    VLocalGridAdvancedRules::Texts typed = rules.Shown();
    typed.y = "5";
    typed.rotation = "not a number";
    const VLocalGridParams& read = rules.Read(typed);
    // The rotation starts at 1, so the zero expected below must come from the parameters read: a
    // text that is no number counts as zero.
    double x = 0, y = 0, h = 0, rotation = 1;
    read.GetShifts(&x, &y, &h);
    read.GetRotationDegrees(&rotation);
    EXPECT_DOUBLE_EQ(x, 30.48) << "an untouched edit keeps its value";
    EXPECT_DOUBLE_EQ(y, 5);
    EXPECT_EQ(rotation, 0);
}

}  // namespace
