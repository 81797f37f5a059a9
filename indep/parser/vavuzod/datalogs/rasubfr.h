#pragma once
// Almanac pages of the GPS navigation message (subframes 4 and 5), as the raw
// almanac log carries them: 30 data bytes, ten 24-bit words without parity,
// most significant byte first.

#include <cstdint>

constexpr int kSubframeDataSize = 30;

// The PRN whose almanac a page carries, or 0 when the page carries none.
int iAlmanacPagePrn(int subframe, int page, const uint8_t* data);

struct VAlmanacPage {
    double e = 0;
    double inclination = 0;  // rad
    double OmegaDot = 0;     // rad/s
    double sqrtA = 0;
    double Omega0 = 0;       // rad
    double omega = 0;        // rad
    double M0 = 0;           // rad
    double af0 = 0;          // s
    double af1 = 0;          // s/s
};

VAlmanacPage vDecodeAlmanacPage(const uint8_t* data);
