// Every formula type forward and inverse, UTM and the S-JTSK -> WGS84 datum
// shift: this engine beside PROJ's proj_trans_array (its exact forms) on the
// same random points, drawn afresh for each run. Compare items_per_second of
// each pair (FormulaForward/<type>/Engine beside .../Proj).

#include <proj.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "indep/project/datmconv.h"
#include "indep/project/projexec.h"
#include "indep/project/tests/formulacases.h"

namespace {

// Times coordinate conversions by this engine and by PROJ on equal input. runEngine and runProj
// hold the two timed loops; the benchmarks around them prepare the points and the converter and
// pass them in. The formula cases come from the projcases table and are registered while static
// objects are initialised, whereas the UTM and datum shift pairs use the BENCHMARK macro. Points
// are random but kept for the whole run, and the inverse benchmarks start from grids that the
// engine itself projected.
constexpr double kDeg = M_PI / 180.0;
constexpr double kA = 6378137.0, kB = 6356752.314245179;
constexpr double kBessel = 6377397.155;
constexpr int kPoints = 4096;

// One generator serves all the point sets. Being a local static, it is ready on first call, which
// matters because registerFormulaCases draws points before main starts.
std::mt19937_64& generator() {
    static std::mt19937_64 g{std::random_device{}()};
    return g;
}

// Geographic points (radians) in a box, with heights.
std::vector<VCoordinate> randomPoints(double lonMin, double lonMax, double latMin, double latMax) {
    std::uniform_real_distribution<double> lon(lonMin * kDeg, lonMax * kDeg), lat(latMin * kDeg, latMax * kDeg),
        height(-50.0, 2000.0);
    std::vector<VCoordinate> points;
    for (int i = 0; i < kPoints; ++i) {
        const double x = lon(generator()), y = lat(generator());
        points.emplace_back(x, y, height(generator()));
    }
    return points;
}

// Drawn once per run: both sides of a pair convert the same points.
const std::vector<VCoordinate>& utmZonePoints() {
    // Zone 32 spans 6 to 12 degrees east, so the box reaches 3 degrees past it on both sides; the
    // latitudes are the usual limits of UTM.
    static const auto points = randomPoints(3.0, 15.0, -80.0, 84.0);
    return points;
}
const std::vector<VCoordinate>& czechSlovakPoints() {
    static const auto points = randomPoints(12.0, 22.6, 47.7, 51.1);
    return points;
}

// Works on a copy, so the datum passed in keeps its own ellipsoid. The result is a raw pointer
// that the caller must place: the datum shift benchmark wraps it in a unique_ptr, utm32 hands it
// to CreateProjection.
VDatum* datumOn(double a, double b, const VDatum& parameters) {
    auto* d = new VDatum(parameters);
    auto* e = new VEllipsoid;
    e->a = a;
    e->b = b;
    d->AttachEllipsoid(e, true);
    return d;
}

// Has to describe the same projection as kUtm32, or the two sides of the UTM pairs would do
// different work.
std::unique_ptr<VProjection> utm32() {
    VProjectionDef def;
    def.type = 53;
    def.params[6] = 32;
    def.params[7] = 0.9996;
    VDatum plain;
    // The scale is a plain factor, so 1.0 means no change of scale; sjtskToWgs84 turns the same
    // field into parts per million.
    plain.scale = 1.0;
    return std::unique_ptr<VProjection>(def.CreateProjection(datumOn(kA, kB, plain), true));
}

// Owns a PROJ context and one transformation made in it. ctx must stay declared before pj: members
// are initialised in that order, and proj_create needs the context.
struct Proj {
    explicit Proj(const std::string& def) : ctx(proj_context_create()), pj(proj_create(ctx, def.c_str())) {
        // A definition that PROJ rejects ends the program, so runProj never gets a null
        // transformation.
        if (pj == nullptr) std::abort();
    }
    ~Proj() {
        // The transformation goes first because it belongs to the context.
        proj_destroy(pj);
        proj_context_destroy(ctx);
    }
    PJ_CONTEXT* ctx;
    PJ* pj;
};

const char* const kUtm32 = "+proj=utm +zone=32 +ellps=WGS84";

// S-JTSK (Bessel, seven parameters).
const VDatum& sjtsk() {
    for (const VDatum& d : builtInDatums())
        if (d.id == 10005) return d;
    std::abort();
}

// Writes the shift as a PROJ pipeline: geographic to geocentric on Bessel, the seven-parameter
// step, then back to geographic on WGS84. The numbers come from the same datum entry the engine
// uses, so both sides apply the same parameters.
std::string sjtskToWgs84() {
    const VDatum& d = sjtsk();
    // Arc seconds in a radian (180 * 3600 / pi), since the datum holds radians and PROJ's helmert
    // step takes arc seconds.
    const double s = 206264.80624709636;
    char def[600];
    // 17 significant digits carry each double over exactly. The scale is sent in parts per
    // million, so a factor of 1.000005 becomes 5.
    std::snprintf(def, sizeof def,
                  "+proj=pipeline +step +proj=cart +ellps=bessel +step +proj=helmert +x=%.17g +y=%.17g +z=%.17g "
                  "+rx=%.17g +ry=%.17g +rz=%.17g +s=%.17g +convention=coordinate_frame +exact "
                  "+step +inv +proj=cart +ellps=WGS84",
                  d.dx, d.dy, d.dz, d.rx * s, d.ry * s, d.rz * s, (d.scale - 1) * 1e6);
    return def;
}

// Projected by the engine for both sides of the inverse pair; callers run this while preparing,
// before the timed loop.
std::vector<VCoordinate> gridPoints() {
    auto projection = utm32();
    auto points = utmZonePoints();
    for (auto& p : points) projection->Forward(&p, nullptr, nullptr);
    return points;
}

std::vector<PJ_COORD> projCoords(const std::vector<VCoordinate>& points) {
    std::vector<PJ_COORD> coords;
    for (const auto& p : points) coords.push_back(proj_coord(p.x, p.y, p.z, 0));
    return coords;
}

// PROJ takes and gives geographic coordinates in radians through its own API.
void runProj(benchmark::State& state, const std::string& def, PJ_DIRECTION direction,
             const std::vector<VCoordinate>& points) {
    Proj proj(def);
    const std::vector<PJ_COORD> input = projCoords(points);
    std::vector<PJ_COORD> work(input.size());
    for (auto _ : state) {
        // The transformation works in place, so each pass needs fresh input; without this copy the
        // second pass would convert the results of the first. runEngine copies inside its loop
        // too, so both sides carry such a cost.
        work = input;
        if (proj_trans_array(proj.pj, direction, work.size(), work.data()) != 0) state.SkipWithError("PROJ failed");
        benchmark::DoNotOptimize(work.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(points.size()));
}

// The converter is a template parameter, so the compiler sees the lambda's own type and can inline
// it, with no std::function call added for every point.
template <class Convert>
void runEngine(benchmark::State& state, const std::vector<VCoordinate>& points, Convert convert) {
    std::vector<VCoordinate> work(points.size());
    for (auto _ : state) {
        work = points;
        for (auto& c : work) convert(&c);
        benchmark::DoNotOptimize(work.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(points.size()));
}

void BM_UtmForward_Engine(benchmark::State& state) {
    auto projection = utm32();
    runEngine(state, utmZonePoints(), [&](VCoordinate* c) { projection->Forward(c, nullptr, nullptr); });
}
void BM_UtmForward_Proj(benchmark::State& state) { runProj(state, kUtm32, PJ_FWD, utmZonePoints()); }

void BM_UtmInverse_Engine(benchmark::State& state) {
    auto projection = utm32();
    runEngine(state, gridPoints(), [&](VCoordinate* c) { projection->Inverse(c); });
}
void BM_UtmInverse_Proj(benchmark::State& state) { runProj(state, kUtm32, PJ_INV, gridPoints()); }

void BM_DatumShift_Engine(benchmark::State& state) {
    // The minor axis follows from the flattening, b = a(1 - 1/299.1528128), about 6356078.963. The
    // seven parameters sit on the source datum; the destination has only the neutral scale of 1.
    std::unique_ptr<VDatum> source(datumOn(kBessel, kBessel * (1 - 1 / 299.1528128), sjtsk()));
    VDatum plain;
    plain.scale = 1.0;
    std::unique_ptr<VDatum> destination(datumOn(kA, kB, plain));
    // Built from raw pointers to both datums and declared after them, so it is destroyed before
    // they are.
    VDatumConverterCarto converter(source.get(), destination.get(), false, false);
    runEngine(state, czechSlovakPoints(), [&](VCoordinate* c) { converter.Convert(c); });
}
void BM_DatumShift_Proj(benchmark::State& state) { runProj(state, sjtskToWgs84(), PJ_FWD, czechSlovakPoints()); }

// PROJ's exact form of a case's definition (the agreement tests pin the
// approximate one where ours is the same series).
std::string exactForm(const projcases::FormulaCase& c) {
    std::string def = projcases::withEllipsoid(c);
    const std::string approx = " +approx";
    if (const auto at = def.find(approx); at != std::string::npos) def.erase(at, approx.size());
    return def;
}

// PROJ's axis order for a case whose grid it gives as (y, x) negated.
std::vector<VCoordinate> toProjAxes(const projcases::FormulaCase& c, std::vector<VCoordinate> grid) {
    // A grid point (100, 200) becomes (-200, -100) with its height kept. The grid is taken by
    // value, so the engine's own copy keeps its axes.
    if (c.swapAxes)
        for (auto& p : grid) p = VCoordinate(-p.y, -p.x, p.z);
    return grid;
}

// Registers four benchmarks for each case: forward and inverse, engine and PROJ. They run after
// this function has returned, so the lambdas hold the points and the projection through shared
// pointers captured by value.
void registerFormulaCases() {
    for (const projcases::FormulaCase& c : projcases::cases()) {
        if (c.type == kProjTypeGeographic) continue;
        // Latitudes are held within 89 degrees of the equator to stay off the poles: a case for
        // -90 to 90 draws from -89 to 89.
        auto geographic = std::make_shared<std::vector<VCoordinate>>(
            randomPoints(c.lonMin, c.lonMax, std::max(c.latMin, -89.0), std::min(c.latMax, 89.0)));
        auto projection = std::shared_ptr<VProjection>(projtest::makeProjection(c.type, c.params, c.a, c.b));
        auto grid = std::make_shared<std::vector<VCoordinate>>(*geographic);
        for (auto& p : *grid) projection->Forward(&p, nullptr, nullptr);
        const std::string def = exactForm(c);
        const std::string name = c.name;
        benchmark::RegisterBenchmark(("FormulaForward/" + name + "/Engine").c_str(),
                                     [projection, geographic](benchmark::State& state) {
                                         runEngine(state, *geographic, [&](VCoordinate* p) {
                                             projection->Forward(p, nullptr, nullptr);
                                         });
                                     });
        benchmark::RegisterBenchmark(("FormulaForward/" + name + "/Proj").c_str(),
                                     [def, geographic](benchmark::State& state) {
                                         runProj(state, def, PJ_FWD, *geographic);
                                     });
        benchmark::RegisterBenchmark(("FormulaInverse/" + name + "/Engine").c_str(),
                                     [projection, grid](benchmark::State& state) {
                                         runEngine(state, *grid, [&](VCoordinate* p) { projection->Inverse(p); });
                                     });
        auto projGrid = std::make_shared<std::vector<VCoordinate>>(toProjAxes(c, *grid));
        benchmark::RegisterBenchmark(("FormulaInverse/" + name + "/Proj").c_str(),
                                     [def, projGrid](benchmark::State& state) {
                                         runProj(state, def, PJ_INV, *projGrid);
                                     });
    }
}

// The comma expression exists for its side effect: initialising this constant runs the
// registration before main. Whatever registerFormulaCases uses must therefore be usable during
// static initialisation.
const bool kFormulaCasesRegistered = (registerFormulaCases(), true);

}  // namespace

// Placed after kFormulaCasesRegistered, so these six register after the formula cases, with each
// engine benchmark directly before its PROJ partner.
BENCHMARK(BM_UtmForward_Engine);
BENCHMARK(BM_UtmForward_Proj);
BENCHMARK(BM_UtmInverse_Engine);
BENCHMARK(BM_UtmInverse_Proj);
BENCHMARK(BM_DatumShift_Engine);
BENCHMARK(BM_DatumShift_Proj);
