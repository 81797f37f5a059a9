// The range with rotation correction runs for every satellite at every epoch
// of a computation; the site conversion once per DOP.

#include <benchmark/benchmark.h>

#include "indep/math/geostruc.h"

namespace {

void BM_GeomDist(benchmark::State& state) {
    const XYZPOINT satellite{15600000, 7540000, 20140000};
    const XYZPOINT receiver{4202777, 171368, 4778660};
    GEOMDIST out;
    for (auto _ : state) {
        vGeomDist(satellite, receiver, &out);
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_GeomDist);

void BM_XYZToPLH(benchmark::State& state) {
    const XYZPOINT site{4202777, 171368, 4778660};
    PLHPOINT out;
    for (auto _ : state) {
        vXYZToPLH(site, &out, kWGS84A, kWGS84B);
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_XYZToPLH);

}  // namespace
