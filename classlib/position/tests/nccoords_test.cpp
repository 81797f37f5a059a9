/*
 * Tests the coordinate class and its system against known points, closed formulas and round trips,
 * and checks how systems are shared and replaced. Two groups compare bits instead of using
 * tolerances: one sets a coordinate on the default system against one with its own, the other sets
 * the system's conversions against the same formulas written with NCMatrix. The helpers for the
 * second group stand just before it and use only the system's public methods, so they share its
 * rotation matrix and Jacobian but not its products.
 */
#include <cmath>
#include <cstring>
#include <functional>
#include <utility>

#include <gtest/gtest.h>

#include "classlib/position/nccoords.h"

namespace {

// Gives the code of a thrown NXCoord, or 0 when nothing is thrown. Other exception types pass
// through and fail the calling test.
int codeOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const NXCoord& e) {
        return e.Code();
    }
    return 0;
}

// Compares memory, not values: 0.0 and -0.0 differ here although == calls them equal, and a NaN
// matches a NaN of the same bits.
void expectSameBits(const NCVector& got, const NCVector& want, const char* what)
{
    // A size mismatch leaves only this helper, before an index can run past the shorter vector;
    // the calling test goes on.
    ASSERT_EQ(got.Size(), want.Size()) << what;
    for (int i = 0; i < got.Size(); ++i)
        EXPECT_EQ(std::memcmp(&got[i], &want[i], sizeof(double)), 0)
            << what << " element " << i << ": " << got[i] << " != " << want[i];
}

// Each case lands in a different axis branch of CartesianToGeodetic: the earth's centre, the polar
// axis, the X axis and the Y axis. The heights count from the semi-minor axis at the pole and from
// the semi-major axis elsewhere, so the last two cases both give 21863 m.
TEST(NCCoordinate, SpecialPositions)
{
    struct Case {
        double x, y, z;
        double lat, lon, h;
    } cases[] = {
        {0, 0, 0, 0, 0, -6378137.0},
        {0, 0, 6400000.0, 90, 0, 6400000.0 - 6356752.314245},
        {-6400000.0, 0, 0, 0, 180, 6400000.0 - 6378137.0},
        {0, -6400000.0, 0, 0, -90, 6400000.0 - 6378137.0},
    };
    for (const auto& c : cases) {
        NCCoordinate p;
        p.SetXYZ(c.x, c.y, c.z);
        NCVector g = p.GetPosition(GEOGD);
        EXPECT_DOUBLE_EQ(g[0], c.lat);
        EXPECT_DOUBLE_EQ(g[1], c.lon);
        EXPECT_NEAR(g[2], c.h, 1e-6);
    }
}

TEST(NCCoordinate, GeographicRoundTrip)
{
    NCCoordinate p;
    p.SetPosition(45.5, -73.25, 150.0, GEOGD);
    NCVector g = p.GetPosition(GEOGD);
    EXPECT_NEAR(g[0], 45.5, 1e-9);
    EXPECT_NEAR(g[1], -73.25, 1e-9);
    // Looser than the angles because the iteration stops once the height moves by no more than
    // 0.0001 m.
    EXPECT_NEAR(g[2], 150.0, 1e-4);
    NCVector r = p.GetPosition(GEOGRAD);
    EXPECT_NEAR(r[0], 45.5 * M_PI / 180, 1e-12);
    // Closed form of the forward conversion on WGS84.
    const double a = 6378137.0, e2 = 0.0033528106647474805 * (2 - 0.0033528106647474805);
    const double phi = 45.5 * M_PI / 180, lam = -73.25 * M_PI / 180;
    const double n = a / std::sqrt(1 - e2 * std::sin(phi) * std::sin(phi));
    NCVector x = p.GetPosition(CART);
    EXPECT_NEAR(x[0], (n + 150) * std::cos(phi) * std::cos(lam), 1e-6);
    // Z uses n * (1 - e2) where X uses n, as the prime vertical radius reaches the polar axis
    // below the centre in the north.
    EXPECT_NEAR(x[2], (n * (1 - e2) + 150) * std::sin(phi), 1e-6);
}

