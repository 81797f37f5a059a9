/*
 * Computes where a GLONASS satellite is at a given time from its almanac record. Load stores the
 * record and the time, then ComputePosition derives the orbit, applies the perturbations, solves
 * for the place in the orbit and leaves the result in x, y and z. The steps pass values through
 * members, so their order matters: the helpers read a_, i_ and n_ as they stand at the moment of
 * the call. ComputePosition sets these afresh from the record, so an object can be loaded again
 * and reused.
 */
#include "win/apps/trelvun/epoch/glopos.h"

#include <cmath>
#include <iostream>

#include "classlib/base/geoconst.h"

// This is the program's own form of the interface document's algorithm and
// differs from it on purpose in a few places (the period rate and the whole
// revolutions are not used, the perturbation terms are as below, the node
// takes a fixed -240 s earth-rotation term); the tests measure the difference.

namespace {

constexpr double kGM = geoconst::kGlonassGM;
constexpr double kEarthRotation = geoconst::kGlonassEarthRotationRate;
constexpr double kC20 = -0.00108263;
constexpr double kAe = 6378136.0;
constexpr double kTwoPi = 6.283185307179586;
// In seconds, 12 hours; the inclination below is in radians, 63 degrees. The record's deltaT and
// deltaI are added to them.
constexpr double kNominalPeriod = 43200.0;
constexpr double kNominalInclination = 1.0995574287564276;
constexpr int kMaxSemiMajorAxisRefinements = 21;
constexpr int kMaxKeplerEvaluations = 51;

void reportSlowSemiMajorAxisOnce() {
    static bool reported = false;
    if (reported) return;
    reported = true;
    std::clog << "too many iterations for calculating SemiMajor axis" << std::endl;
}

}  // namespace

void CGLO_Alm_Pos::Load(const VOrbitRecord& record, const GPSTEMPS& time) {
    record_ = record;
    time_ = time;
}

void CGLO_Alm_Pos::ComputeSemiMajorAxis() {
    const double eps = record_.epsilon, w = record_.omega;
    const double oneMinusE2 = 1.0 - eps * eps;
    const double q = 1.0 + eps * std::cos(w);
    const double sin2i = std::sin(i_) * std::sin(i_);
    // Kepler's third law gives the first guess, about 26610 km for a period of 43200 s. i_ and
    // tDr_ must be set before this method runs.
    a_ = std::cbrt(kGM * std::pow(tDr_ / kTwoPi, 2));
    double previous = 0.0;
    // Starting previous at 0 forces a first refinement; the loop ends once a_ moves by less than a
    // metre. At the limit of 21 it keeps the last value and logs once per run.
    for (int refinements = 0; std::fabs(a_ - previous) >= 1.0; ++refinements) {
        if (refinements == kMaxSemiMajorAxisRefinements) {
            reportSlowSemiMajorAxisOnce();
            break;
        }
        previous = a_;
        const double p = a_ * oneMinusE2;
        // kC20 is negative, so the corrected period is slightly longer here: for a circular orbit
        // with 43200 s at 63 degrees tOsc is about 43204 s, and a_ grows by roughly 1.7 km.
        const double k = 1.5 * kC20 * std::pow(kAe / p, 2);
        const double tOsc =
            tDr_ / (1.0 + k * ((2.0 - 2.5 * sin2i) * std::pow(oneMinusE2, 1.5) / (q * q) + q * q * q / oneMinusE2));
        a_ = std::cbrt(kGM * std::pow(tOsc / kTwoPi, 2));
    }
}

double CGLO_Alm_Pos::MeanArgumentOfLatitude(double t) const {
    const double eps = record_.epsilon, w = record_.omega;
    // At the ascending node the true anomaly is -w; E0 and M0 are its eccentric and mean
    // counterparts, so t counts from the node passage. With eps 0 and w between -pi and pi, M0
    // cancels w and the result is just n_ * t, a quarter turn after 10800 s of a 43200 s period.
    const double E0 = 2.0 * std::atan(std::sqrt((1.0 - eps) / (1.0 + eps)) * std::tan(-w / 2.0));
    const double M0 = E0 - eps * std::sin(E0);
    return M0 + w + n_ * t;
}

