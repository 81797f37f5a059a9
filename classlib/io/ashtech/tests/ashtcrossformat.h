#pragma once
// The cross-format ephemeris check for the Ashtech-record families: an
// RTKLIB-decoded ephemeris written into the Ashtech ephemeris record.

#include "classlib/io/ashtech/ashtrec.h"
#include "classlib/io/gpseph/tests/crossformat.h"

namespace kestrova {

// An RTKLIB-decoded ephemeris in the Ashtech record (angles in semicircles of
// the interface's pi, clock terms referred to toe).
inline AshtechEphemerisRecord AshtechRecordFromRinex(const obsnavtest::NavRecord& n)
{
    using namespace crossformat;
    const auto& v = n.v;
    constexpr double pi = kAshtechInterfacePi;
    AshtechEphemerisRecord r;
    r.week = static_cast<int>(v[kWeek]);
    r.timeOfWeek = static_cast<int32_t>(v[kToe]);
    r.tgd = static_cast<float>(v[kTGD]);
    r.iodc = static_cast<int32_t>(v[kIODC]);
    r.clockTime = static_cast<int32_t>(n.tocOfWeek);
    r.af2 = static_cast<float>(v[kAf2]);
    r.af1 = static_cast<float>(v[kAf1]);
    r.af0 = static_cast<float>(v[kAf0]);
    r.iode = static_cast<int32_t>(v[kIODE]);
    r.deltaN = static_cast<float>(v[kDeltaN] / pi);
    r.m0 = v[kM0] / pi;
    r.e = v[kE];
    r.sqrtA = v[kSqrtA];
    r.toe = static_cast<int32_t>(v[kToe]);
    r.cic = static_cast<float>(v[kCic]);
    r.crc = static_cast<float>(v[kCrc]);
    r.cis = static_cast<float>(v[kCis]);
    r.crs = static_cast<float>(v[kCrs]);
    r.cuc = static_cast<float>(v[kCuc]);
    r.cus = static_cast<float>(v[kCus]);
    r.omega0 = v[kOmega0] / pi;
    r.omega = v[kOmega] / pi;
    r.i0 = v[kI0] / pi;
    r.omegaDot = static_cast<float>(v[kOmegaDot] / pi);
    r.idot = static_cast<float>(v[kIdot] / pi);
    return r;
}

}  // namespace kestrova
