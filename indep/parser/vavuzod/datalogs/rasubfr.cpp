/*
 * Works out which satellite a page describes and unpacks its scaled bit fields into radians and
 * seconds. Bytes are joined, given their sign where the field has one, and scaled by a power of
 * two. iAlmanacPagePrn has to be asked first, because vDecodeAlmanacPage decodes whatever bytes it
 * is given.
 */
#include "indep/parser/vavuzod/datalogs/rasubfr.h"

#include <cmath>

#include "indep/parser/parlogab/almcheck.h"

namespace {

// Data bytes are numbered from 1 as in IS-GPS-200.
uint32_t uBytes(const uint8_t* data, int first, int count) {
    uint32_t v = 0;
    for (int k = 0; k < count; ++k)
        v = (v << 8) | data[first - 1 + k];
    return v;
}

int32_t iSigned(uint32_t value, int bits) {
    // With 16 bits, 0xFFFF ^ 0x8000 is 0x7FFF, and taking 0x8000 away gives -1.
    const uint32_t sign = 1u << (bits - 1);
    return static_cast<int32_t>((value ^ sign) - sign);
}

}  // namespace

int iAlmanacPagePrn(int subframe, int page, const uint8_t* data) {
    if (subframe == 5 && page >= 1 && page <= 24)
        return page;
    // Pages 2 to 5 give PRN 25 to 28, and pages 7 to 10 give 29 to 32.
    if (subframe == 4 && (data[6] & 0x3F) != 0x3F) {
        if (page >= 2 && page <= 5)
            return 23 + page;
        if (page >= 7 && page <= 10)
            return 22 + page;
    }
    return 0;
}

VAlmanacPage vDecodeAlmanacPage(const uint8_t* data) {
    VAlmanacPage p;
    p.e = uBytes(data, 8, 2) * std::ldexp(1.0, -21);
    p.inclination = (iSigned(uBytes(data, 11, 2), 16) * std::ldexp(1.0, -19) + 0.3) * kPi;
    p.OmegaDot = iSigned(uBytes(data, 13, 2), 16) * std::ldexp(1.0, -38) * kPi;
    p.sqrtA = uBytes(data, 16, 3) * std::ldexp(1.0, -11);
    p.Omega0 = iSigned(uBytes(data, 19, 3), 24) * std::ldexp(1.0, -23) * kPi;
    p.omega = iSigned(uBytes(data, 22, 3), 24) * std::ldexp(1.0, -23) * kPi;
    p.M0 = iSigned(uBytes(data, 25, 3), 24) * std::ldexp(1.0, -23) * kPi;
    const uint32_t word10 = uBytes(data, 28, 3);
    // af0 is split around af1: its upper 8 bits lead the word and its lower 3 are bits 4 to 2,
    // while af1 fills bits 15 to 5.
    p.af0 = iSigned(((word10 >> 16) << 3) | ((word10 >> 2) & 7), 11) * std::ldexp(1.0, -20);
    p.af1 = iSigned((word10 >> 5) & 0x7FF, 11) * std::ldexp(1.0, -38);
    return p;
}