TEST(NCCoordinate, UnsupportedKinds)
{
    NCCoordinate p;
    p.SetXYZ(6378137, 0, 0);
    EXPECT_EQ(codeOf([&] { p.GetPosition(GRID); }), 1203);
    // A position in a kind that cannot be read is refused and the old one kept.
    EXPECT_EQ(codeOf([&] { p.SetPosition(1, 2, 3, GEOGDMS); }), 1203);
    // FromKind throws before SetPosition stores a coordinate, so X is still the value given to
    // SetXYZ.
    EXPECT_DOUBLE_EQ(p.GetPosition(CART)[0], 6378137);
    // GEOGRAD is accepted for positions but not for standard deviations.
    EXPECT_EQ(codeOf([&] { p.SetStdDev(1, 1, 1, GEOGRAD); }), 1203);
}

TEST(NCCoordinate, StandardDeviationsThroughTheLocalFrame)
{
    NCCoordinate p;
    p.SetPosition(0, 0, 0, GEOGD);  // on the X axis: north = Z, east = Y, up = X
    // The position is already set at this point, which matters because the deviations are turned
    // into X, Y and Z with the axes found there.
    p.SetStdDev(1.0, 2.0, 3.0, GEOGD);
    EXPECT_EQ(p.AccuracyKind(), GEOGD);
    // The squares 1, 4 and 9 for north, east and up are stored as 9, 4 and 1 for X, Y and Z, so
    // the roots come out as 3, 2 and 1.
    NCVector xyz = p.GetStdDev(CART);
    EXPECT_NEAR(xyz[0], 3.0, 1e-9);
    EXPECT_NEAR(xyz[1], 2.0, 1e-9);
    EXPECT_NEAR(xyz[2], 1.0, 1e-9);
    NCVector neu = p.GetStdDev(GEOGD);
    EXPECT_NEAR(neu[0], 1.0, 1e-9);
    EXPECT_NEAR(neu[1], 2.0, 1e-9);
    EXPECT_NEAR(neu[2], 3.0, 1e-9);
}

TEST(NCCoordinate, CopiesShareTheSystem)
{
    // On the heap so that the source can be destroyed while its copy lives on.
    auto* a = new NCCoordinate;
    a->SetXYZ(1, 2, 3);
    NCCoordinate b(*a);
    EXPECT_EQ(&a->CoordSys(), &b.CoordSys());
    EXPECT_EQ(b.CoordSys().refCount, 2);
    // With a count of 2 the destructor only lowers it, and the system stays alive for b.
    delete a;
    EXPECT_EQ(b.CoordSys().refCount, 1);
    NCCoordinate c;
    c = b;
    // Assignment copied the position but not the system, so each side answers with its own.
    EXPECT_NE(&c.CoordSys(), &b.CoordSys());
    EXPECT_DOUBLE_EQ(c.GetPosition(CART)[2], 3);
}

