/*
 * Converts angles between radians, decimal degrees and degrees, minutes and seconds, as numbers or
 * as text, and averages longitudes. The radian and text forms are thin layers: they convert to or
 * from decimal degrees and leave the splitting and joining to vDegToDegMinSec and vDegMinSecToDeg,
 * so a change in those two reaches the rest. Results go out through pointers, and no state is kept
 * between calls.
 */
#include "indep/convert/anglcnvt.h"

#include <cmath>
#include <string>

#include "classlib/base/numparse.h"
#include "indep/except/pointer.h"
#include "indep/strutil/numtext.h"

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kOneOver180 = 1.0 / 180.0;

// Reads up to count blank-separated numbers the way "%lf %lf %lf" does.
int scanNumbers(const char* text, double* values, int count) {
    const char* p = VXCheckPtr(text);
    int read = 0;
    while (read < count && boScanDouble(p, values[read]))
        ++read;
    return read;
}

}  // namespace

void vDegToRad(double degrees, double* out) { *VXCheckPtr(out) = degrees * kPi * kOneOver180; }

void vRadToDeg(double radians, double* out) { *VXCheckPtr(out) = radians * 180.0 / kPi; }

// The return value, 1 or 0, tells whether a number was read. The output is written in both cases,
// so a caller must look at the count to tell a real 0 from unreadable text.
int iDegTextToRad(const char* text, double* out) {
    double value = 0;
    int read = scanNumbers(text, &value, 1);
    vDegToRad(value, out);
    return read;
}

int iRadTextToDeg(const char* text, double* out) {
    double value = 0;
    int read = scanNumbers(text, &value, 1);
    vRadToDeg(value, out);
    return read;
}

// The sign of d governs the whole angle; minutes and seconds are given as magnitudes. So -10, 30,
// 0 gives -10.5.
void vDegMinSecToDeg(double d, double m, double s, double* out) {
    *VXCheckPtr(out) = d >= 0 ? d + m / 60 + s / 3600 : d - m / 60 - s / 3600;
}

void vDegMinSecTextToDeg(const char* text, double* out) {
    // Parts missing from the text count as 0: "12 30" gives 12.5.
    double values[3] = {0, 0, 0};
    scanNumbers(text, values, 3);
    vDegMinSecToDeg(values[0], values[1], values[2], out);
}

void vDegMinSecToRad(double d, double m, double s, double* out) {
    double degrees;
    vDegMinSecToDeg(d, m, s, &degrees);
    vDegToRad(degrees, out);
}

void vDegMinSecTextToRad(const char* text, double* out) {
    double degrees;
    vDegMinSecTextToDeg(text, &degrees);
    vDegToRad(degrees, out);
}

void vDegToDegMinSec(double degrees, double* d, double* m, double* s) {
    VXCheckPtr(d);
    VXCheckPtr(m);
    VXCheckPtr(s);
    // trunc rounds toward zero, so the fraction keeps the sign of the angle and minutes and
    // seconds need fabs. For -10.5125 the fraction is -0.5125, or -30.75 minutes, giving -10, 30,
    // 45.
    double whole = std::trunc(degrees);
    double fraction = degrees - whole;
    double minutes = std::fabs(std::trunc(fraction * 60));
    double seconds = std::fabs(fraction * 60 - std::trunc(fraction * 60)) * 60;
    // Carry in one step: nudging the angle until the seconds drop would never
    // end for angles too large to change by a tiny step.
    if (seconds > 59.999) {
        // For 9.9999999 the seconds come to about 59.9996; they become 0, the minutes go from 59
        // to 60 and then 0, and the degrees to 10.
        seconds = std::fmax(0.0, seconds - 60);
        if (++minutes >= 60) {
            minutes = 0;
            // The direction comes from the angle, since whole is zero between -1 and 1 and cannot
            // give it.
            whole += degrees < 0 ? -1 : 1;
        }
    }
    if (seconds < 1e-9)
        seconds = 0;
    *d = whole;
    *m = minutes;
    *s = seconds;
}

void vRadToDegMinSec(double radians, double* d, double* m, double* s) {
    double degrees;
    vRadToDeg(radians, &degrees);
    vDegToDegMinSec(degrees, d, m, s);
}

void vDegToDegMinSecText(double degrees, char* out, int outSize) {
    double d, m, s;
    vDegToDegMinSec(degrees, &d, &m, &s);
    std::string text;
    // A negative angle whose whole degrees are zero would lose its sign, so -0.5 gets its '-'
    // here. Adding 0.0 below turns -0.0 into 0.0, which keeps a second sign out.
    if (degrees < 0 && d > -0.5 && d < 0.5)
        text += '-';
    text += strFormatFixed(d + 0.0, 0) + " " + strFormatFixed(m, 0, 2, true) + " " + strFormatFixed(s, 6, 9, true);
    // The strict comparison leaves room for the terminating null.
    vAssert(outSize > 0 && static_cast<std::size_t>(outSize) > text.size());
    boCopyBounded(VXCheckPtr(out), static_cast<std::size_t>(outSize), text);
}

void vRadToDegMinSecText(double radians, char* out, int outSize) {
    double degrees;
    vRadToDeg(radians, &degrees);
    vDegToDegMinSecText(degrees, out, outSize);
}

// The sign goes out separately because an int has no negative zero: -0.5 gives negative = 1, d =
// 0, m = 30. The minutes are also the return value.
int iDegToSignedDMS(double degrees, char* negative, int* d, int* m, double* s) {
    VXCheckPtr(negative);
    VXCheckPtr(d);
    VXCheckPtr(m);
    VXCheckPtr(s);
    double dd, mm, ss;
    vDegToDegMinSec(degrees, &dd, &mm, &ss);
    *negative = degrees < 0;
    *d = static_cast<int>(std::fabs(dd));
    *m = static_cast<int>(mm);
    *s = ss;
    return *m;
}

int iRadToSignedDMS(double radians, char* negative, int* d, int* m, double* s) {
    double degrees;
    vRadToDeg(radians, &degrees);
    return iDegToSignedDMS(degrees, negative, d, m, s);
}

int iAbs(int value) { return value < 0 ? -value : value; }

// Longitudes are first moved to within half a turn of the first one, so values on both sides of
// the 180 degree line average correctly. In degrees, 170 and -160 become 170 and 200, the mean 185
// is brought back to -175. The result lies above -pi and up to pi; an empty list gives 0.
double dMeanLongitude(const std::vector<double>& radians) {
    if (radians.empty())
        return 0;
    constexpr double kTurn = 2 * kPi;
    const double first = radians.front();
    double sum = 0;
    for (double lon : radians) {
        while (lon - first > kPi)
            lon -= kTurn;
        while (first - lon > kPi)
            lon += kTurn;
        sum += lon;
    }
    double mean = sum / static_cast<double>(radians.size());
    while (mean > kPi)
        mean -= kTurn;
    while (mean <= -kPi)
        mean += kTurn;
    return mean;
}
