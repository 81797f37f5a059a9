#include "classlib/log/obsnav/nlogoem4eph.h"

#include <cstring>

#include "classlib/base/hextext.h"
#include "classlib/base/bytefield.h"
#include "classlib/log/oem4hdr/noem4fields.h"

namespace {
constexpr int kCrcSize = 4;

// Binary body at least `size` bytes long, else a not-enough-fields report.
bool bodyHolds(nData& d, nDataMsg& msg, const unsigned char* raw, int body, int size)
{
    if (nMessageLength(raw) - body - kCrcSize >= size)
        return true;
    d.NotEnoughFields(msg);
    return false;
}
}  // namespace

int NLogRAWEPHEM::Decode(nDataMsg& msg, const unsigned char* raw)
{
    const int body = NOem4Hdr::Decode(msg, raw);
    if (body == 0)
        return static_cast<int>(sequenceNumber);
    unsigned char subframes[90] = {};
    int prnIn;
    nTime reference;
    bool referenceValid = true;
    if (raw[0] == 0xAA) {
        if (!bodyHolds(*this, msg, raw, body, 102))
            return static_cast<int>(sequenceNumber);
        const unsigned char* p = raw + body;
        prnIn = static_cast<int>(nLeU32(p));
        try {
            reference.SetGPSTime(static_cast<int>(nLeU32(p + 4)), nLeU32(p + 8));
        } catch (const nTimeSetExcept&) {
            referenceValid = false;
        }
        std::memcpy(subframes, p + 12, 90);
    } else {
        const auto f = NOem4Fields::ToChecksum(reinterpret_cast<const char*>(raw),
                                               static_cast<size_t>(body), ",;");
        if (!f.Has(5)) {
            NotEnoughFields(msg);
            return static_cast<int>(sequenceNumber);
        }
        prnIn = static_cast<int>(nLeadingLong(f[0]));
        try {
            reference.SetGPSTime(static_cast<int>(nLeadingLong(f[1])), nLeadingDouble(f[2]));
        } catch (const nTimeSetExcept&) {
            referenceValid = false;
        }
        for (int k = 0; k < 3; ++k)
            HexToBytes(f[3 + k], reinterpret_cast<char*>(subframes + 30 * k), 30);
    }
    // The log's full week settles the 10-bit week of the subframes.
    NEphemData::SetWeekReference(referenceValid ? reference : current);
    if (LoadSubframes(msg, prnIn, subframes) && !referenceValid)
        kepler.health = 1;
    return static_cast<int>(sequenceNumber);
}