// Coordinates that never asked for a system of their own read through one
// shared system: a change through any coordinate must reach only it and its
// copies, whichever was asked first.
TEST(NCCoordinate, AChangedSystemReachesOnlyItsCoordinateAndCopies)
{
    // Takes a const reference and only reads, so measuring a height never gives a coordinate a
    // system of its own.
    const auto height = [](const NCCoordinate& c) { return c.GetPosition(GEOGD)[2]; };
    NCCoordinate changed, untouched;
    changed.SetPosition(45, 10, 100, GEOGD);
    untouched.SetPosition(45, 10, 100, GEOGD);
    const NCCoordinate copiedBefore(changed);  // the copy made changed's system
    // The stored metres stay the same; from here a height of 100 m is shown as 100 * 0.5 = 50.
    changed.CoordSys().SetScale(0.5);
    NCCoordinate madeAfter;
    madeAfter.SetPosition(45, 10, 100, GEOGD);
    EXPECT_NEAR(height(changed), 50, 1e-6) << "height in the unit of the changed system";
    EXPECT_NEAR(height(copiedBefore), 50, 1e-6);
    EXPECT_NEAR(height(untouched), 100, 1e-6);
    EXPECT_NEAR(height(madeAfter), 100, 1e-6);
    // as_const picks the const overload, which reads the default system without making one, so
    // this shows that the default still has its scale of 1.
    EXPECT_EQ(std::as_const(madeAfter).CoordSys().GetScale(), 1.0);
    // Exact equality holds because the scale is applied to the height after the latitude is found.
    EXPECT_EQ(changed.GetPosition(GEOGD)[0], untouched.GetPosition(GEOGD)[0]);

    // A copy of a coordinate read only through its const side still shares
    // with it: the change through the copy reaches the source.
    const NCCoordinate source;
    NCCoordinate copy(source);
    // The system takes the new geoid over and deletes it later, so the test does not.
    copy.CoordSys().SetGeoid(new NCGeoid("Model", "EGM96"));
    EXPECT_EQ(source.CoordSys().GetGeoidCode(), "EGM96");
    EXPECT_EQ(&source.CoordSys(), &copy.CoordSys());
    EXPECT_EQ(NCCoordinate().CoordSys().GetGeoidCode(), "FIXED");

    // Assignment keeps the target's system, changed or not.
    NCCoordinate assigned;
    // Only the metres and accuracy data come across, so the height reads 100 and not the 50 that
    // changed shows.
    assigned = changed;
    EXPECT_NEAR(height(assigned), 100, 1e-6);
    // The reverse case: changed keeps its scale of 0.5, so the same position still reads 50.
    changed = untouched;
    EXPECT_NEAR(height(changed), 50, 1e-6);
}

// A coordinate on the shared system converts to the same bits as one whose
// own system was made fresh, in every conversion a decoder uses.
TEST(NCCoordinate, TheSharedSystemConvertsAsAnOwnOne)
{
    // The third position lies about 11 m from the polar axis, far enough for the general
    // iteration. The last has a Y of about 1e-9 m from rounding, which counts as zero and selects
    // the X axis branch.
    const double positions[][3] = {{45.5, -73.25, 150}, {-33.9, 151.2, -20.5}, {89.9999, 0, 4000}, {0, 180, 0}};
    for (const auto& g : positions)
        for (int kind : {GEOGD, CART}) {
            NCCoordinate shared, own;
            // Called for its effect alone: the non-const overload makes the system that sets this
            // coordinate apart from the other.
            own.CoordSys();
            for (NCCoordinate* c : {&shared, &own}) {
                c->SetPosition(g[0], g[1], g[2], GEOGD);
                c->SetStdDev(0.012, 0.034, 0.056, kind);
            }
            for (int to : {GEOGD, GEOGRAD, CART})
                expectSameBits(shared.GetPosition(to), own.GetPosition(to), "position");
            for (int to : {GEOGD, CART})
                expectSameBits(shared.GetStdDev(to), own.GetStdDev(to), "standard deviations");
            expectSameBits(shared.Covariance(), own.Covariance(), "covariance");
        }
}

TEST(NCCoordSys, Helmert)
{
    NCCoordSys s;
    NCVector x(3, 4000000.0, 1000000.0, 4800000.0);
    // The default datum has no rotation or translation and a scale of 1, so the point must come
    // back unchanged.
    NCVector same = s.ToWGS84(x);
    for (int i = 0; i < 3; ++i)
        EXPECT_DOUBLE_EQ(same[i], x[i]);
    NCDatum d;
    d.rotations = NCVector(3, 0.0, 0.0, 3600.0);  // one degree about Z
    d.translations = NCVector(3, 10.0, -5.0, 2.0);
    d.scale = 1.000001;
    s.SetDatum(d);
    NCVector w = s.ToWGS84(x);
    const double c = std::cos(M_PI / 180), sn = std::sin(M_PI / 180);
    // Rotation and scale come first and the translation is added unscaled, which puts X at about
    // 4016857.2. The signs of sn fix the sense of the rotation.
    EXPECT_NEAR(w[0], 1.000001 * (c * x[0] + sn * x[1]) + 10.0, 1e-6);
    EXPECT_NEAR(w[1], 1.000001 * (-sn * x[0] + c * x[1]) - 5.0, 1e-6);
    NCVector back = s.FromWGS84(w);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(back[i], x[i], 1e-6);
}

