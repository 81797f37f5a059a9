/*
 * Formats RINEX 2 navigation headers and records for GPS and GLONASS. The Fill functions copy the
 * ionosphere and time models an orbit loader has into a RinexHeaderInfo and set a flag for each;
 * the header writers print a model's lines only when its flag is set, so filling comes before
 * writing. The record formatters append one satellite's epoch line and its orbit lines, seven for
 * GPS and three for GLONASS, to a string. Columns are fixed, so widths, leading blanks and the
 * order of values are part of the format.
 */
#include "kestrova/convert/navwriter.h"

#include <cmath>
#include <cstdio>


namespace kestrova {

namespace {

constexpr double kGpsGM = 3.986005e14;

void D19(std::string& out, double value) { AppendDNumber(out, value, 19, 12); }

// Three blanks and four 19-column values make 79 columns. With `count` 2, as in the last GPS line,
// `c` and `d` are not written.
void OrbitLine(std::string& out, double a, double b, double c, double d, int count = 4)
{
    out += "   ";
    const double v[4] = {a, b, c, d};
    for (int i = 0; i < count; ++i)
        D19(out, v[i]);
    out += '\n';
}

void RecordEpoch(std::string& out, int number, const NGPSTime& time)
{
    // Rounded to the tenth the field holds, so seconds never read 60.0.
    const NGPSTime t(time.Week(), std::round(time.Seconds() * 10.0) / 10.0);
    // 59.96 s would print as 60.0 in the %5.1f below; rounded beforehand, it becomes 0.0 of the
    // next minute.
    const EpochCalendar c = CalendarOf(t);
    char buf[48];
    // These fields fill 22 columns, so the three 19-column values the callers add also end the
    // line at column 79.
    std::snprintf(buf, sizeof buf, "%2d %02d%3d%3d%3d%3d%5.1f", number, c.TwoDigitYear(), c.month,
                  c.day, c.hour, c.minute, c.seconds);
    out += buf;
}

void WriteNavHeaderStart(RinexTextFile& file, const char* type, const RinexHeaderInfo& info,
                         const PKestrovaProgramID& id)
{
    file.HeaderLine(type, "RINEX VERSION / TYPE");
    file.HeaderLine(MakePgmRunByDate(id, info.runBy), "PGM / RUN BY / DATE");
    WriteCommentLines(file, info.comments);
}

void LeapSecondsLine(RinexTextFile& file, int leapSeconds)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%6d", leapSeconds);
    file.HeaderLine(buf, "LEAP SECONDS");
}

}  // namespace

void FillGpsNavInfo(NOrbitLoader& loader, RinexHeaderInfo& info)
{
    NGPSIonoModel iono;
    info.ionPresent = loader.GetIonoModel(&iono);
    // Without a model only the flag changes: older values stay in `info`, and the header writer
    // passes over them.
    if (info.ionPresent)
        for (int i = 0; i < 4; ++i) {
            info.ionAlpha[i] = iono.alpha[i];
            info.ionBeta[i] = iono.beta[i];
        }
    NGPSUTCModel utc;
    info.utcPresent = loader.GetGPSUTCModel(&utc);
    if (info.utcPresent) {
        info.utcA0 = utc.A0;
        info.utcA1 = utc.A1;
        // The fraction is dropped because the header holds whole seconds.
        info.utcRefSeconds = static_cast<int32_t>(utc.referenceTime.Seconds());
        // Readers resolve broadcast weeks to full weeks.
        info.utcRefWeek = utc.referenceTime.Week();
        info.leapSeconds = utc.leapSeconds;
    }
}

void FillGlonassNavInfo(NOrbitLoader& loader, RinexHeaderInfo& info)
{
    NGLOUTCModel glo;
    info.gloTimePresent = loader.GetGLOUTCModel(&glo);
    if (info.gloTimePresent) {
        info.gloTauC = glo.tauC;
        info.gloRefWeek = glo.referenceTime.Week();
        info.gloRefSeconds = static_cast<int32_t>(glo.referenceTime.Seconds());
        info.gloLeapSeconds = glo.leapSeconds;
    }
}

void WriteGPSNavHeader(RinexTextFile& file, const RinexHeaderInfo& info, const PKestrovaProgramID& id)
{
    WriteNavHeaderStart(file, "     2.10           N: GPS NAV DATA", info, id);
    if (info.ionPresent) {
        // Two blanks and four 12-column values give 50 columns, within the 60 that come before a
        // header label.
        std::string alpha = "  ", beta = "  ";
        for (int i = 0; i < 4; ++i) {
            AppendDNumber(alpha, info.ionAlpha[i], 12, 4);
            AppendDNumber(beta, info.ionBeta[i], 12, 4);
        }
        file.HeaderLine(alpha, "ION ALPHA");
        file.HeaderLine(beta, "ION BETA");
    }
    if (info.utcPresent) {
        std::string line = "   ";
        D19(line, info.utcA0);
        D19(line, info.utcA1);
        char buf[32];
        // Three blanks, two 19-column values and two 9-column integers give 59 columns, one short
        // of the label.
        std::snprintf(buf, sizeof buf, "%9d%9d", info.utcRefSeconds, info.utcRefWeek);
        line += buf;
        file.HeaderLine(line, "DELTA-UTC: A0,A1,T,W");
        LeapSecondsLine(file, info.leapSeconds);
    }
    file.HeaderLine("", "END OF HEADER");
}

