#pragma once
// The projects the epoch benchmarks compute and paint: every one of the 61
// slots holds a satellite, a site near Lausanne, 1-minute steps.

#include <cmath>
#include <stdexcept>

#include "indep/almanac/factory/fctalm.h"
#include "win/apps/trelvun/epoch/docepoch.h"
#include "win/apps/trelvun/epoch/doubles/epochdoubles.h"

namespace benchepoch {

using namespace epochdoubles;

// The project's sample almanac (24 GPS and 24 GLONASS slots), with slots
// 25-37 filled from slots 1-13 half an orbit further on, so that every slot
// of the model holds a satellite.
inline const VAlmanac& fullAlmanac() {
    static const VAlmanac almanac = [] {
        VAlmanacFactory factory(ORBELLE_TESTDATA_DIR "/sample/sample-gps-glonass.gps", kAlmanacCodeCorvaleQ, 2400);
        std::unique_ptr<VAlmanac> a = factory.CreateAlmanac();
        if (!a) throw std::runtime_error("sample almanac not readable");
        for (unsigned short slot = 1; slot <= 13; ++slot) {
            VAlmanacStruct r = *a->GetStruct(slot);
            r.PRN = static_cast<uint16_t>(slot + 24);
            r.M0 = static_cast<float>(std::remainder(r.M0 + M_PI, 2 * M_PI));
            a->SetRecord(r);
        }
        for (unsigned short slot = 1; slot <= 61; ++slot)
            if (!a->IsValid(slot)) throw std::runtime_error("sample almanac lacks a slot");
        return *a;
    }();
    return almanac;
}

inline VMemoryProject project(int days, int polygons) {
    VMemoryProject p;
    p.almanac = fullAlmanac();
    p.site = vSiteAt(46.5, 6.6, 400);
    if (polygons > 0) p.site->obstructions.Append(vHorizonBoxes(polygons));
    const GPSTEMPS begin(2400, 24 * 360000);
    GPSTEMPS end = begin;
    end += days * 24 * 360000;
    p.parameters = vAllSatellites(begin, end, 1, 10);
    return p;
}

}  // namespace benchepoch
