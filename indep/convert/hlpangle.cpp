/*
 * Splits decimal degrees into degree, minute, second and hemisphere texts and joins such texts
 * back into an angle. The free functions do the work: the radian forms convert and call the degree
 * forms, and the line forms join the parts. VDMSConvertHelper holds the options and passes them to
 * these functions, and its derived classes only choose the kind. Reading and writing must use the
 * same module, since its string entries decide which hemisphere text means negative.
 */
#include "indep/convert/hlpangle.h"

#include <cmath>
#include <numbers>
#include <sstream>

#include "classlib/base/numparse.h"
#include "indep/except/pointer.h"
#include "indep/strutil/numtext.h"

namespace {

struct KindLayout {
    double limit;
    int width;
};

// Limit in degrees and width of the degrees column; a kind other than latitude gets 180 and 3.
KindLayout layoutOf(int kind) { return kind == kAngleLatitude ? KindLayout{90, 2} : KindLayout{180, 3}; }

// Brings angle within the kind's limit by whole turns of 2 * limit, in one step.
double wrap(double angle, double limit) {
    // The tolerance of 1e-7 keeps an angle that rounding pushed just past the limit from jumping
    // to the other hemisphere. With limit 180, 190 becomes -170, while 180.00000001 stays.
    const double turn = 2 * limit;
    if (angle > limit + 1e-7)
        angle -= std::ceil((angle - limit - 1e-7) / turn) * turn;
    else if (angle < -limit - 1e-7)
        angle += std::ceil((-limit - 1e-7 - angle) / turn) * turn;
    return angle;
}

std::string padLeft(const std::string& text, int width) {
    // Longer text is returned whole, never cut.
    return text.size() < static_cast<std::size_t>(width) ? std::string(width - text.size(), ' ') + text : text;
}

long leadingInteger(const std::string& text) {
    const char* p = text.c_str();
    long value = 0;
    return boScanInt(p, value) ? value : 0;
}

double leadingNumber(const std::string& text) {
    const char* p = text.c_str();
    double value = 0;
    return boScanDouble(p, value) ? value : 0;
}

std::string loadEntry(HINSTANCE module, int id) {
    char text[32];
    return os::LoadString(module, static_cast<uint32_t>(id), text, sizeof text) > 0 ? std::string(text) : std::string();
}

}  // namespace

void vGetHemisphereLetters(int kind, std::string& positive, std::string& negative,
                           HINSTANCE module) {
    // Letters are set with assign(count, char): g++ 12 at -O3 warns falsely
    // on assigning short literals here.
    if (kind != kAngleLatitude && kind != kAngleLongitude) {
        positive.assign(1, ' ');
        negative.assign(1, '-');
        return;
    }
    const bool latitude = kind == kAngleLatitude;
    // The positive letter has the first number, the negative one the next: 20700 and 20701 for
    // latitude, 20702 and 20703 for longitude.
    const int firstId = latitude ? 20700 : 20702;
    HINSTANCE table = module ? module : os::ProgramModule();
    positive = loadEntry(table, firstId);
    negative = loadEntry(table, firstId + 1);
    // One missing entry replaces both letters, so a pair never mixes the module's text with a
    // built-in letter.
    if (positive.empty() || negative.empty()) {
        positive.assign(1, latitude ? 'N' : 'E');
        negative.assign(1, latitude ? 'S' : 'W');
    }
}

void vDegToDMSText(std::string& degrees, std::string& minutes, std::string& seconds, std::string& hemisphere,
                   double angle, int kind, HINSTANCE module, unsigned short decimals,
                   bool stripDegrees) {
    const KindLayout layout = layoutOf(kind);
    std::string positive, negative;
    vGetHemisphereLetters(kind, positive, negative, module);
    angle = wrap(angle, layout.limit);
    // The sign is read after wrapping, because a whole turn can change the hemisphere; from here
    // on only the magnitude counts.
    hemisphere = angle < 0 ? negative : positive;
    angle = std::fabs(angle);

    long d = static_cast<long>(angle);
    const double m = (angle - d) * 60;
    long mm = static_cast<long>(m);
    double s = (m - mm) * 60;
    // Carry when the seconds would be shown as 60 at this many decimals.
    if (s >= 60 - 0.5 * std::pow(10.0, -decimals)) {
        // With 2 decimals the carry starts at 59.995 seconds. For 12.9999999 the split gives 12,
        // 59 and 59.99964, which becomes 13 0 0 instead of showing 60 seconds.
        s = 0;
        if (++mm == 60) {
            mm = 0;
            ++d;
        }
    }
    degrees = stripDegrees ? std::to_string(d) : padLeft(std::to_string(d), layout.width);
    minutes = strFormatFixed(static_cast<double>(mm), 0, 2, true);
    seconds = strFormatFixed(s, decimals, decimals + 3, true);
}

void vRadToDMSText(std::string& degrees, std::string& minutes, std::string& seconds, std::string& hemisphere,
                   double radians, int kind, HINSTANCE module, unsigned short decimals,
                   bool stripDegrees) {
    vDegToDMSText(degrees, minutes, seconds, hemisphere, radians * 180 / std::numbers::pi, kind, module, decimals,
                  stripDegrees);
}

