/*
 * Reads two ephemeris logs, binary or text, into the ephemeris classes they derive from. The REP
 * decoder only gathers the PRN and three raw subframes and leaves their meaning to LoadSubframes,
 * while the GEP decoder assigns each number itself and then derives the PRN from the slot. Their
 * return values differ: the first gives the PRN or 0, the second 1 unless it throws.
 */
#include "classlib/log/obsnav/nlogoem3eph.h"

#include <cstring>

#include "classlib/base/hextext.h"
#include "classlib/base/bytefield.h"
#include "classlib/log/oem4hdr/noem4fields.h"

int nLogREP::Decode(nDataMsg& msg, const unsigned char* raw)
{
    msg.Clear();
    SetStatus(N_DECODED);
    unsigned char subframes[90] = {};
    int newPrn;
    if (raw[0] == 0xAA) {
        // A message too short for PRN and subframes is not read.
        if (nMessageLength(raw) < 106) {
            NotEnoughFields(msg);
            return 0;
        }
        newPrn = nLeI32(raw + 12);
        std::memcpy(subframes, raw + 16, 90);
    } else {
        const auto f = NOem4Fields::ToChecksum(reinterpret_cast<const char*>(raw), 0, ",");
        newPrn = static_cast<int>(nLeadingLong(f[1]));
        // Each subframe is a hex field of its own, placed 30 bytes after the one before, so the
        // buffer ends up laid out as in the binary log.
        for (int k = 0; k < 3; ++k)
            HexToBytes(f[2 + k], reinterpret_cast<char*>(subframes + 30 * k), 30);
    }
    if (newPrn < 1 || newPrn > 141) {
        InvalidField(msg, 2, "prn", "value of %i", newPrn);
        return 0;
    }
    // A valid PRN alone is not enough: the subframes must load too.
    return LoadSubframes(msg, newPrn, subframes) ? newPrn : 0;
}

int nLogGEP::Decode(nDataMsg& msg, const unsigned char* raw)
{
    msg.Clear();
    SetStatus(N_DECODED);
    if (raw[0] == 0xAA) {
        if (nLeI32(raw + 4) != 77)
            throw nXLogGEP("Wrong record type");
        // The fields start at byte 24 and the last ends 160 bytes later, hence 184.
        if (nMessageLength(raw) < 184) {
            NotEnoughFields(msg);
            return 1;
        }
        const unsigned char* p = raw + 24;
        slot = nLeI32(p);
        frequencyChannel = nLeI32(p + 4);
        std::memcpy(unused1, p + 8, 4);
        week = nLeI32(p + 12);
        seconds = nLeF64(p + 16);
        timeOffset = nLeI32(p + 24);
        std::memcpy(unused2, p + 28, 4);
        word1 = nLeI32(p + 32);
        health = nLeI32(p + 36);
        // Ten doubles from p + 40 to p + 119; the text branch fills the same list from fields 11
        // to 20.
        double* state[] = {&x, &y, &z, &vx, &vy, &vz, &ax, &ay, &az, &tau};
        for (int k = 0; k < 10; ++k)
            *state[k] = nLeF64(p + 40 + 8 * k);
        std::memcpy(unused3, p + 120, 8);
        gamma = nLeF64(p + 128);
        word2 = nLeI32(p + 136);
        std::memcpy(unused4, p + 140, 8);
        word3 = nLeI32(p + 148);
        word4 = nLeI32(p + 152);
        std::memcpy(unused5, p + 156, 4);
    } else {
        // Fields 4..24 (from 1); the unused bytes have no ASCII counterpart.
        const auto f = NOem4Fields::ToChecksum(reinterpret_cast<const char*>(raw), 0, ",");
        // Both helpers take field numbers from 1, while f counts from 0, so i(4) reads f[3].
        auto i = [&](int field) { return static_cast<int32_t>(nLeadingLong(f[field - 1])); };
        auto r = [&](int field) { return nLeadingDouble(f[field - 1]); };
        week = i(4);
        seconds = r(5);
        timeOffset = i(6);
        slot = i(7);
        frequencyChannel = i(8);
        word1 = i(9);
        health = i(10);
        double* state[] = {&x, &y, &z, &vx, &vy, &vz, &ax, &ay, &az, &tau};
        for (int k = 0; k < 10; ++k)
            *state[k] = r(11 + k);
        gamma = r(21);
        word2 = i(22);
        word3 = i(23);
        word4 = i(24);
    }
    // Slots 1 to 24 become PRN 38 to 61, so slot 5 gives 42; other slots give 0.
    prn = slot >= 1 && slot <= 24 ? slot + 37 : 0;
    return 1;
}
