#pragma once
// The decoded GPS almanac fields that every family's almanac log carries, and
// the range check the families apply to them with their own bounds.

#include <cstdint>

struct VGpsAlmanacFields {
    int32_t PRN = 0;
    int32_t week = 0;
    int32_t svConfiguration = 0;
    int32_t prnHealth = 0;
    int32_t health = 0;           // the almanac health word
    double e = 0;
    double toa = 0;               // time of applicability, s of week
    double OmegaDot = 0;          // rad/s
    double Omega0 = 0;            // rad
    double omega = 0;             // rad
    double M0 = 0;                // rad
    double af0 = 0;               // s
    double af1 = 0;               // s/s
    double N = 0;                 // corrected mean motion, rad/s
    double A = 0;                 // semi-major axis, m
    double inclination = 0;       // full inclination, rad
};

constexpr double kPi = 3.141592653589793;
constexpr double kInclinationOffset = 0.9424777960769379;  // 0.3 pi
// Highest PRN a GPS-form record may carry: slots above it are GLONASS slots,
// where GPS elements would be computed by the GLONASS method and lost.
constexpr int kHighestGpsFormPrn = 37;

struct VAlmanacBounds {
    int healthMax = 63;           // negative: health not checked
    double af0Max = 0.000999995;  // 0: af0 not checked
    bool checkWeek = true;
    bool checkAngles = true;      // Omega0, omega, M0 within +-pi
};

// Inclusive bounds; tolerance widens a bound b outward by |b|*1e-7 + 1e-7.
bool boWithin(double value, double low, double high);
bool boWithinTolerance(double value, double low, double high);

bool boAlmanacInRange(const VGpsAlmanacFields& f, const VAlmanacBounds& bounds);

// Brings an angle into -pi..pi by whole turns.
double dWrapPi(double angle);