void vDegToDMSLine(std::string& line, double angle, int kind, HINSTANCE module,
                   unsigned short decimals, int hemisphereLast, bool stripDegrees) {
    // A generic angle is never padded, so that its '-' stands right before the digits: -12.5
    // starts with "-12 30".
    if (kind == kAngleGeneric)
        stripDegrees = true;
    std::string d, m, s, h;
    vDegToDMSText(d, m, s, h, angle, kind, module, decimals, stripDegrees);
    if (hemisphereLast == 0)
        line = h + (stripDegrees ? "" : " ") + d + " " + m + " " + s;
    else if (hemisphereLast == 1)
        line = d + " " + m + " " + s + " " + h;
}

void vRadToDMSLine(std::string& line, double radians, int kind, HINSTANCE module,
                   unsigned short decimals, int hemisphereLast, bool stripDegrees) {
    vDegToDMSLine(line, radians * 180 / std::numbers::pi, kind, module, decimals, hemisphereLast, stripDegrees);
}

void vDMSTextToDeg(double* angle, const std::string& degrees, const std::string& minutes,
                   const std::string& seconds, const std::string& hemisphere, int kind,
                   HINSTANCE module, unsigned short decimals) {
    VXCheckPtr(angle);
    // Only the hemisphere text negates the value, and it must equal the negative letter exactly,
    // case included; other text, even empty, leaves the value as it is.
    std::string positive, negative;
    vGetHemisphereLetters(kind, positive, negative, module);
    // The extra tenth of a decimal keeps rounding errors from dropping the value below the one
    // typed: at 2 decimals 12.34 is taken as 12.341, which still shows as 12.34. It also keeps the
    // hemisphere of a zero angle, as 0 0 0 S becomes slightly negative and not a plain zero.
    double value = leadingInteger(degrees) + leadingInteger(minutes) / 60.0 +
                   (leadingNumber(seconds) + std::pow(10.0, -(decimals + 1))) / 3600.0;
    *angle = hemisphere == negative ? -value : value;
}

void vDMSTextToRad(double* radians, const std::string& degrees, const std::string& minutes,
                   const std::string& seconds, const std::string& hemisphere, int kind,
                   HINSTANCE module, unsigned short decimals) {
    // The caller's variable holds the degrees for a moment; the null check happens in this call.
    vDMSTextToDeg(radians, degrees, minutes, seconds, hemisphere, kind, module, decimals);
    *radians = *radians * std::numbers::pi / 180;
}

std::string VDMSConvertHelper::ToText(double degrees) const {
    std::string line;
    // Returns an empty text when hemisphereLast_ is neither 0 nor 1, since vDegToDMSLine then
    // writes nothing.
    vDegToDMSLine(line, degrees, kind_, module_, decimals_, hemisphereLast_, false);
    return line;
}

void VDMSConvertHelper::ToParts(double degrees, std::string& d, std::string& m, std::string& s,
                                std::string& h) const {
    // Parts come without padding, unlike the degrees in ToText for a latitude or longitude.
    vDegToDMSText(d, m, s, h, degrees, kind_, module_, decimals_, true);
}

double VDMSConvertHelper::FromParts(const std::string& d, const std::string& m, const std::string& s,
                                    const std::string& h) const {
    double degrees;
    vDMSTextToDeg(&degrees, d, m, s, h, kind_, module_, decimals_);
    return degrees;
}

double VDMSConvertHelper::FromText(const std::string& line) const {
    std::string d, m, s, h;
    SplitText(line, d, m, s, h);
    return FromParts(d, m, s, h);
}

void VDMSConvertHelper::SplitText(const std::string& line, std::string& d, std::string& m, std::string& s,
                                  std::string& h) const {
    // Words are split at white space, so the hemisphere must stand apart from the degrees. Missing
    // words stay empty and later read as 0 or as a hemisphere that is not negative; words after
    // the fourth are ignored.
    std::istringstream in(line);
    std::string words[4];
    for (std::string& word : words)
        in >> word;
    if (hemisphereLast_) {
        d = words[0], m = words[1], s = words[2], h = words[3];
    } else {
        h = words[0], d = words[1], m = words[2], s = words[3];
    }
}

VDMSConvert::VDMSConvert(unsigned short decimals, int hemisphereLast, HINSTANCE module)
    : latitude_(module), longitude_(module) {
    // The options go through the setters so that both converters start out equal. They stay so,
    // because Latitude and Longitude hand out const references only.
    SetDecimals(decimals);
    SetHemisphereLast(hemisphereLast);
}

void VDMSConvert::SetDecimals(unsigned short decimals) {
    latitude_.SetDecimals(decimals);
    longitude_.SetDecimals(decimals);
}

void VDMSConvert::SetHemisphereLast(int flag) {
    latitude_.SetHemisphereLast(flag);
    longitude_.SetHemisphereLast(flag);
}