// Oblateness corrections to the orbit elements: the terms in nt grow with time, the sines and
// cosines repeat. They are absolute values, of use only as a difference between two times.
CGLO_Alm_Pos::Perturbations CGLO_Alm_Pos::PerturbationsAt(double t) const {
    const double eps = record_.epsilon, w = record_.omega;
    const double h = eps * std::sin(w), l = eps * std::cos(w);
    const double L = MeanArgumentOfLatitude(t);
    const double B = 1.5 * kC20 * std::pow(kAe / a_, 2);
    const double s = std::sin(i_), c = std::cos(i_);
    const double s2 = s * s, c2 = c * c;
    const double nt = n_ * t;
    const double sL = std::sin(L), cL = std::cos(L), s2L = std::sin(2 * L), c2L = std::cos(2 * L);
    const double s3L = std::sin(3 * L), c3L = std::cos(3 * L), s4L = std::sin(4 * L), c4L = std::cos(4 * L);
    const double k = 1.0 - 1.5 * s2;
    Perturbations d{};
    d.a = a_ * (B * s * (std::cos(2 * record_.lambda) + 0.5 * h * sL - 0.5 * l * cL + 3.5 * l * c3L + 3.5 * h * s3L) +
                2 * B * k * l * cL);
    d.h = B * k * (l * nt + s3L + 1.5 * l * s2L - 1.5 * h * c2L) -
          0.25 * B * s2 * (sL - 7.0 / 3.0 * s3L + 5 * l * s2L - 8.5 * l * s4L + 8.5 * h * c4L + h * c2L) +
          B * c2 * (l * nt - 0.5 * l * s2L);
    d.l = B * k * (-h * nt + cL + 1.5 * l * c2L + 1.5 * h * s2L) -
          0.25 * B * s2 * (-cL - 7.0 / 3.0 * c3L - 5 * h * s2L - 8.5 * l * c4L - 8.5 * h * s4L + l * c2L) +
          B * c2 * (-h * nt + 0.5 * h * s2L);
    d.lambda = B * c * (nt + 3.5 * l * sL - 3.5 * h * cL - 0.5 * s2L - 7.0 / 6.0 * s3L + 7.0 / 6.0 * h * c3L);
    d.i = 0.5 * B * s * c * (-l * cL + h * sL + c2L + 7.0 / 3.0 * l * c3L + 7.0 / 3.0 * h * s3L);
    d.L = 2 * B * (1.0 - 1.5 * s) * (nt + 1.75 * l * sL - 1.75 * h * cL) +
          3 * B * s * (-7.0 / 24.0 * h * cL - 7.0 / 24.0 * l * sL - 49.0 / 72.0 * h * c3L + 49.0 / 72.0 * l * s3L + 0.25 * s2L) +
          B * c * (nt + 3.5 * l * sL - 2.5 * h * cL - 0.5 * s2L - 7.0 / 6.0 * l * s3L + 7.0 / 6.0 * h * c3L);
    return d;
}

void CGLO_Alm_Pos::ComputePosition() {
    nominalPeriod_ = kNominalPeriod;
    nominalInclination_ = kNominalInclination;
    const double eps = record_.epsilon, w = record_.omega;

    i_ = nominalInclination_ + record_.deltaI;
    tDr_ = nominalPeriod_ + record_.deltaT;
    ComputeSemiMajorAxis();

    // Seconds from the almanac's reference to time_, across week ends too: week 2400 at 100 s
    // against week 2399 at 604700 s gives 604800 + 100 - 604700 = 200.
    dt_ = static_cast<double>(iWeekOf(time_) - record_.glonassReferenceWeek) * 604800.0 +
          static_cast<double>(lTimeOfWeekOf(time_)) / 100.0 - record_.glonassReferenceTimeOfWeek;
    n_ = kTwoPi / tDr_;
    const double nodeRate =
        -1.5 * kC20 * n_ * std::pow(kAe / a_, 2) * std::cos(i_) * std::pow(1.0 - eps * eps, -2.0);
    lambdaK_ = record_.lambda + (nodeRate - kEarthRotation) * dt_ - 240.0 * kEarthRotation;

    // Both calls must come before a_ and i_ are corrected below, so that they work from the same
    // orbit. Their difference makes the correction zero at the reference time itself.
    const Perturbations atT = PerturbationsAt(dt_);
    const Perturbations atZero = PerturbationsAt(0.0);
    delta_ = {atT.a - atZero.a, atT.h - atZero.h, atT.l - atZero.l,
              atT.lambda - atZero.lambda, atT.i - atZero.i, atT.L - atZero.L};

    a_ += delta_.a;
    h_ = eps * std::sin(w) + delta_.h;
    l_ = eps * std::cos(w) + delta_.l;
    ePrime_ = std::sqrt(h_ * h_ + l_ * l_);
    // For a practically circular orbit the direction of perigee has no meaning, so it is put at
    // the node.
    omegaPrime_ = ePrime_ < 1e-15 ? 0.0 : std::atan2(h_, l_);
    lambdaK_ += delta_.lambda;
    i_ += delta_.i;
    L_ = MeanArgumentOfLatitude(dt_) + delta_.L;
    M_ = L_ - omegaPrime_;

    // Solves Kepler's equation by repeated substitution, each pass shrinking the error by about
    // ePrime_: at 0.001 the third pass settles within 1e-8. Reaching the limit is not reported;
    // the last value is used.
    E_ = M_;
    double previous = 0.0;
    for (int evaluations = 0; evaluations < kMaxKeplerEvaluations; ++evaluations) {
        const double next = M_ + ePrime_ * std::sin(E_);
        const bool settled = std::fabs(next - previous) < 1e-8;
        previous = next;
        E_ = next;
        if (settled) break;
    }

    // Needs ePrime_ below 1. The arctangent may leave nu short by whole turns, which does no harm
    // because just the sine and cosine of u are used.
    const double nu = 2.0 * std::atan(std::sqrt((1.0 + ePrime_) / (1.0 - ePrime_)) * std::tan(E_ / 2.0));
    const double u = nu + omegaPrime_;
    const double r = a_ * (1.0 - ePrime_ * std::cos(E_));
    const double X = r * (std::cos(u) * std::cos(lambdaK_) - std::sin(u) * std::sin(lambdaK_) * std::cos(i_));
    const double Y = r * (std::cos(u) * std::sin(lambdaK_) + std::sin(u) * std::cos(lambdaK_) * std::cos(i_));
    const double Z = r * std::sin(u) * std::sin(i_);

    // A small turn about Z and a shift of 2.5 m along Y. Both lines read the unturned X and Y; an
    // X of 25000 km moves y by 47.5 m.
    x = X - 1.9e-6 * Y;
    y = 1.9e-6 * X + Y + 2.5;
    z = Z;
}
