/*
 * Gives a position a fixed geoid, checks its coordinates and deviations against limits, and sets
 * the time of a log. Values out of range are reported into the message and left as they are, so
 * the caller can go on decoding.
 */
#include "classlib/log/posstat/nloc.h"

#include <cmath>
#include <utility>

void nLoc::SetFixedGeoid(double und)
{
    // Read through the const side: asking for a system that may change
    // would make the coordinate its own.
    if (std::as_const(position).CoordSys().GetGeoidCode() != "FIXED")
        position.CoordSys().SetGeoid(new NCGeoid("Fixed", "FIXED"));
    position.undulation = und;
}

void nLoc::CheckBound(nDataMsg& msg, int field, const char* name, double v, double low, double high)
{
    // Distance past the nearer limit: a latitude of 91 gives 1. NaN fails both comparisons and
    // needs its own branch, or it would pass as within range.
    double excess = 0.0;
    if (v < low)
        excess = low - v;
    else if (v > high)
        excess = v - high;
    else if (std::isnan(v))
        excess = 1e11;
    if (excess != 0.0)
        BoundExceeded(msg, field, name, excess);
}

// Field numbers run from f to f + 7 and stay the same when the height is not checked.
void nLoc::CheckGeographic(nDataMsg& msg, int f, double undLow, double undHigh, int datumHigh,
                           bool checkHeight)
{
    const NCVector p = position.GetPosition(GEOGD);
    CheckBound(msg, f, "lat", p[0], -90, 90);
    CheckBound(msg, f + 1, "lon", p[1], -180, 180);
    if (checkHeight)
        CheckBound(msg, f + 2, "hgt", p[2], -300, 18288);
    CheckBound(msg, f + 3, "und", undulation, undLow, undHigh);
    if (datumId < 1 || datumId > datumHigh)
        InvalidField(msg, f + 4, "datum", "value of %d", datumId);
    const NCVector s = position.GetStdDev(GEOGD);
    CheckBound(msg, f + 5, "latstd", s[0], 0, 2e9);
    CheckBound(msg, f + 6, "lonstd", s[1], 0, 2e9);
    CheckBound(msg, f + 7, "hgtstd", s[2], 0, 2e9);
}

void nSetLogTime(nTLog& log, nDataMsg& msg, int week, double seconds, int secondsField)
{
    // Turns a refused time into an invalid-field report, so the exception does not end the decode.
    try {
        log.SetTime(week, seconds);
    } catch (const nTimeSetExcept& e) {
        log.InvalidField(msg, secondsField, "time", "%s", e.Message().c_str());
    }
}
