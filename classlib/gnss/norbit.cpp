/*
 * Computes satellite clocks, positions and velocities from broadcast ephemerides. A GPS orbit is
 * evaluated from Keplerian elements at each request, while a GLONASS orbit integrates its
 * equations of motion numerically and keeps the last state, so closely spaced requests need few
 * steps. An ephemeris must be assigned, and the reference and clock times set on the orbit, before
 * anything is computed. The fourth element of pos and vel carries clock bias and drift.
 */
#include "classlib/gnss/norbit.h"

#include <cmath>
#include <limits>
#include <numbers>

#include "classlib/base/geoconst.h"

namespace kestrova {

void NOrbit::ComputeClock(const NGPSTime&, double&, double&) {}
void NOrbit::ComputePosVel(const NGPSTime&, double*, double*) {}
void NOrbit::GetFrequencies(double*, double*) {}

void NGPSOrbit::AssignEphemeris(const NGPSEphemeris& eph)
{
    eph_ = eph;
    // Constant part of the relativistic clock term, multiplied by sin(E) later; a negative A would
    // make the root NaN.
    relativistic_ = eph.A < 0 ? 0.0 : kF * eph.e * std::sqrt(eph.A);
}

void NGPSOrbit::SolveKepler(double M, double e, double* E, double* nu)
{
    constexpr double kTwoPi = 2 * std::numbers::pi;
    // The double fmod folds negative angles too: M = -1 becomes about 5.283.
    const double m = std::fmod(std::fmod(M, kTwoPi) + kTwoPi, kTwoPi);
    double ecc = m;
    // Fixed-point iteration of E = m + e sin E: the error shrinks by roughly e per pass, so e =
    // 0.01 settles in about five. The cap also ends the loop when a NaN never meets the tolerance.
    for (int i = 0; i < 10; ++i) {
        double delta = e * std::sin(ecc) + m - ecc;
        ecc += delta;
        if (std::fabs(delta) <= 1e-10)
            break;
    }
    if (E)
        *E = ecc;
    if (nu)
        *nu = std::atan2(std::sqrt(1 - e * e) * std::sin(ecc), std::cos(ecc) - e);
}

double NGPSOrbit::ClockPolynomial(double dt, double E, double* drift) const
{
    // The drift leaves out the change of the relativistic term.
    if (drift)
        *drift = a1 + 2 * a2 * dt;
    return a0 + a1 * dt + a2 * dt * dt + relativistic_ * std::sin(E);
}

void NGPSOrbit::ComputeClock(const NGPSTime& t, double& bias, double& drift)
{
    // The relativistic term belongs to the satellite's position on its orbit
    // at t, so the eccentric anomaly is taken from the orbit's reference time.
    double E;
    SolveKepler(eph_.M0 + eph_.n * (t - referenceTime), eph_.e, &E, nullptr);
    bias = ClockPolynomial(t - clockTime, E, &drift);
}

void NGPSOrbit::ComputePosVel(const NGPSTime& t, double pos[4], double vel[4])
{
    const NGPSEphemeris& k = eph_;
    const double tk = t - referenceTime;
    double E, nu;
    SolveKepler(k.M0 + k.n * tk, k.e, &E, &nu);

    const double phi = nu + k.omega;
    const double s2 = std::sin(2 * phi), c2 = std::cos(2 * phi);
    const double u = phi + k.Cuc * c2 + k.Cus * s2;
    const double oneMinusECosE = 1 - k.e * std::cos(E);
    const double r = k.A * oneMinusECosE + k.Crc * c2 + k.Crs * s2;
    const double i = k.i0 + k.IDOT * tk + k.Cic * c2 + k.Cis * s2;
    const double xp = r * std::cos(u), yp = r * std::sin(u);
    // Omega0 refers to the start of the week, hence the Earth rotation over the reference time's
    // seconds of week; the rotation since then sits in the rate term. The position thus comes out
    // Earth-fixed.
    const double Omega =
        k.Omega0 + (k.OmegaDot - kOmegaEarth) * tk - kOmegaEarth * referenceTime.Seconds();
    const double cO = std::cos(Omega), sO = std::sin(Omega);
    const double ci = std::cos(i), si = std::sin(i);

    pos[0] = xp * cO - yp * ci * sO;
    pos[1] = xp * sO + yp * ci * cO;
    pos[2] = yp * si;

    // The rates are the time derivatives of the expressions above; a change to one of those needs
    // its counterpart here.
    const double nuDot = std::sqrt(1 - k.e * k.e) * k.n / (oneMinusECosE * oneMinusECosE);
    const double uDot = nuDot + 2 * nuDot * (k.Cus * c2 - k.Cuc * s2);
    const double rDot = 2 * nuDot * (k.Crs * c2 - k.Crc * s2) +
                        k.A * k.e * std::sin(E) * k.n / oneMinusECosE;
    const double iDot = 2 * nuDot * (k.Cis * c2 - k.Cic * s2) + k.IDOT;
    const double OmegaDotE = k.OmegaDot - kOmegaEarth;
    const double xpDot = rDot * std::cos(u) - r * std::sin(u) * uDot;
    const double ypDot = rDot * std::sin(u) + r * std::cos(u) * uDot;
    const double p = xpDot - yp * ci * OmegaDotE;
    const double q = -xp * OmegaDotE - ypDot * ci + yp * si * iDot;
    vel[0] = cO * p + sO * q;
    vel[1] = sO * p - cO * q;
    vel[2] = ypDot * si + yp * ci * iDot;

    double drift;
    pos[3] = ClockPolynomial(t - clockTime, E, &drift);
    vel[3] = drift;
}

void NGPSOrbit::GetFrequencies(double* l1, double* l2)
{
    if (l1)
        *l1 = 1575.42e6;
    if (l2)
        *l2 = 1227.60e6;
}

void NGLOOrbit::AssignEphemeris(const NGLOEphemeris& eph)
{
    eph_ = eph;
    // Drops any integrated state; referenceTime is read as it stands at this call.
    RestartFromEphemeris();
}

void NGLOOrbit::RestartFromEphemeris()
{
    stateTime_ = ::NGPSTime::IsValid(referenceTime.Week(), referenceTime.Seconds())
                     ? referenceTime
                     : NGPSTime();
    state_[0] = eph_.x;
    state_[1] = eph_.y;
    state_[2] = eph_.z;
    state_[3] = eph_.vx;
    state_[4] = eph_.vy;
    state_[5] = eph_.vz;
}

void NGLOOrbit::ComputeClock(const NGPSTime& t, double& bias, double& drift)
{
    const double dt = t - clockTime;
    bias = a0 + a1 * dt;
    drift = a1;
}

void NGLOOrbit::ComputePosVel(const NGPSTime& t, double pos[4], double vel[4])
{
    // Done first, so the clock is filled even when the position comes back as NaN.
    ComputeClock(t, pos[3], vel[3]);
    // Integrates from whichever is nearer: with the reference at 0 s and the state at 600 s, t =
    // 200 s restarts while t = 500 s steps back 100 s.
    if (std::fabs(t - stateTime_) > std::fabs(t - referenceTime)) {
        stateTime_ = referenceTime;
        RestartFromEphemeris();
    }
    steps_ = 0;
    const double dt = t - stateTime_;
    if (std::fabs(dt) > kMaxSpan) {
        // Far outside any ephemeris' use: no position rather than hours of steps.
        for (int k = 0; k < 3; ++k)
            pos[k] = vel[k] = std::numeric_limits<double>::quiet_NaN();
        return;
    }
    if (dt != 0.0) {
        const double h = dt >= 0 ? kStep : -kStep;
        // h has the sign of dt, so n is never negative; if kStep were 60, dt = -150 would give two
        // steps of -60 and a rest of -30.
        const long n = static_cast<long>(std::trunc(dt / h));
        for (long k = 0; k < n; ++k) {
            IntegrateStep(h);
            stateTime_ += h;
        }
        const double rest = t - stateTime_;
        if (std::fabs(rest) > 1e-9)
            IntegrateStep(rest);
        // Set exactly to t, so rounding from the added steps does not accumulate across calls.
        stateTime_ = t;
    }
    for (int k = 0; k < 3; ++k) {
        pos[k] = state_[k];
        vel[k] = state_[3 + k];
    }
}

void NGLOOrbit::IntegrateStep(double h)
{
    double k1[6], k2[6], k3[6], k4[6], y[6];
    // Fourth-order Runge-Kutta: all four slopes start from the same state_, which therefore
    // changes only in the last loop.
    StateDerivative(state_, k1);
    for (int i = 0; i < 6; ++i)
        y[i] = state_[i] + h / 2 * k1[i];
    StateDerivative(y, k2);
    for (int i = 0; i < 6; ++i)
        y[i] = state_[i] + h / 2 * k2[i];
    StateDerivative(y, k3);
    for (int i = 0; i < 6; ++i)
        y[i] = state_[i] + h * k3[i];
    StateDerivative(y, k4);
    for (int i = 0; i < 6; ++i)
        state_[i] += h / 6 * (k1[i] + 2 * k2[i] + 2 * k3[i] + k4[i]);
    ++steps_;
}

void NGLOOrbit::StateDerivative(const double y[6], double dy[6]) const
{
    const double x = y[0], yy = y[1], z = y[2];
    const double rho2 = x * x + yy * yy + z * z;
    const double rho = std::sqrt(rho2);
    const double g = -2.6332775766458304e25 / (rho2 * rho2 * rho);
    const double m = -geoconst::kGlonassGM / (rho2 * rho);
    const double h5 = 1 - 5 * z * z / rho2;
    // Centrifugal and Coriolis factors of the rotating frame: w2 is the square of half of w, so
    // the two constants must change together. The z axis is the rotation axis and gets neither.
    const double w2 = 5.3174941173225e-9;
    const double w = 0.0001458423;
    dy[0] = y[3];
    dy[1] = y[4];
    dy[2] = y[5];
    dy[3] = (g * h5 + m + w2) * x + w * y[4] + eph_.ax;
    dy[4] = (g * h5 + m + w2) * yy - w * y[3] + eph_.ay;
    dy[5] = (m + g * (h5 + 2)) * z + eph_.az;
}

void NGLOOrbit::GetFrequencies(double* l1, double* l2)
{
    const int k = eph_.channel;
    // Channel -7 gives 1598.0625 MHz here and 1242.9375 MHz for l2.
    if (l1)
        *l1 = 1602.0e6 + k * 0.5625e6;
    if (l2)
        *l2 = 1246.0e6 + k * 0.4375e6;
}

}  // namespace kestrova
