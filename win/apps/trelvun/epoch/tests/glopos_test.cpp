#include "win/apps/trelvun/epoch/glopos.h"

#include <gtest/gtest.h>

#include <cmath>

#include "win/apps/trelvun/epoch/satpos.h"
#include "win/apps/trelvun/epoch/tests/reference/glonassicd.h"

namespace {

constexpr double kGloDeg = M_PI / 180.0;
const GPSTEMPS kReference(2300, 30000000);

// A GLONASS record of typical elements, referenced to its ascending node.
VOrbitRecord glonassRecord(double lambda, double eccentricity, double omega, double deltaT, double deltaI) {
    VOrbitRecord r;
    r.prn = 45;
    r.glonassNumber = 45;
    r.glonassSlot = 8;
    r.glonassReferenceWeek = kReference.GetWeek();
    r.glonassReferenceTimeOfWeek = kReference.GetTimeOfWeek() / 100.0;
    r.lambda = lambda;
    r.epsilon = eccentricity;
    r.omega = omega;
    r.deltaT = deltaT;
    r.deltaI = deltaI;
    return r;
}

std::array<double, 3> programPosition(const VOrbitRecord& r, double dt) {
    GPSTEMPS t = kReference;
    t += static_cast<int32_t>(std::llround(dt * 100));
    const double site[3] = {6378137, 0, 0};
    double s[3];
    vSatellitePosition(t, r, site, s);
    return {s[0], s[1], s[2]};
}

std::array<double, 3> icdPosition(const VOrbitRecord& r, double dt) {
    reference::GlonassAlmanac g;
    g.lambda = r.lambda;
    g.deltaI = r.deltaI;
    g.deltaT = r.deltaT;
    g.deltaTDot = r.deltaTDot;
    g.ecc = r.epsilon;
    g.omega = r.omega;
    return reference::glonassAlmanacPosition(g, dt);
}

const VOrbitRecord kTypicalRecords[] = {
    glonassRecord(0.5, 0.0005, 1.0, -2655.7, 0.03),
    glonassRecord(-2.0, 0.0012, -2.5, -2656.1, 0.01),
    glonassRecord(2.9, 0.0001, 0.2, -2655.0, 0.035),
    glonassRecord(-0.4, 0.0, 0.0, -2656.0, 1.8 * kGloDeg),
};

double distance(const std::array<double, 3>& p, const std::array<double, 3>& q) {
    return std::hypot(p[0] - q[0], p[1] - q[1], p[2] - q[2]);
}

// The document's position turned about the earth's axis by `angle`.
std::array<double, 3> turned(const std::array<double, 3>& p, double angle) {
    return {p[0] * std::cos(angle) - p[1] * std::sin(angle), p[0] * std::sin(angle) + p[1] * std::cos(angle), p[2]};
}

// This program's GLONASS method departs from the interface document on
// purpose, and the departures stay. Measured against a transcription of the
// document for typical elements:
// - the fixed -240 s earth-rotation term of the node turns every position by
//   1.003 degrees about the earth's axis: about 450 km in space;
// - the rest (perturbation terms, no period rate or whole revolutions, the
//   PZ-90 to WGS 84 shift) is about 50 m at the node time and grows by some
//   22 km a day, to about 85 km four days away.
// Taken together the position lies within 600 km (1.3 degrees seen from the
// earth's centre) of the document's within four days either side of the
// node time; times before it propagate backwards like times after it.
TEST(GlonassPosition, DeparturesFromTheInterfaceDocumentHaveTheStatedSize) {
    const double nodeTerm = -240.0 * 7.292115e-5;
    struct Limit { double within, rest, total; };
    const Limit limits[] = {{0, 100, 460e3}, {86400, 25e3, 500e3}, {4 * 86400, 90e3, 600e3}};
    for (const VOrbitRecord& r : kTypicalRecords) {
        for (double dt = -4 * 86400; dt <= 4 * 86400; dt += 1800) {
            const auto p = programPosition(r, dt);
            const auto q = icdPosition(r, dt);
            const double rest = distance(p, turned(q, nodeTerm));
            const double total = distance(p, q);
            for (const Limit& l : limits) {
                if (std::fabs(dt) <= l.within) {
                    EXPECT_LT(rest, l.rest) << "dt " << dt << " lambda " << r.lambda;
                    EXPECT_LT(total, l.total) << "dt " << dt << " lambda " << r.lambda;
                }
            }
            EXPECT_NEAR(std::hypot(p[0], p[1], p[2]), 25.5e6, 0.1e6);
        }
    }
}

TEST(GlonassPosition, UnhealthySatelliteIsStillPositioned) {
    VOrbitRecord r = glonassRecord(0.5, 0.0005, 1.0, -2655.7, 0.03);
    r.glonassHealth = 1;
    const auto p = programPosition(r, 3600);
    EXPECT_GT(std::hypot(p[0], p[1], p[2]), 20e6);
}

TEST(GlonassPosition, RecordWithoutGlonassNumberGivesZeros) {
    VOrbitRecord r = glonassRecord(0.5, 0.0005, 1.0, -2655.7, 0.03);
    r.glonassNumber = 0;
    r.prn = 45;
    const auto p = programPosition(r, 0);
    EXPECT_EQ(p, (std::array<double, 3>{0, 0, 0}));
}

}  // namespace