void WriteGLONASSNavHeader(RinexTextFile& file, const RinexHeaderInfo& info,
                           const PKestrovaProgramID& id)
{
    WriteNavHeaderStart(file, "     2.10           G: GLONASS NAV DATA", info, id);
    if (info.gloTimePresent) {
        // The reference day is a Moscow day: three hours ahead of UTC.
        double seconds = info.gloRefSeconds - 10800.0;
        int week = info.gloRefWeek;
        // Borrows a week when the shift goes below zero: week 1500 with 0 s becomes week 1499 with
        // 594000 s.
        while (seconds < 0) {
            seconds += NGPSTime::kSecondsPerWeek;
            --week;
        }
        // A borrow from week 0 would give week -1, so the week is held at 0.
        const EpochCalendar c = CalendarOf(NGPSTime(std::max(week, 0), seconds));
        char buf[32];
        std::snprintf(buf, sizeof buf, "%6d%6d%6d   ", c.year, c.month, c.day);
        std::string line = buf;
        // RINEX defines this field as minus tauC, hence the sign.
        D19(line, -info.gloTauC);
        file.HeaderLine(line, "CORR TO SYSTEM TIME");
        LeapSecondsLine(file, info.gloLeapSeconds);
    }
    file.HeaderLine("", "END OF HEADER");
}

// The flag tells only whether the fit is longer than four hours; how long follows from the IODC.
// With the flag set, IODC 500 gives 26 and IODC 100, in none of the ranges, gives 6; with flag 0
// both give 4. The ranges do not overlap, so only the flag test has to come first.
int FitIntervalHours(int flag, int iodc)
{
    if (flag == 0)
        return 4;
    if (iodc >= 240 && iodc <= 247)
        return 8;
    if ((iodc >= 248 && iodc <= 255) || iodc == 496)
        return 14;
    if (iodc >= 497 && iodc <= 503)
        return 26;
    if (iodc >= 504 && iodc <= 510)
        return 50;
    if (iodc == 511 || (iodc >= 752 && iodc <= 756))
        return 74;
    if (iodc >= 757 && iodc <= 763)
        return 98;
    if ((iodc >= 764 && iodc <= 767) || (iodc >= 1008 && iodc <= 1010))
        return 122;
    if (iodc >= 1011 && iodc <= 1020)
        return 146;
    return 6;
}

void FormatGPSNavRecord(std::string& out, const NGPSOrbit& orbit)
{
    const NGPSEphemeris& e = orbit.Ephemeris();
    RecordEpoch(out, orbit.satellite, orbit.clockTime);
    D19(out, orbit.a0);
    D19(out, orbit.a1);
    D19(out, orbit.a2);
    out += '\n';
    // The broadcast value where the loader kept it; the difference of two
    // close numbers loses its last digits.
    const double mean = e.A > 0 ? std::sqrt(kGpsGM / (e.A * e.A * e.A)) : 0.0;
    // The comparison is exact: if mean plus deltaN gives precisely `n`, the stored deltaN is
    // written untouched, otherwise the difference. An `A` of zero or less makes the mean 0 instead
    // of dividing by zero.
    const double deltaN = mean + e.deltaN == e.n ? e.deltaN : e.n - mean;
    OrbitLine(out, e.IODE, e.Crs, deltaN, e.M0);
    // The field holds the square root of `A`; a negative `A` counts as 0, as its root would be
    // NaN.
    OrbitLine(out, e.Cuc, e.e, e.Cus, std::sqrt(std::max(e.A, 0.0)));
    OrbitLine(out, orbit.referenceTime.Seconds(), e.Cic, e.Omega0, e.Cis);
    OrbitLine(out, e.i0, e.Crc, e.omega, e.OmegaDot);
    // The week goes with toe, as RINEX defines it.
    OrbitLine(out, e.IDOT, e.codesOnL2, orbit.referenceTime.Week(), e.l2PDataFlag);
    OrbitLine(out, e.accuracy, e.health, e.TGD, e.IODC);
    // A negative transmission time counts as unknown, and the clock's time of week takes its
    // place.
    const double sent = e.transmissionTime >= 0 ? e.transmissionTime : orbit.clockTime.Seconds();
    OrbitLine(out, sent, FitIntervalHours(e.fitInterval, e.IODC), 0, 0, 2);
}

void FormatGLONASSNavRecord(std::string& out, const NGLOOrbit& orbit, double tauC)
{
    const NGLOEphemeris& e = orbit.Ephemeris();
    // Satellite numbers arrive shifted by 37: 38 is written as 1.
    RecordEpoch(out, orbit.satellite - 37, orbit.referenceTime + tauC);
    D19(out, orbit.a0);
    D19(out, orbit.a1);
    // Three hours are taken off and the result brought back into the day: 3600 gives -7200, then
    // 79200. One added day is enough for any frame time from 0 up.
    double frame = e.frameTime - 10800.0;
    if (frame < 0)
        frame += 86400.0;
    D19(out, frame);
    out += '\n';
    // RINEX gives GLONASS positions, velocities and accelerations in kilometres, hence the factor
    // 0.001. Each line holds one axis, with health, channel and age as the fourth values in turn.
    OrbitLine(out, e.x * 0.001, e.vx * 0.001, e.ax * 0.001, e.health);
    OrbitLine(out, e.y * 0.001, e.vy * 0.001, e.ay * 0.001, e.channel);
    OrbitLine(out, e.z * 0.001, e.vz * 0.001, e.az * 0.001, e.age);
}

}  // namespace kestrova
