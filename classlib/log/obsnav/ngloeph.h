#pragma once
// The GLONASS broadcast ephemeris of the OEM3-style GEP log, as decoded
// numbers; the PRN is the slot + 37 (38..61), 0 for a slot outside 1..24.

#include <cstdint>

#include "classlib/log/ntlog.h"

class nGloEphData : public nTLog {
public:
    int32_t slot = 0;
    int32_t frequencyChannel = 0;
    unsigned char unused1[4] = {};
    int32_t week = 0;
    double seconds = 0;
    int32_t timeOffset = 0;
    unsigned char unused2[4] = {};
    int32_t word1 = 0;
    int32_t health = 0;
    double x = 0, y = 0, z = 0;
    double vx = 0, vy = 0, vz = 0;
    double ax = 0, ay = 0, az = 0;
    double tau = 0;
    unsigned char unused3[8] = {};
    double gamma = 0;
    int32_t word2 = 0;
    unsigned char unused4[8] = {};
    int32_t word3 = 0, word4 = 0;
    unsigned char unused5[4] = {};
    int32_t prn = 0;
};
