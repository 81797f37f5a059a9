// UTM <-> geographic and a datum shift: this engine beside PROJ's proj_trans
// on the same points in the same run. Read items_per_second.

#include <proj.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "indep/project/datmconv.h"
#include "indep/project/projexec.h"

namespace {

constexpr double kDeg = M_PI / 180.0;
constexpr double kA = 6378137.0, kB = 6356752.314245179;

std::vector<VCoordinate> geographicPoints() {
    std::vector<VCoordinate> points;
    for (int i = 0; i < 64; ++i)
        for (int j = 0; j < 64; ++j) points.emplace_back((6.0 + 6.0 * i / 63) * kDeg, (1.0 + 70.0 * j / 63) * kDeg, 100.0);
    return points;
}

VDatum* datumOn(double a, double b, const VDatum& parameters) {
    auto* d = new VDatum(parameters);
    auto* e = new VEllipsoid;
    e->a = a;
    e->b = b;
    d->AttachEllipsoid(e, true);
    return d;
}

std::unique_ptr<VProjection> utm32() {
    VProjectionDef def;
    def.type = 53;
    def.params[6] = 32;
    def.params[7] = 0.9996;
    VDatum plain;
    plain.scale = 1.0;
    return std::unique_ptr<VProjection>(def.CreateProjection(datumOn(kA, kB, plain), true));
}

struct Proj {
    explicit Proj(const std::string& def) : ctx(proj_context_create()), pj(proj_create(ctx, def.c_str())) {}
    ~Proj() {
        proj_destroy(pj);
        proj_context_destroy(ctx);
    }
    PJ_CONTEXT* ctx;
    PJ* pj;
};

void BM_UtmForward_Engine(benchmark::State& state) {
    auto projection = utm32();
    const auto points = geographicPoints();
    for (auto _ : state)
        for (const auto& p : points) {
            VCoordinate c = p;
            projection->Forward(&c, nullptr, nullptr);
            benchmark::DoNotOptimize(c);
        }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(points.size()));
}

void utmForwardProj(benchmark::State& state, const char* def) {
    Proj proj(def);
    const auto points = geographicPoints();
    for (auto _ : state)
        for (const auto& p : points) benchmark::DoNotOptimize(proj_trans(proj.pj, PJ_FWD, proj_coord(p.x, p.y, 0, 0)));
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(points.size()));
}

void BM_UtmForward_ProjSeries(benchmark::State& state) { utmForwardProj(state, "+proj=utm +zone=32 +approx +ellps=WGS84"); }
void BM_UtmForward_ProjExact(benchmark::State& state) { utmForwardProj(state, "+proj=utm +zone=32 +ellps=WGS84"); }

std::vector<VCoordinate> gridPoints(VProjection& projection) {
    auto points = geographicPoints();
    for (auto& p : points) projection.Forward(&p, nullptr, nullptr);
    return points;
}

void BM_UtmInverse_Engine(benchmark::State& state) {
    auto projection = utm32();
    const auto points = gridPoints(*projection);
    for (auto _ : state)
        for (const auto& p : points) {
            VCoordinate c = p;
            projection->Inverse(&c);
            benchmark::DoNotOptimize(c);
        }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(points.size()));
}

void BM_UtmInverse_ProjSeries(benchmark::State& state) {
    Proj proj("+proj=utm +zone=32 +approx +ellps=WGS84");
    auto projection = utm32();
    const auto points = gridPoints(*projection);
    for (auto _ : state)
        for (const auto& p : points) benchmark::DoNotOptimize(proj_trans(proj.pj, PJ_INV, proj_coord(p.x, p.y, 0, 0)));
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(points.size()));
}

// S-JTSK (Bessel, seven parameters) to WGS84.
const VDatum& sjtsk() {
    for (const VDatum& d : builtInDatums())
        if (d.id == 10005) return d;
    std::abort();
}

void BM_DatumShift_Engine(benchmark::State& state) {
    const double bessel = 6377397.155;
    std::unique_ptr<VDatum> source(datumOn(bessel, bessel * (1 - 1 / 299.1528128), sjtsk()));
    VDatum plain;
    plain.scale = 1.0;
    std::unique_ptr<VDatum> destination(datumOn(kA, kB, plain));
    VDatumConverterCarto converter(source.get(), destination.get(), false, false);
    const auto points = geographicPoints();
    for (auto _ : state)
        for (const auto& p : points) {
            VCoordinate c = p;
            converter.Convert(&c);
            benchmark::DoNotOptimize(c);
        }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(points.size()));
}

void BM_DatumShift_Proj(benchmark::State& state) {
    const VDatum& d = sjtsk();
    const double s = 206264.80624709636;
    char def[600];
    std::snprintf(def, sizeof def,
                  "+proj=pipeline +step +proj=cart +ellps=bessel +step +proj=helmert +x=%.17g +y=%.17g +z=%.17g "
                  "+rx=%.17g +ry=%.17g +rz=%.17g +s=%.17g +convention=coordinate_frame +exact "
                  "+step +inv +proj=cart +ellps=WGS84",
                  d.dx, d.dy, d.dz, d.rx * s, d.ry * s, d.rz * s, (d.scale - 1) * 1e6);
    Proj proj(def);
    const auto points = geographicPoints();
    for (auto _ : state)
        for (const auto& p : points)
            benchmark::DoNotOptimize(proj_trans(proj.pj, PJ_FWD, proj_coord(p.x, p.y, p.z, 0)));
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(points.size()));
}

}  // namespace

BENCHMARK(BM_UtmForward_Engine);
BENCHMARK(BM_UtmForward_ProjSeries);
BENCHMARK(BM_UtmForward_ProjExact);
BENCHMARK(BM_UtmInverse_Engine);
BENCHMARK(BM_UtmInverse_ProjSeries);
BENCHMARK(BM_DatumShift_Engine);
BENCHMARK(BM_DatumShift_Proj);
