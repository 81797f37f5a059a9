// The parameter pages' rules: which page edits which type, which field holds
// which parameter (both ways), the fixed grids, the UTM modes, the Swiss
// variants, the field bounds, and definitions entered through the pages
// against PROJ.

#include <proj.h>

#include <cmath>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "indep/except/vxbase.h"
#include "indep/project/datum.h"
#include "indep/project/projexec.h"
#include "win/convert/dmsentry.h"
#include "win/project/rules/pagerules.h"
#include "win/project/tests/fakes.h"

namespace {

// The pages and the definitions hold angles in radians, while the tables below give degrees, so
// every table angle is multiplied by this.
constexpr double kDeg = M_PI / 180.0;

// Two kinds count as latitudes; any other angle kind goes through the longitude format in
// ThroughDms.
bool IsLatitudeKind(VFieldKind k) { return k == VFieldKind::Latitude || k == VFieldKind::AngleLatitude; }

// What the degree-minute-second fields make of an angle (5 decimals of seconds).
double ThroughDms(double radians, VFieldKind kind) {
    // The same format constant has to serve for splitting and for joining, or the fields would be
    // read back under other rules than they were written.
    const int k = IsLatitudeKind(kind) ? kDMSLatitude : kDMSLongitude;
    // Splitting rounds to 0.00001", so the angle comes back off by at most 0.000005", about
    // 2.4e-11 radians. On the Earth's surface that is some 0.15 mm, which stays inside the
    // millimetre tolerance of the PROJ comparison.
    return dDMSFieldsToRad(vRadToDMSFields(radians, k, 5), k, 5);
}

// Replaces the page's angles in place by their rounded values, leaving lengths and scales alone.
// It belongs between filling the page and GetDefinition, so that the definition is built from what
// the fields can really show.
void ShowThroughWindow(VProjectionPageRules& page) {
    for (const auto& f : page.Info().fields)
        if (page.Info().IsAngle(f)) page.State().angles[f.control] = ThroughDms(page.State().angles[f.control], f.kind);
}

// Reads "control:parameter" items parted by white space: "401:2 402:3" gives {401 -> 2, 402 -> 3}.
// There must be no space around the colon, since the stream would split the item there, and a
// repeated control keeps its last parameter.
std::map<int, int> ParseMap(const std::string& text) {
    std::map<int, int> m;
    std::istringstream in(text);
    std::string item;
    while (in >> item) m[std::stoi(item.substr(0, item.find(':')))] = std::stoi(item.substr(item.find(':') + 1));
    return m;
}

// Several types share a page: 1, 52 and 53 the UTM page, 2 and 54 the state plane page, 55 and 61
// the double stereographic page. A new type needs a row here with its dialog number.
TEST(ProjectionPages, FactoryChoosesThePageOfEachType) {
    const struct {
        int16_t type;
        VPageKind kind;
        int dialog;
    } cases[] = {
        {1, VPageKind::Utm, 12510},          {52, VPageKind::Utm, 12510},
        {53, VPageKind::Utm, 12510},         {2, VPageKind::StatePlane, 12640},
        {54, VPageKind::StatePlane, 12640},  {4, VPageKind::LambertConic, 12550},
        {5, VPageKind::Mercator, 12590},     {6, VPageKind::PolarStereo, 12600},
        {7, VPageKind::Polyconic, 12610},    {8, VPageKind::EquidistantConic, 12560},
        {9, VPageKind::TransverseMercator, 12520}, {10, VPageKind::Stereographic, 12660},
        {11, VPageKind::LambertAzimuthal, 12580}, {12, VPageKind::AzimuthalEquidistant, 12650},
        {20, VPageKind::HotineTwoPoint, 12530}, {23, VPageKind::Alaska, 12540},
        {51, VPageKind::HotineAzimuth, 12570}, {55, VPageKind::DoubleStereographic, 12521},
        {61, VPageKind::DoubleStereographic, 12521}, {56, VPageKind::NewZealand, 12522},
        {57, VPageKind::Swiss, 12525},       {58, VPageKind::Krovak, 12526},
        {59, VPageKind::Eov, 12523},         {kProjTypeGeographic, VPageKind::Geographic, 12620},
    };
    for (const auto& c : cases) {
        const VPageInfo* info = PageInfoForType(c.type);
        // A fatal check, because the next two lines read through the pointer.
        ASSERT_NE(info, nullptr) << c.type;
        EXPECT_EQ(info->kind, c.kind) << c.type;
        EXPECT_EQ(info->dialog, c.dialog) << c.type;
    }
    // Numbers from the gaps between the known types and from outside their range.
    for (const int16_t bad : {0, 3, 13, 21, 60, 62, 100, -1}) {
        // The two entry points report an unknown type differently: the lookup returns null, while
        // creating the page throws. Code that may hold an unknown type can ask the lookup first.
        EXPECT_EQ(PageInfoForType(bad), nullptr) << bad;
        EXPECT_THROW(CreateProjectionPageRules(bad, nullptr), VXAssert) << bad;
    }
}

// Every page's fields against the parameters they show and write: a
// definition shown and written back keeps its parameters (angles to the
// 0.00001" of the fields) and the page touches no other parameter.
TEST(ProjectionPages, FieldsMapToTheirParametersAndBack) {
    // A control number does not fix its parameter's meaning by itself. Parameter 0 sits behind 938
    // on most of these pages but behind 935 on types 11, 51 and 58, and parameter 4 behind 939,
    // 941 or 942 depending on the type. UTM, Swiss and the fixed grids 56 and 59 have tests of
    // their own below.
    const struct {
        int16_t type;
        const char* controlToParam;
    } cases[] = {
        {23, "401:2 402:3"},
        {12, "932:1 938:0 401:2 402:3"},
        {8, "932:1 938:0 941:4 401:2 402:3"},
        {kProjTypeGeographic, ""},
        {20, "932:1 933:9 934:11 936:8 937:10 401:2 402:3 409:7"},
        {51, "932:1 935:0 931:12 942:4 401:2 402:3 409:7"},
        {11, "932:1 935:0 401:2 402:3"},
        {4, "932:1 938:0 939:4 940:5 401:2 402:3"},
        {5, "932:1 938:0 401:2 402:3"},
        {7, "932:1 938:0 401:2 402:3"},
        {6, "932:1 938:0 401:2 402:3 409:7"},
        {10, "932:1 938:0 401:2 402:3"},
        {9, "932:1 938:0 409:7 401:2 402:3"},
        {55, "932:1 938:0 409:7 401:2 402:3"},
        {61, "932:1 938:0 409:7 401:2 402:3"},
        {58, "932:1 935:0 931:12 941:4 409:7 401:2 402:3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        auto page = CreateProjectionPageRules(c.type, nullptr);
        page->Setup();
        VProjectionDef shown;
        shown.type = c.type;
        // Gives every slot its own value, so that two swapped parameters show up: slot 0 gets
        // 0.1123456789, slot 1 gets -0.1876543211, slot 13 gets -1.3876543211. All stay within a
        // quarter turn, so any of them can stand in a latitude field, and all have more decimals
        // than a rounded field is likely to keep.
        for (int i = 0; i < 14; ++i) shown.params[i] = (i % 2 ? -0.1 : 0.1) * (i + 1) + 0.0123456789;
        std::snprintf(shown.name, sizeof shown.name, "N%d", c.type);
        std::snprintf(shown.description, sizeof shown.description, "D%d", c.type);
        page->SetDefinition(shown);
        const std::map<int, int> expected = ParseMap(c.controlToParam);
        // The lookup in the loop catches a field the table does not know; the size comparison
        // after it catches a field the table expects and the page lacks.
        std::set<int> controls;
        for (const auto& f : page->Info().fields) {
            controls.insert(f.control);
            ASSERT_TRUE(expected.contains(f.control)) << "unexpected field " << f.control;
            EXPECT_EQ(f.param, expected.at(f.control)) << f.control;
            // Angles sit in the page's state unrounded, hence the exact comparison. Other values
            // are already text with the field's number of decimals, so they may differ by half a
            // unit of the last one: 0.0005 for three decimals.
            if (page->Info().IsAngle(f))
                EXPECT_EQ(page->State().angles.at(f.control), shown.params[f.param]);
            else
                EXPECT_NEAR(std::stod(page->State().texts.at(f.control)), shown.params[f.param],
                            0.5 * std::pow(10.0, -f.decimals));
        }
        EXPECT_EQ(controls.size(), expected.size());
        ShowThroughWindow(*page);
        VProjectionDef written;
        written.type = c.type;
        // Marks each slot with a number far from the shown values, so a parameter the page should
        // leave alone can be recognised afterwards: slot 8 must still read 1008 if no field maps
        // to it.
        for (int i = 0; i < 14; ++i) written.params[i] = 1000 + i;
        page->GetDefinition(written);
        EXPECT_STREQ(written.name, shown.name);
        EXPECT_STREQ(written.description, shown.description);
        std::set<int> params;
        for (const auto& [control, param] : expected) params.insert(param);
        for (int i = 0; i < 14; ++i) {
            if (!params.contains(i)) {
                EXPECT_EQ(written.params[i], 1000 + i) << "p" << i << " touched";
                continue;
            }
            // Looks the field up again by parameter, because its kind and decimals decide how much
            // rounding is allowed.
            const auto f = std::find_if(page->Info().fields.begin(), page->Info().fields.end(),
                                        [&](const VPageField& x) { return x.param == i; });
            // For an angle this is half of the fields' last digit, 0.000005", turned into degrees
            // and then radians; for a text it is half a unit of its last decimal.
            const double tolerance = page->Info().IsAngle(*f) ? 0.000005 / 3600 * kDeg : 0.5 * std::pow(10.0, -f->decimals);
            EXPECT_NEAR(written.params[i], shown.params[i], tolerance) << "p" << i;
        }
        // These pages leave the type as it was, unlike the UTM page, whose mode decides the type
        // that is written.
        EXPECT_EQ(written.type, c.type);
    }
}

// Nothing is shown or entered before GetDefinition, so the constants must come from the page
// itself. The two grids order their origin differently: for type 56 slot 0 is the latitude, -41°,
// and slot 1 the longitude, 173°, while for type 59 slot 0 is the longitude, about 19.05°, and
// slot 1 the latitude, about 47.14°.
TEST(ProjectionPages, FixedGridsWriteTheirConstants) {
    const struct {
        int16_t type;
        std::map<int, double> params;
    } cases[] = {
        {56, {{0, -0.7155849933176751}, {1, 3.01941960595019}, {2, 2510000}, {3, 6023150}, {7, 1007}}},
        {59, {{0, 0.3324602953250797}, {1, 0.8228248943089349}, {2, 650000}, {3, 200000}, {7, 0.99993}}},
    };
    for (const auto& c : cases) {
        auto page = CreateProjectionPageRules(c.type, nullptr);
        page->Setup();
        VProjectionDef def;
        // The marks also explain the 1007 expected for type 56: it is 1000 + 7, so that page must
        // leave slot 7 untouched, whereas type 59 writes its scale 0.99993 there.
        for (int i = 0; i < 14; ++i) def.params[i] = 1000 + i;
        page->GetDefinition(def);
        for (const auto& [i, v] : c.params) EXPECT_EQ(def.params[i], v) << c.type << " p" << i;
    }
}

// Blanks go from both ends, and a long name is cut without a complaint: of sixteen letters typed,
// the first eleven are stored.
TEST(ProjectionPages, NamesAreTrimmedAndCut) {
    auto page = CreateProjectionPageRules(5, nullptr);
    page->Setup();
    const struct {
        const char* typed;
        const char* stored;
    } cases[] = {{"  Merc  ", "Merc"}, {"   ", ""}, {"ABCDEFGHIJKLMNOP", "ABCDEFGHIJK"}};
    for (const auto& c : cases) {
        page->State().shortName = c.typed;
        VProjectionDef def;
        page->GetDefinition(def);
        EXPECT_STREQ(def.name, c.stored) << c.typed;
    }
}

// The bounds themselves are accepted: 10 passes and 10.5 does not. The upper bound of control 409
// depends on the type, 10 for type 9 but 6 for type 58. Text that is no number, such as "abc",
// gets the same range message as a number outside it.
TEST(ProjectionPages, LengthAndScaleFieldsRefuseWhatIsOutOfRange) {
    const struct {
        int16_t type;
        int control;
        const char* text;
        const char* refusal;  // nullptr: accepted
    } cases[] = {
        {9, 409, "0.0001", nullptr},
        {9, 409, "10", nullptr},
        {9, 409, "10.5", "Input value is not between 0.0001 and 10"},
        {9, 409, "", "Input value is not between 0.0001 and 10"},
        {58, 409, "6", nullptr},
        {58, 409, "7", "Input value is not between 0.0001 and 6"},
        {9, 401, "20000000", nullptr},
        {9, 401, "20000001", "Input value is not between -20000000 and 20000000"},
        {9, 402, "-20000001", "Input value is not between -20000000 and 20000000"},
        {9, 402, "abc", "Input value is not between -20000000 and 20000000"},
    };
    for (const auto& c : cases) {
        auto page = CreateProjectionPageRules(c.type, nullptr);
        page->Setup();
        // One field is changed and the rest keep what Setup gave them, so the accepted rows also
        // show that a page fresh from Setup passes its own check.
        page->State().texts[c.control] = c.text;
        // An empty result means that every field is acceptable; otherwise it carries the control
        // at fault and the text to show.
        const auto bad = page->CheckFields();
        if (!c.refusal) {
            EXPECT_FALSE(bad.has_value()) << c.text;
            continue;
        }
        ASSERT_TRUE(bad.has_value()) << c.text;
        EXPECT_EQ(bad->control, c.control);
        EXPECT_EQ(bad->message, c.refusal);
    }
}

// One page and one definition go through all three modes in turn, so each step also has to
// overwrite what the step before left in them.
TEST(ProjectionPages, UtmModesWriteTheirTypeAndParameters) {
    auto page = CreateProjectionPageRules(1, nullptr);
    page->Setup();
    VProjectionDef def;
    def.type = 1;
    page->GetDefinition(def);
    EXPECT_EQ(def.type, 1);
    EXPECT_EQ(def.params[7], 0.9996);

    // The page was created for type 1, yet the definition becomes type 53: the selected mode, not
    // the type the page was made for, decides what is written.
    page->SelectUtmMode(VUtmMode::Zone);
    page->State().utmZoneText = "18";
    page->State().utmZoneNorth = false;
    page->GetDefinition(def);
    EXPECT_EQ(def.type, 53);
    // The hemisphere is the sign of the zone number, so zone 18 South is stored as -18.
    EXPECT_EQ(def.params[6], -18);
    // A fresh page holds none of the first one's state, so what it shows can only come from the
    // definition.
    auto reread = CreateProjectionPageRules(53, nullptr);
    reread->Setup();
    reread->SetDefinition(def);
    EXPECT_EQ(reread->State().utmMode, VUtmMode::Zone);
    EXPECT_EQ(reread->State().utmZoneText, "18");
    EXPECT_FALSE(reread->State().utmZoneNorth);

    def.params[6] = 0;  // no zone: nothing selected, South
    // The page still holds zone 18 from the step before, which SetDefinition has to clear.
    reread->SetDefinition(def);
    EXPECT_EQ(reread->State().utmZoneText, "");
    EXPECT_FALSE(reread->State().utmZoneNorth);

    page->SelectUtmMode(VUtmMode::Manual);
    // In this mode parameter 0 holds the central meridian and parameter 1 the hemisphere, 1.0 for
    // North, instead of the signed zone in parameter 6.
    page->State().utmCentralMeridian = -75 * kDeg;
    page->State().utmManualNorth = true;
    page->GetDefinition(def);
    EXPECT_EQ(def.type, 52);
    EXPECT_EQ(def.params[0], -75 * kDeg);
    EXPECT_EQ(def.params[1], 1.0);
    // This page was created for type 53 and is handed type 52: the mode it shows follows the
    // definition.
    reread->SetDefinition(def);
    EXPECT_EQ(reread->State().utmMode, VUtmMode::Manual);
    EXPECT_EQ(reread->State().utmCentralMeridian, -75 * kDeg);
}

// The northing chooses the variant; a template whose northing is neither
// follows its datum, and a variant shown on the other variant's datum moves
// the host to the variant's datum.
TEST(ProjectionPages, SwissVariantFollowsNorthingAndDatum) {
    // The northing must match exactly: 200000.5 is already neither variant, so datum 10007 picks
    // LV95 there. In the last two rows the northing and the datum disagree; the northing wins and
    // the host is asked for the other datum.
    const struct {
        double northing;
        int16_t datum;
        bool lv95;
        int16_t datumRequested;  // 0: none
    } cases[] = {
        {200000, 10006, false, 0},   {1200000, 10007, true, 0},     {200000.5, 10007, true, 0},
        {0, 10006, false, 0},        {1200000, 10006, true, 10007}, {200000, 10007, false, 10006},
    };
    for (const auto& c : cases) {
        prjtest::RecordingHost host;
        auto page = CreateProjectionPageRules(57, &host);
        page->Setup();
        // Setup makes a request of its own, for metres and datum 10006. It is checked and then
        // cleared, so that the later counts see just what SetDefinition asks for.
        ASSERT_EQ(host.requests.size(), 1u);
        EXPECT_EQ(host.requests[0], std::make_pair(int{kUnitsRowMeters}, int16_t{10006}));
        host.requests.clear();
        VProjectionDef def;
        def.type = 57;
        def.datumId = c.datum;
        def.params[3] = c.northing;
        page->SetDefinition(def);
        EXPECT_EQ(page->State().swissLv95, c.lv95) << c.northing;
        if (c.datumRequested) {
            ASSERT_EQ(host.requests.size(), 1u) << c.northing;
            EXPECT_EQ(host.requests[0].second, c.datumRequested);
        } else {
            EXPECT_TRUE(host.requests.empty()) << c.northing;
        }
        page->GetDefinition(def);
        // Both offsets are written as the variant's constants, so a template northing of 0 or
        // 200000.5 does not survive: the first becomes 200000, the second 1200000.
        EXPECT_EQ(def.params[2], c.lv95 ? 2600000 : 600000);
        EXPECT_EQ(def.params[3], c.lv95 ? 1200000 : 200000);
    }
}

// --- Definitions entered through the pages against PROJ -------------------

constexpr double kWgsA = 6378137.0, kWgsB = 6356752.314245179;
// Semi-axes in metres. The same pair goes to our ellipsoid and, for most rows, into the PROJ
// string, so a difference in the result comes from the projection and not from the figure of the
// Earth.
constexpr double kClarke66A = 6378206.4, kClarke66B = 6356583.8;
constexpr double kBesselA = 6377397.155, kBesselB = 6356078.962818189;
constexpr double kIntlA = 6378388.0, kIntlB = 6356911.946127947;
constexpr double kGrs67A = 6378160.0, kGrs67B = 6356774.516090714;

// One row holds what is typed, the ellipsoid, the matching PROJ definition and a test point. The
// rows fill the members by position, so a new member belongs at the end with a default.
struct EnteredCase {
    const char* name;
    int16_t type;  // the template's type
    std::map<int, double> angles;  // control -> degrees
    std::map<int, std::string> texts;
    double a, b;
    std::string proj;
    double lon, lat;  // the test point, degrees
    // In metres; for geographic coordinates the difference is first turned from radians into
    // metres.
    double tolerance = 1e-3;
    // Set when our x and y are PROJ's y and x with their signs turned: PROJ's (-2, -5) is compared
    // as (5, 2).
    bool swapAxes = false;
    bool relative = false;  // compare the step to a second point (PROJ's origin differs)
    VUtmMode utm = VUtmMode::Auto;
    bool north = true;
    bool lv95 = false;
};

std::vector<EnteredCase> EnteredCases() {
    // The minor semi-axis from b = a * sqrt(1 - e²), with the same e² as the row's PROJ string; it
    // comes to about 6356583.8 m.
    const double sqrtClarke = kClarke66A * std::sqrt(1.0 - 0.006768657997291094);
    std::vector<EnteredCase> c = {
        {"TransverseMercator", 9, {{932, 10}, {938, -75}}, {{409, "0.9996"}, {401, "500000"}, {402, "200000"}}, kWgsA,
         kWgsB, "+proj=tmerc +approx +lat_0=10 +lon_0=-75 +k_0=0.9996 +x_0=500000 +y_0=200000", -74, 40},
        {"UtmAuto", 1, {}, {}, kWgsA, kWgsB, "+proj=utm +zone=32 +approx", 9.5, 48},
        {"UtmManual", 52, {}, {}, kIntlA, kIntlB, "+proj=utm +zone=32 +approx", 10, 50},
        {"UtmZoneSouth", 53, {}, {}, kWgsA, kWgsB, "+proj=utm +zone=33 +south +approx", 16, -30},
        {"Mercator", 5, {{932, 20}, {938, 10}}, {{401, "1000"}, {402, "2000"}}, kWgsA, kWgsB,
         "+proj=merc +lon_0=10 +lat_ts=20 +x_0=1000 +y_0=2000", 40, -35},
        {"Polyconic", 7, {{932, 30}, {938, -96}}, {{401, "100"}, {402, "200"}}, kClarke66A, kClarke66B,
         "+proj=poly +lon_0=-96 +lat_0=30 +x_0=100 +y_0=200", -90, 45},
        {"LambertConic", 4, {{932, 23}, {938, -96}, {939, 33}, {940, 45}}, {{401, "1000"}, {402, "2000"}},
         kClarke66A, kClarke66B, "+proj=lcc +lon_0=-96 +lat_0=23 +lat_1=33 +lat_2=45 +x_0=1000 +y_0=2000", -80, 41},
        {"EquidistantConic", 8, {{932, 23}, {938, -96}, {941, 40}}, {}, kWgsA, kWgsB,
         "+proj=eqdc +lon_0=-96 +lat_0=23 +lat_1=40 +lat_2=40", -100, 50},
        {"PolarStereographic", 6, {{932, 90}, {938, -45}}, {{409, "0.994"}, {401, "2000000"}, {402, "2000000"}},
         kWgsA, kWgsB,
         "+proj=stere +lat_0=90 +lat_ts=90 +k_0=0.994 +lon_0=-45 +x_0=2000000 +y_0=2000000", -30, 75},
        {"Stereographic", 10, {{932, 45}, {938, 10}}, {{401, "100"}, {402, "200"}}, kWgsA, kWgsB,
         "+proj=stere +lat_0=45 +lon_0=10 +x_0=100 +y_0=200 +R=6378137", 20, 50},
        {"LambertAzimuthal", 11, {{932, 52}, {935, 10}}, {{401, "4321000"}, {402, "3210000"}}, kWgsA, kWgsB,
         "+proj=laea +lat_0=52 +lon_0=10 +x_0=4321000 +y_0=3210000 +R=6378137", 0, 60},
        {"AzimuthalEquidistant", 12, {{932, 40}, {938, -100}}, {}, kWgsA, kWgsB,
         "+proj=aeqd +lat_0=40 +lon_0=-100 +R=6378137", -90, 30},
        {"HotineTwoPoints", 20, {{932, 45}, {933, 40}, {934, 50}, {936, -90}, {937, -80}}, {{409, "0.9996"}},
         kClarke66A, kClarke66B, "+proj=omerc +no_uoff +lat_0=45 +lat_1=40 +lon_1=-90 +lat_2=50 +lon_2=-80 +k=0.9996",
         -85, 47, 1e-3, false, true},
        {"HotineAzimuth", 51, {{932, 4}, {935, 115}, {931, 53.31582047}, {942, 53.13010236}},
         {{409, "0.99984"}, {401, "590476.87"}, {402, "442857.65"}}, kWgsA, kWgsB,
         "+proj=omerc +no_uoff +lat_0=4 +lonc=115 +alpha=53.31582047 +gamma=53.13010236 +k=0.99984 "
         "+x_0=590476.87 +y_0=442857.65",
         116, 5},
        // PROJ fixes e² = 0.00676866 for this grid, ours the exact Clarke 1866
        // value: near the origin that is far below a millimetre.
        {"AlaskaConformal", 23, {}, {{401, "0"}, {402, "0"}}, kClarke66A, sqrtClarke,
         "+proj=alsk +a=6378206.4 +es=0.006768657997291094", -151, 63.5},
        {"DoubleStereographic", 55, {{932, 52.15616055555555}, {938, 5.38763888888889}},
         {{409, "0.9999079"}, {401, "155000"}, {402, "463000"}}, kBesselA, kBesselB,
         "+proj=sterea +lat_0=52.15616055555555 +lon_0=5.38763888888889 +k=0.9999079 +x_0=155000 +y_0=463000", 6,
         53},
        {"LambertOneParallel", 61, {{932, 46.5}, {938, 3}}, {{409, "0.99987742"}, {401, "700000"}, {402, "6600000"}},
         kWgsA, kWgsB, "+proj=lcc +lon_0=3 +lat_0=46.5 +lat_1=46.5 +k_0=0.99987742 +x_0=700000 +y_0=6600000", 5, 48},
        {"NewZealand", 56, {}, {}, kIntlA, kIntlB, "+proj=nzmg +lat_0=-41 +lon_0=173 +x_0=2510000 +y_0=6023150", 175,
         -39},
        {"SwissLV03", 57, {}, {}, kBesselA, kBesselB,
         "+proj=somerc +lat_0=46.95240555555556 +lon_0=7.439583333333333 +k_0=1 +x_0=600000 +y_0=200000", 8.5,
         47.3},
        {"SwissLV95", 57, {}, {}, kBesselA, kBesselB,
         "+proj=somerc +lat_0=46.95240555555556 +lon_0=7.439583333333333 +k_0=1 +x_0=2600000 +y_0=1200000", 6.5,
         46.2},
        // The Krovak angles are the template's and cannot be edited.
        {"Krovak", 58, {}, {{409, "0.9999"}, {401, "0"}, {402, "0"}}, kBesselA, kBesselB,
         "+proj=krovak +lat_0=49.5 +lon_0=24.83333333333333 +alpha=30.28813972222222 +k=0.9999 +x_0=0 +y_0=0",
         16.84977194444444, 50.20901166666667, 1e-3, true},
        // The grid's own rounded constants put it 1.2 mm from PROJ.
        {"HungarianEov", 59, {}, {}, kGrs67A, kGrs67B,
         "+proj=somerc +lat_0=47.14439372222222 +lon_0=19.04857177777778 +k_0=0.99993 +x_0=650000 +y_0=200000", 20,
         47.5, 2e-3},
        {"Geographic", kProjTypeGeographic, {}, {}, kWgsA, kWgsB, "+proj=longlat", 12.5, -33},
    };
    // These settings go by position: row 2 is UtmManual, row 3 UtmZoneSouth and row 19 SwissLV95.
    // A row inserted before any of them shifts the numbers. The two Swiss rows enter the same
    // things and differ on our side just by this flag.
    c[2].utm = VUtmMode::Manual;
    c[2].angles = {};
    c[3].utm = VUtmMode::Zone;
    c[3].north = false;
    c[19].lv95 = true;
    return c;
}

class EnteredThroughPages : public ::testing::TestWithParam<EnteredCase> {};

// Follows a definition from typed fields to converted coordinates: the page is filled, rounded,
// checked and written to a definition, which makes a projection. The same point then goes through
// that projection and through PROJ.
TEST_P(EnteredThroughPages, ConvertsAsProjDoes) {
    const EnteredCase& c = GetParam();
    prjtest::RecordingHost host;
    auto page = CreateProjectionPageRules(c.type, &host);
    page->Setup();
    VProjectionDef def;
    def.type = c.type;
    // In degrees these are longitude 24.8333 and latitude 49.5, as in the PROJ string, then 78.5
    // and the 30.2881 given there as alpha. They must go in before the texts below, which would
    // otherwise be overwritten by SetDefinition.
    if (c.type == 58) {  // the template's angles, as Add gives them
        def.params[0] = 0.43342343091186697;
        def.params[1] = 0.8639379797371931;
        def.params[4] = 1.3700834628155487;
        def.params[12] = 0.5286277629901536;
        def.params[7] = 0.9999;
        page->SetDefinition(def);
    }
    // Fields a row does not list keep their values from Setup; the equidistant conic row, for one,
    // relies on offsets of zero there.
    for (const auto& [control, degrees] : c.angles) page->State().angles[control] = degrees * kDeg;
    for (const auto& [control, text] : c.texts) page->State().texts[control] = text;
    page->SelectUtmMode(c.utm);
    // Set for every type, though meant for the UTM rows. Zone 32 has its central meridian at 32 *
    // 6 - 183 = 9°, so the manual row must agree with PROJ's zone 32.
    page->State().utmCentralMeridian = 9 * kDeg;
    page->State().utmZoneText = "33";
    page->State().utmZoneNorth = c.north;
    if (c.type == 57) page->SelectSwiss(c.lv95);
    ShowThroughWindow(*page);
    ASSERT_FALSE(page->CheckFields().has_value());
    page->GetDefinition(def);

    auto* ellipsoid = new VEllipsoid;
    ellipsoid->a = c.a;
    ellipsoid->b = c.b;
    auto* datum = new VDatum;
    datum->scale = 1;
    datum->AttachEllipsoid(ellipsoid, true);
    // The projection is released by the smart pointer; the ellipsoid and the datum are passed on
    // and not deleted in this test.
    std::unique_ptr<VProjection> projection(def.CreateProjection(datum, true));
    ASSERT_NE(projection, nullptr);

    std::string proj = c.proj;
    // Strings that fix their own figure are left as they are. The rows with +R compare types 10,
    // 11 and 12 with a sphere of radius a, although our side is given the WGS 84 ellipsoid.
    if (proj.find("+R=") == std::string::npos && proj.find("+a=") == std::string::npos) {
        char e[96];
        // Ten digits hold 6377397.155 in full; b is rounded to 6356752.31425 in the WGS 84 rows,
        // which moves it by less than 0.01 mm.
        std::snprintf(e, sizeof e, " +a=%.10g +b=%.12g", c.a, c.b);
        proj += e;
    }
    PJ_CONTEXT* ctx = proj_context_create();
    PJ* pj = proj_create(ctx, proj.c_str());
    ASSERT_NE(pj, nullptr) << proj;
    // Forward replaces the longitude and latitude in p, in radians, by the projected coordinates.
    const auto ours = [&](double lon, double lat) {
        VCoordinate p(lon * kDeg, lat * kDeg, 0);
        projection->Forward(&p, nullptr, nullptr);
        return p;
    };
    const auto theirs = [&](double lon, double lat) {
        // A plain +proj definition takes radians in PROJ, the same input as ours.
        const PJ_COORD r = proj_trans(pj, PJ_FWD, proj_coord(lon * kDeg, lat * kDeg, 0, 0));
        if (c.swapAxes) return VCoordinate(-r.xy.y, -r.xy.x, 0);
        if (c.type == kProjTypeGeographic) return VCoordinate(r.lp.lam, r.lp.phi, 0);
        return VCoordinate(r.xy.x, r.xy.y, 0);
    };
    VCoordinate mine = ours(c.lon, c.lat), ref = theirs(c.lon, c.lat);
    if (c.relative) {
        // A second point one degree west and south is subtracted on both sides, which cancels a
        // constant shift of the origin. A wrong scale or rotation would still show, but such a row
        // says nothing about the offsets.
        const VCoordinate m0 = ours(c.lon - 1, c.lat - 1), r0 = theirs(c.lon - 1, c.lat - 1);
        mine = VCoordinate(mine.x - m0.x, mine.y - m0.y, 0);
        ref = VCoordinate(ref.x - r0.x, ref.y - r0.y, 0);
    }
    // Geographic results are radians; times the semi-major axis they become roughly metres, so
    // 1e-3 still means about a millimetre.
    const double scale = c.type == kProjTypeGeographic ? c.a : 1.0;
    EXPECT_LE(std::hypot(mine.x - ref.x, mine.y - ref.y) * scale, c.tolerance)
        << c.name << ": ours " << mine.x << ", " << mine.y << " PROJ " << ref.x << ", " << ref.y;
    // The transformation goes before the context it was created in.
    proj_destroy(pj);
    proj_context_destroy(ctx);
}

// The row's name becomes the end of the test's name, so it has to be unique and made of letters
// and digits.
INSTANTIATE_TEST_SUITE_P(EveryType, EnteredThroughPages, ::testing::ValuesIn(EnteredCases()),
                         [](const ::testing::TestParamInfo<EnteredCase>& info) { return info.param.name; });

}  // namespace