int nLogGLOEPHEMERIS::Decode(nDataMsg& msg, const unsigned char* raw)
{
    const int body = NOem4Hdr::Decode(msg, raw);
    if (body == 0)
        return 1;
    NGloEphemeris& r = record;
    double* reals[12] = {&r.position[0],     &r.position[1],     &r.position[2], &r.velocity[0],
                         &r.velocity[1],     &r.velocity[2],     &r.acceleration[0],
                         &r.acceleration[1], &r.acceleration[2], &r.tau,
                         &r.double1,         &r.gamma};
    uint32_t* words[5] = {&r.word2, &r.word3, &r.word4, &r.word5, &r.word6};
    if (raw[0] == 0xAA) {
        if (!bodyHolds(*this, msg, raw, body, 144))
            return 1;
        const unsigned char* p = raw + body;
        r.slot = static_cast<int16_t>(static_cast<int16_t>(nLeU16(p)) - 37);
        r.frequencyChannel = nLeU16(p + 2);
        r.byte1 = p[4];
        r.byte2 = p[5];
        r.week = nLeU16(p + 6);
        r.timeOfWeekMs = nLeU32(p + 8);
        r.timeOffset = nLeU32(p + 12);
        r.halfWord1 = nLeU16(p + 16);
        r.byte3 = p[18];
        r.byte4 = p[19];
        r.word1 = nLeU32(p + 20);
        r.health = nLeU32(p + 24);
        for (int k = 0; k < 12; ++k)
            *reals[k] = nLeF64(p + 28 + 8 * k);
        for (int k = 0; k < 5; ++k)
            *words[k] = nLeU32(p + 124 + 4 * k);
        return 1;
    }
    // 29 fields in the order of the binary record; a short log keeps the
    // values it holds.
    const auto f = NOem4Fields::ToChecksum(reinterpret_cast<const char*>(raw),
                                           static_cast<size_t>(body), ",;");
    auto u = [&](int k, uint32_t max) {
        uint32_t v;
        if (!nLeadingUnsigned(f[k], max, v))
            InvalidField(msg, k + 1, "unsigned word", "value of %s", f[k]);
        return v;
    };
    for (int k = 0; k < 29; ++k) {
        if (!f.Has(k)) {
            NotEnoughFields(msg);
            return 1;
        }
        switch (k) {
        case 0: r.slot = static_cast<int16_t>(nLeadingLong(f[k]) - 37); break;
        case 1: r.frequencyChannel = static_cast<uint16_t>(u(k, UINT16_MAX)); break;
        case 2: r.byte1 = static_cast<uint8_t>(u(k, UINT8_MAX)); break;
        case 3: r.byte2 = static_cast<uint8_t>(u(k, UINT8_MAX)); break;
        case 4: r.week = static_cast<uint16_t>(u(k, UINT16_MAX)); break;
        case 5: r.timeOfWeekMs = u(k, UINT32_MAX); break;
        case 6: r.timeOffset = u(k, UINT32_MAX); break;
        case 7: r.halfWord1 = static_cast<uint16_t>(u(k, UINT16_MAX)); break;
        case 8: r.byte3 = static_cast<uint8_t>(u(k, UINT8_MAX)); break;
        case 9: r.byte4 = static_cast<uint8_t>(u(k, UINT8_MAX)); break;
        case 10: r.word1 = u(k, UINT32_MAX); break;
        case 11: r.health = u(k, UINT32_MAX); break;
        default:
            if (k < 24)
                *reals[k - 12] = nLeadingDouble(f[k]);
            else
                *words[k - 24] = u(k, UINT32_MAX);
        }
    }
    return 1;
}

int nLogGLOCLOCK::Decode(nDataMsg& msg, const unsigned char* raw)
{
    const int body = NOem4Hdr::Decode(msg, raw);
    if (body == 0)
        return 1;
    NGloClock& r = record;
    if (raw[0] == 0xAA) {
        if (!bodyHolds(*this, msg, raw, body, 61))
            return 1;
        const unsigned char* p = raw + body;
        r.word1 = nLeU32(p);
        r.double1 = nLeF64(p + 4);
        r.double2 = nLeF64(p + 12);
        r.byte1 = p[20];
        r.value24 = p[21] | p[22] << 8 | p[23] << 16;
        r.double3 = nLeF64(p + 24);
        r.glonassDay = nLeU16(p + 32);
        r.timeCorrection = -nLeF64(p + 36);
        r.double4 = nLeF64(p + 44);
        r.double5 = nLeF64(p + 52);
        r.byte2 = p[60];
        return 1;
    }
    const auto f = NOem4Fields::ToChecksum(reinterpret_cast<const char*>(raw),
                                           static_cast<size_t>(body), ",;");
    for (int k = 0; k < 11; ++k) {
        if (!f.Has(k)) {
            NotEnoughFields(msg);
            return 1;
        }
        const char* t = f[k];
        switch (k) {
        case 0:
            if (!nLeadingUnsigned(t, UINT32_MAX, r.word1))
                InvalidField(msg, k + 1, "unsigned word", "value of %s", t);
            break;
        case 1: r.double1 = nLeadingDouble(t); break;
        case 2: r.double2 = nLeadingDouble(t); break;
        case 3: r.byte1 = static_cast<uint8_t>(nLeadingLong(t)); break;
        case 4: r.value24 = static_cast<int32_t>(nLeadingLong(t)); break;
        case 5: r.double3 = nLeadingDouble(t); break;
        case 6: r.glonassDay = static_cast<uint16_t>(nLeadingLong(t)); break;
        case 7: r.timeCorrection = -nLeadingDouble(t); break;
        case 8: r.double4 = nLeadingDouble(t); break;
        case 9: r.double5 = nLeadingDouble(t); break;
        case 10: r.byte2 = static_cast<uint8_t>(nLeadingLong(t)); break;
        }
    }
    return 1;
}
