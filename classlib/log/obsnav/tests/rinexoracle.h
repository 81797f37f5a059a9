#pragma once
// The independent decoder of the real-file tests: RTKLIB's convbin turns a
// receiver file into RINEX 2.11, and these readers take the RINEX apart.

#include <array>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "classlib/log/nout.h"

namespace obsnavtest {

// Every framed message of a file, in file order.
struct Frame {
    int code;
    std::vector<unsigned char> bytes;  // NUL-terminated for ASCII lines
};
std::vector<Frame> frameFile(const std::filesystem::path& file);

// Runs convbin with format (e.g. "oem3") on input, dated by faketime at
// fakeDate (RTKLIB resolves short weeks against the clock), writing obs.rnx,
// nav.rnx and gnav.rnx into dir. Empty on success, else what went wrong.
std::string runConvbin(const std::filesystem::path& input, const std::string& format,
                       const std::string& fakeDate, const std::filesystem::path& dir);

// One satellite's observations at one epoch; a blank value is absent.
using ObsValues = std::map<std::string, double>;
struct ObsKey {
    long long msOfWeek;  // time of week, ms
    std::string sat;     // "G07", "R05", ...
    bool operator<(const ObsKey& o) const
    {
        return msOfWeek != o.msOfWeek ? msOfWeek < o.msOfWeek : sat < o.sat;
    }
};
// With `lli`, also the loss-of-lock digit of every value that has one.
std::map<ObsKey, ObsValues> readRinexObs(const std::filesystem::path& file,
                                         std::map<ObsKey, ObsValues>* lli = nullptr);

// GPS navigation record: satellite, toc (time of week, s), and the 29
// broadcast values in RINEX order (af0 af1 af2 IODE Crs dn M0 Cuc e Cus sqrtA
// toe Cic OMEGA0 Cis i0 Crc omega OMEGADOT IDOT L2codes week L2P URA health
// TGD IODC ttm fit).
struct NavRecord {
    int prn;
    double tocOfWeek;
    std::vector<double> v;
};
struct NavHeader {
    std::optional<std::array<double, 4>> alpha, beta;
    std::optional<std::array<double, 4>> deltaUtc;  // A0 A1 tot WNt
    std::optional<int> leapSeconds;
};
std::vector<NavRecord> readRinexNav(const std::filesystem::path& file, NavHeader& header);

// GLONASS navigation record: slot, and the 12 values of the three orbit
// lines (x vx ax health y vy ay k z vz az age), km, km/s, km/s^2.
struct GloRecord {
    int slot;
    double tauN, gammaN;
    double frameTime;  // as written: UTC seconds of the day or week
    std::vector<double> v;
};
std::vector<GloRecord> readRinexGloNav(const std::filesystem::path& file);

}  // namespace obsnavtest
