#pragma once
// Position of one GLONASS satellite from its almanac: the almanac algorithm
// of the GLONASS interface document in this program's own form (see the
// notes in glopos.cpp), then PZ-90 to WGS 84.

#include "win/apps/trelvun/epoch/epochtime.h"
#include "win/apps/trelvun/epoch/orbitrec.h"

class CGLO_Alm_Pos {
public:
    CGLO_Alm_Pos() = default;
    void Load(const VOrbitRecord& record, const GPSTEMPS& time);
    void ComputePosition();

    double x = 0, y = 0, z = 0;  // WGS 84 ECEF, metres

private:
    struct Perturbations {
        double a, h, l, lambda, i, L;
    };
    void ComputeSemiMajorAxis();
    double MeanArgumentOfLatitude(double t) const;
    Perturbations PerturbationsAt(double t) const;

    VOrbitRecord record_{};
    GPSTEMPS time_{};
    double nominalPeriod_ = 0, nominalInclination_ = 0;
    double a_ = 0, tDr_ = 0, i_ = 0, n_ = 0, h_ = 0, l_ = 0, L_ = 0, M_ = 0, E_ = 0, lambdaK_ = 0;
    Perturbations delta_{};
    double ePrime_ = 0, omegaPrime_ = 0, dt_ = 0;
};
