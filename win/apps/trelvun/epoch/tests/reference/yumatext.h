/*
 * Reads the file in one pass with a single open entry: a line containing "almanac for" pushes the
 * entry before it and starts an empty one, and later lines are split at their first colon, the
 * label choosing the field that the number fills. Numbers keep the units of the file, and a label
 * that never comes leaves its field at zero.
 */
#pragma once
// A minimal reader of YUMA almanac text for the tests: it exists so that the
// reference computations start from the published file, not from the parser
// under test.

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace reference {

struct YumaEntry {
    int prn = 0;
    int health = 0;
    double e = 0, toa = 0, i0 = 0, omegaDot = 0, sqrtA = 0, omega0 = 0, w = 0, m0 = 0;
    double af0 = 0, af1 = 0;
    int week = 0;  // as printed (10 bits)
};

inline std::vector<YumaEntry> readYuma(const std::string& path) {
    std::vector<YumaEntry> out;
    std::ifstream in(path, std::ios::binary);
    std::string line;
    YumaEntry cur;
    bool open = false;
    while (std::getline(in, line)) {
        auto colon = line.find(':');
        if (line.find("almanac for") != std::string::npos) {
            if (open) out.push_back(cur);
            cur = YumaEntry{};
            open = true;
            continue;
        }
        if (colon == std::string::npos || !open) continue;
        std::string key = line.substr(0, colon);
        const char* v = line.c_str() + colon + 1;
        // strtod skips leading blanks and stops at the first character that cannot belong to a
        // number, so tabs and a trailing carriage return do not disturb the value.
        double d = std::strtod(v, nullptr);
        auto has = [&](const char* k) { return key.find(k) != std::string::npos; };
        if (has("ID")) cur.prn = static_cast<int>(d);
        else if (has("Health")) cur.health = static_cast<int>(d);
        else if (has("Eccentricity")) cur.e = d;
        else if (has("Applicability")) cur.toa = d;
        else if (has("Inclination")) cur.i0 = d;
        else if (has("Rate of Right")) cur.omegaDot = d;
        else if (has("SQRT")) cur.sqrtA = d;
        else if (has("Right Ascen at")) cur.omega0 = d;
        else if (has("Perigee")) cur.w = d;
        else if (has("Mean Anom")) cur.m0 = d;
        else if (has("Af0")) cur.af0 = d;
        else if (has("Af1")) cur.af1 = d;
        else if (has("week") || has("Week")) cur.week = static_cast<int>(d);
    }
    // No header follows the last satellite, so its entry is pushed here.
    if (open) out.push_back(cur);
    return out;
}

}  // namespace reference
