/*
 * Turns one set of GLONASS almanac elements and a time offset into an earth-fixed position in
 * metres. The position function finds the revolution and the semi-major axis, moves node and
 * perigee forward at their secular rates, and then calls the perturbation function twice, at the
 * node and at the wanted time. The difference of the two results corrects the elements before
 * Kepler's equation is solved and the orbital plane is rotated into place.
 */
#pragma once
// The almanac algorithm of the public GLONASS interface control document
// (edition 5.1, appendix A.3.1.3), written for the tests as an independent
// reference: draconic-period correction by whole revolutions, semi-major axis
// by successive approximation to 1 cm, secular node and perigee motion by J2,
// first-order periodic perturbations, result in PZ-90 (no datum shift).

#include <array>
#include <cmath>

namespace reference {

struct GlonassAlmanac {
    double lambda = 0;     // longitude of the first ascending node, rad
    double deltaI = 0;     // correction to 63 degrees, rad
    double deltaT = 0;     // correction to the 43200 s draconic period, s
    double deltaTDot = 0;  // rate of the period, s/revolution
    double ecc = 0;
    double omega = 0;      // argument of perigee, rad
};

namespace icd {
inline constexpr double kGM = 398600.4418e9;
inline constexpr double kAe = 6378136.0;
inline constexpr double kJ2 = 1082625.75e-9;
inline constexpr double kOmegaEarth = 7.2921151467e-5;
inline constexpr double kTmean = 43200.0;
inline constexpr double kImean = 63.0 * M_PI / 180.0;

// Changes to the elements: a in metres, lambda, i and L in radians, and h and l as the
// eccentricity times the sine and cosine of the argument of perigee.
struct Deltas { double a, h, l, lambda, i, L; };

// Evaluates the periodic terms at one mean argument of latitude L. The values mean little alone,
// as the caller uses only differences between two arguments.
inline Deltas perturbations(double a, double i, double h, double l, double L) {
    // Scales all the corrections: for a = 25500 km it is about 1.0e-4, which makes the main term
    // of the semi-major axis about 2 km.
    const double B = 1.5 * kJ2 * (kAe / a) * (kAe / a);
    const double s2 = std::sin(i) * std::sin(i), c2 = std::cos(i) * std::cos(i);
    const double k = 1 - 1.5 * s2;
    const double sL = std::sin(L), cL = std::cos(L), s2L = std::sin(2 * L), c2L = std::cos(2 * L);
    const double s3L = std::sin(3 * L), c3L = std::cos(3 * L), s4L = std::sin(4 * L), c4L = std::cos(4 * L);
    Deltas d{};
    d.a = a * (2 * B * k * (l * cL + h * sL) +
               B * s2 * (0.5 * h * sL - 0.5 * l * cL + c2L + 3.5 * l * c3L + 3.5 * h * s3L));
    d.h = B * k * (sL + 1.5 * l * s2L - 1.5 * h * c2L) -
          0.25 * B * s2 * (sL - 7.0 / 3 * s3L + 5 * l * s2L - 8.5 * l * s4L + 8.5 * h * c4L + h * c2L) -
          0.5 * B * c2 * l * s2L;
    d.l = B * k * (cL + 1.5 * l * c2L + 1.5 * h * s2L) -
          0.25 * B * s2 * (-cL - 7.0 / 3 * c3L - 5 * h * s2L - 8.5 * l * c4L - 8.5 * h * s4L + l * c2L) +
          0.5 * B * c2 * h * s2L;
    d.lambda = -B * std::cos(i) * (3.5 * l * sL - 2.5 * h * cL - 0.5 * s2L - 7.0 / 6 * l * s3L + 7.0 / 6 * h * c3L);
    d.i = 0.5 * B * std::sin(i) * std::cos(i) * (-l * cL + h * sL + c2L + 7.0 / 3 * l * c3L + 7.0 / 3 * h * s3L);
    d.L = 2 * B * k * (1.75 * l * sL - 1.75 * h * cL) +
          3 * B * s2 * (-7.0 / 24 * h * cL - 7.0 / 24 * l * sL - 49.0 / 72 * h * c3L + 49.0 / 72 * l * s3L + 0.25 * s2L) +
          B * c2 * (3.5 * l * sL - 2.5 * h * cL - 0.5 * s2L - 7.0 / 6 * l * s3L + 7.0 / 6 * h * c3L);
    return d;
}
}  // namespace icd

// PZ-90 earth-fixed position `dt` seconds after the first ascending node.
inline std::array<double, 3> glonassAlmanacPosition(const GlonassAlmanac& g, double dt) {
    using namespace icd;
    // Whole revolutions since the node. With deltaT = -2656 the period is 40544 s, so dt = 86400
    // gives W = 2 and leaves 5312 s. Rounding down gives W = -1 just before the node, which keeps
    // the leftover time positive.
    const double W = std::floor(dt / (kTmean + g.deltaT));
    const double i = kImean + g.deltaI;
    // Length of revolution W itself: the elapsed time after W revolutions is W periods plus W * W
    // * deltaTDot, and the step from W to W + 1 adds (2W + 1) * deltaTDot.
    const double Tdr = kTmean + g.deltaT + (2 * W + 1) * g.deltaTDot;
    const double n = 2 * M_PI / Tdr;
    const double e = g.ecc, om = g.omega;
    const double oneMinusE2 = 1 - e * e;
    // Starting a at zero keeps the first pass from counting as converged.
    double Tosc = Tdr, a = 0;
    for (int k = 0; k < 100; ++k) {
        const double next = std::cbrt(std::pow(Tosc / (2 * M_PI), 2) * kGM);
        const double p = next * oneMinusE2;
        const double q = 1 + e * std::cos(om);
        // The almanac gives the node-to-node period, while Kepler's third law needs the osculating
        // one, so each pass refines the latter from the latest axis.
        Tosc = Tdr / (1 - 1.5 * kJ2 * std::pow(kAe / p, 2) *
                              ((2 - 2.5 * std::sin(i) * std::sin(i)) * std::pow(oneMinusE2, 1.5) / (q * q) +
                               q * q * q / oneMinusE2));
        const bool done = std::fabs(next - a) < 0.01;
        a = next;
        if (done) break;
    }
    const double p = a * oneMinusE2;
    const double nodeRate = -1.5 * kJ2 * n * std::pow(kAe / p, 2) * std::cos(i);
    // Near 63 degrees the last factor is only about 0.03, so the perigee hardly moves.
    const double perigeeRate = 0.75 * kJ2 * n * std::pow(kAe / p, 2) * (5 * std::cos(i) * std::cos(i) - 1);
    // Subtracting the earth's rotation here makes the node longitude earth-fixed, so the final
    // coordinates need no further turn.
    const double lambdaK = g.lambda + (nodeRate - kOmegaEarth) * dt;
    const double omegaK = om + perigeeRate * dt;
    // Eccentric anomaly at the node, where the true anomaly equals minus the argument of perigee.
    // For a circular orbit this makes L1 zero, up to whole turns.
    const double E0 = -2 * std::atan(std::sqrt((1 - e) / (1 + e)) * std::tan(omegaK / 2));
    const double L1 = omegaK + E0 - e * std::sin(E0);
    const double L2 = L1 + n * (dt - (kTmean + g.deltaT) * W - g.deltaTDot * W * W);
    const double h = e * std::sin(omegaK), l = e * std::cos(omegaK);
    const Deltas d1 = perturbations(a, i, h, l, L1);
    const Deltas d2 = perturbations(a, i, h, l, L2);
    // The elements already hold at the node, so the periodic terms there are subtracted; at dt = 0
    // both sets are equal and the corrections cancel.
    const double an = a + d2.a - d1.a;
    const double hn = h + d2.h - d1.h;
    const double ln = l + d2.l - d1.l;
    const double lambdaN = lambdaK + d2.lambda - d1.lambda;
    const double in = i + d2.i - d1.i;
    const double Ln = L2 + d2.L - d1.L;
    // Back from h and l to eccentricity and perigee; working in h and l keeps the corrections well
    // defined when the orbit is nearly circular.
    const double en = std::sqrt(hn * hn + ln * ln);
    const double wn = en > 0 ? std::atan2(hn, ln) : 0.0;
    const double M = Ln - wn;
    double E = M;
    for (int k = 0; k < 100; ++k) {
        // Fixed-point solution of Kepler's equation, which converges quickly because each pass
        // shrinks the error roughly by the factor en.
        const double next = M + en * std::sin(E);
        if (std::fabs(next - E) < 1e-12) { E = next; break; }
        E = next;
    }
    const double nu = 2 * std::atan(std::sqrt((1 + en) / (1 - en)) * std::tan(E / 2));
    const double u = nu + wn;
    const double r = an * (1 - en * en) / (1 + en * std::cos(nu));
    // u is the angle from the node within the orbital plane; the plane is tilted by the corrected
    // inclination and then turned to the node's longitude.
    return {r * (std::cos(lambdaN) * std::cos(u) - std::sin(lambdaN) * std::sin(u) * std::cos(in)),
            r * (std::sin(lambdaN) * std::cos(u) + std::cos(lambdaN) * std::sin(u) * std::cos(in)),
            r * std::sin(u) * std::sin(in)};
}

}  // namespace reference
