/*
 * Looks up the init, forward and inverse routines for a projection type code, and implements the
 * UTM and geographic entries. FindProjectionFormula copies out a table row; its init fills a
 * parameter record that the row's forward and inverse then take. UTM has no formulas of its own:
 * its initialisers turn a zone number into transverse Mercator parameters for TmInit, so those
 * rows use TmForward and TmInverse. Geographic coordinates pass through unchanged with a null
 * record.
 */
#include "indep/project/prjgctp.h"

#include <cmath>

#include "indep/project/prjmath.h"
#include "indep/project/projassert.h"

using namespace prjmath;

namespace {

int utmAutoInverseInit(double, double, double*, void**) {
    projThrowAssert("prjgctp", __LINE__);
}

const ProjectionFormulaRow kFormulaTable[] = {
    {52, UtmReferenceInit, UtmReferenceInit, TmForward, TmInverse},
    {53, UtmInit, UtmInit, TmForward, TmInverse},
    {1, UtmInit, utmAutoInverseInit, TmForward, TmInverse},
    {4, LccInit, LccInit, LccForward, LccInverse},
    {5, MercatorInit, MercatorInit, MercatorForward, MercatorInverse},
    {6, PsInit, PsInit, PsForward, PsInverse},
    {7, PolycInit, PolycInit, PolycForward, PolycInverse, true},
    {8, Equidc1Init, Equidc1Init, EquidcForward, EquidcInverse, true, true},
    {9, TmInit, TmInit, TmForward, TmInverse},
    {10, StereoInit, StereoInit, StereoForward, StereoInverse, true},
    {11, LamazInit, LamazInit, LamazForward, LamazInverse},
    {12, AzmeqdInit, AzmeqdInit, AzmeqdForward, AzmeqdInverse, false, true},
    {20, HomAInit, HomAInit, HomForward, HomInverse},
    {51, HomBInit, HomBInit, HomForward, HomInverse},
    {23, AlaskaInit, AlaskaInit, AlaskaForward, AlaskaInverse},
    {0x7fff, GeodInit, GeodInit, GeodForward, GeodInverse},
    {55, DoubleInit, DoubleInit, DoubleForward, DoubleInverse},
    {56, NzInit, NzInit, NzForward, NzInverse},
    {59, HeovInit, HeovInit, HeovForward, HeovInverse},
    {57, SwisslvInit, SwisslvInit, SwisslvForward, SwisslvInverse},
    {58, KrovakInit, KrovakInit, KrovakForward, KrovakInverse},
    {61, Lcc1Init, Lcc1Init, Lcc1Forward, Lcc1Inverse},
    {0, nullptr, nullptr, nullptr, nullptr},
};

}  // namespace

bool FindProjectionFormula(int16_t type, ProjectionFormulaRow* row) {
    PROJ_ASSERT(row != nullptr, "prjgctp");
    // Type 0 ends the table, so it can't be looked up itself; on a miss *row keeps its old
    // contents.
    for (const ProjectionFormulaRow* r = kFormulaTable; r->type != 0; ++r) {
        if (r->type == type) {
            *row = *r;
            return true;
        }
    }
    return false;
}

int utmZoneOf(double lon, bool south) {
    // Zone 0 is no zone, and UtmInit refuses it with error 11.
    if (std::isnan(lon)) return 0;
    // Sum and product each rounded to a 64-bit significand: at a zone
    // boundary the product stays just below the whole number.
    const long double sum = static_cast<long double>(lon) + static_cast<long double>(3.141592653589793);
    long double product = sum * 9.549296585513720518L;
    // Keeps the cast to int defined for huge or infinite longitudes.
    if (product > 1.0e6L) product = 1.0e6L;
    if (product < -1.0e6L) product = -1.0e6L;
    // Longitude 0.1 gives a product of about 30.95, hence zone 31; longitude 0 falls just below 30
    // and gives zone 30.
    const int zone = static_cast<int>(std::trunc(product)) + 1;
    return south ? -zone : zone;
}

int UtmReferenceInit(double a, double b, double* p, void** rec) {
    // Overwrites the caller's p[6] with the zone of the reference point p[0], p[1].
    p[6] = static_cast<double>(utmZoneOf(p[0], p[1] < 0.0));
    return UtmInit(a, b, p, rec);
}

int UtmInit(double a, double b, double* p, void** rec) {
    const double zoneValue = std::trunc(p[6]);
    // Written as a negated range test so that a NaN zone is refused too.
    if (!(std::fabs(zoneValue) >= 1.0 && std::fabs(zoneValue) <= 60.0)) return 11;
    const int zone = static_cast<int>(zoneValue);
    double tm[14] = {};
    // Central meridian in radians: zone 31 gives 6 * 31 - 183 = 3 degrees.
    tm[0] = (6.0 * std::abs(zone) - 183.0) * 0.01745329251994328;
    tm[2] = 500000.0;
    tm[3] = zone < 0 ? 10000000.0 : 0.0;
    tm[7] = p[7];
    return TmInit(a, b, tm, rec);
}

int GeodInit(double, double, double*, void** rec) {
    *rec = nullptr;
    return 0;
}

int GeodForward(double lon, double lat, double* x, double* y, double*, double*, const void*) {
    PROJ_ASSERT(x != nullptr && y != nullptr, "prjgctp");
    *x = lon;
    *y = lat;
    return 0;
}

int GeodInverse(double x, double y, double* lon, double* lat, const void*) {
    PROJ_ASSERT(lon != nullptr && lat != nullptr, "prjgctp");
    *lon = x;
    *lat = y;
    return 0;
}