TEST(NCCoordSys, DatumIds)
{
    // Case is ignored, but the match is otherwise exact, so the space in the next name makes it
    // unknown.
    EXPECT_EQ(NCCoordSys::DatumIdFromName("wgs84"), 61);
    EXPECT_EQ(NCCoordSys::DatumIdFromName("WGS 84"), 255);
    EXPECT_EQ(NCCoordSys::DatumIdFromName("ADIND"), 1);
    EXPECT_EQ(NCCoordSys::DatumIdFromName("NAD27"), 39);
    EXPECT_EQ(NCCoordSys::DatumIdFromName("USER"), 63);
    EXPECT_EQ(NCCoordSys::DatumIdFromName(nullptr), 255);
}

TEST(NCCoordSys, DmsAndGeoid)
{
    // 30 minutes are 0.5 and 36 seconds are 0.01 degrees; the lower-case letter must still give
    // the minus sign.
    EXPECT_DOUBLE_EQ(NCCoordSys::DmsToDegrees('s', 10, 30, 36), -10.51);
    NCCoordSys s;
    EXPECT_STREQ(s.GetGeoidCode().Chars(), "FIXED");
    s.SetGeoid(new NCGeoid("Other", "OTHER"));
    EXPECT_STREQ(s.GetGeoidCode().Chars(), "OTHER");
    // 45 degrees 30 minutes north and 73 degrees 15 minutes west are 45.5 and -73.25, the position
    // set below in degrees.
    NCVector p = s.PositionFromDms('N', 45, 30, 0, 'W', 73, 15, 0, 150);
    NCCoordinate c;
    c.SetPosition(45.5, -73.25, 150, GEOGD);
    EXPECT_NEAR(p[0], c.GetPosition(CART)[0], 1e-6);
}

}  // namespace

TEST(NCCoordSys, AGeographicSystemAnswersTheProjectionHooksWithNothing)
{
    NCCoordSys geographic;
    geographic.UpdateProjection();
    EXPECT_EQ(geographic.GetZone(), -99);
    EXPECT_EQ(geographic.GetHemisphere(), -99);
    EXPECT_EQ(geographic.GetParameterNames().Count(), 0);
    EXPECT_EQ(NCGeoid().GetKind(), 0);
}

namespace {

// The conversions as products of whole matrices, term for term: the system's
// own conversions must give the same bits.
NCMatrix unpacked(const NCVector& c)
{
    NCMatrix m(3, 3);
    // Gives for each matrix cell its place in the six-element vector: row 0, column 2 reads
    // element 4, the XZ covariance, and so does row 2, column 0.
    const int at[3][3] = {{0, 3, 4}, {3, 1, 5}, {4, 5, 2}};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            m[i][j] = c[at[i][j]];
    return m;
}

NCVector packed(const NCMatrix& m)
{
    return NCVector(6, m[0][0], m[1][1], m[2][2], m[0][1], m[0][2], m[1][2]);
}

NCVector fromWgs84ByMatrices(const NCCoordSys& s, const NCVector& w)
{
    const NCDatum& d = s.GetDatum();
    // Multiplies by the reciprocal after the matrix product, as FromWGS84 does; dividing by the
    // scale could round the last bit differently.
    return (1.0 / d.scale) * (s.RotationMatrix().Transposed() * (w - d.translations));
}

NCMatrix jacobianAt(const NCCoordSys& s, const NCVector& w)
{
    const NCVector local = fromWgs84ByMatrices(s, w);
    const NCVector g = s.CartesianToGeodetic(local[0], local[1], local[2], false);
    // The angles were asked for in radians above, as the Jacobian expects.
    return s.LocalToCartesianJacobian(g[0], g[1], g[2]);
}

NCVector covarianceFromByMatrices(const NCCoordSys& s, const NCVector& w, const NCVector& cov, int kind)
{
    NCMatrix c = unpacked((1.0 / s.GetScale()) * cov);
    c.Abs();
    const NCMatrix r = s.RotationMatrix();
    if (kind == GEOGD) {
        const NCMatrix j = jacobianAt(s, w);
        // Evaluated from left to right, which is the nesting of the system's own products; another
        // grouping could round differently.
        c = j * c * j.Transposed();
    }
    return packed(r * c * r.Transposed());
}

NCVector covarianceToByMatrices(const NCCoordSys& s, const NCVector& w, const NCVector& cov, int kind)
{
    const NCMatrix r = s.RotationMatrix();
    NCMatrix c = r.Transposed() * unpacked(cov) * r;
    if (kind == GEOGD) {
        const NCMatrix j = jacobianAt(s, w);
        c = j.Transposed() * c * j;
    }
    // The unit scale is applied last, to the packed elements, in the same place as in
    // CovarianceToKind.
    return s.GetScale() * packed(c);
}

}  // namespace

TEST(NCCoordSys, ConversionsGiveTheBitsOfWholeMatrixProducts)
{
    NCDatum rotated;
    // Angles about three axes fill the whole rotation matrix, so a swapped or transposed term
    // would show in the bits.
    rotated.rotations = NCVector(3, 1.2, -0.7, 3600.5);
    rotated.translations = NCVector(3, 10.5, -5.25, 2.0);
    rotated.scale = 1.0000013;
    // The third point sits on the X axis: with the default datum it takes the special branch of
    // CartesianToGeodetic, and with the rotated one it moves into the general iteration.
    const NCVector positions[] = {NCVector(3, 4000000.0, 1000000.0, 4800000.0),
                                  NCVector(3, -2694892.46, -4297418.12, 3854579.81),
                                  NCVector(3, 6378137.0, 0.0, 0.0)};
    // The second covariance has nonzero terms off the diagonal, so the order in which products are
    // summed can affect the result.
    const NCVector covariances[] = {NCVector(6, 1.0, 4.0, 9.0, 0.0, 0.0, 0.0),
                                    NCVector(6, 0.0123, 0.0456, 0.789, -0.011, 0.0042, -0.0301)};
    for (bool withDatum : {false, true})
        for (double scale : {1.0, 0.3048}) {
            NCCoordSys s;
            if (withDatum)
                s.SetDatum(rotated);
            s.SetScale(scale);
            for (const NCVector& w : positions) {
                expectSameBits(s.FromWGS84(w), fromWgs84ByMatrices(s, w), "from WGS84");
                expectSameBits(s.ToWGS84(w),
                               s.GetDatum().scale * (s.RotationMatrix() * w) + s.GetDatum().translations,
                               "to WGS84");
                for (const NCVector& cov : covariances)
                    for (int kind : {GEOGD, CART}) {
                        expectSameBits(s.CovarianceFromKind(w, cov, kind), covarianceFromByMatrices(s, w, cov, kind),
                                       "covariance from kind");
                        expectSameBits(s.CovarianceToKind(w, cov, kind), covarianceToByMatrices(s, w, cov, kind),
                                       "covariance to kind");
                    }
            }
        }
}

TEST(NCCoordSys, MalformedOperandsFailAsWithMatrices)
{
    NCCoordSys s;
    EXPECT_THROW(s.ToWGS84(NCVector(2, 1.0, 2.0)), NXMath);
    EXPECT_THROW(s.FromWGS84(NCVector(4, 1.0, 2.0, 3.0, 4.0)), NXMath);
    // CART passes the kind check, so the failure comes from the covariance, which has five
    // elements and lacks the YZ term.
    EXPECT_THROW(s.CovarianceFromKind(NCVector(3, 1.0, 2.0, 3.0), NCVector(5, 1.0, 1.0, 1.0, 0.0, 0.0), CART),
                 NXMath);
}
