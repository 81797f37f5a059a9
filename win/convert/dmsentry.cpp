/*
 * Converts an angle between four typed fields and signed radians, and tidies the degrees field
 * when it is left. The tidying moves a minus sign into the hemisphere, and the conversion then
 * hands the hemisphere's letter to the shared angle routines along with the texts. Letters are
 * fetched anew for each conversion, by angle kind and module.
 */
#include "win/convert/dmsentry.h"

#include <cmath>

#include "classlib/base/numparse.h"
#include "indep/convert/dblcnvt.h"
#include "indep/convert/hlpangle.h"
#include "indep/strutil/numtext.h"

namespace {

int AngleKind(int kind) { return kind == kDMSLatitude ? kAngleLatitude : kAngleLongitude; }

// Text that does not scan as a number counts as 0.
double Number(const std::string& text) {
    const char* p = text.c_str();
    double v = 0;
    return boScanDouble(p, v) ? v : 0;
}

}  // namespace

VDegreesCheck vCheckDegrees(VDMSFields& fields, int kind, unsigned decimals, bool withMessage) {
    VDegreesCheck check{{}, false, false};
    const long value = lStrToLong(fields.degrees.substr(0, 19).c_str());
    if (kind == kDMSLatitude) {
        // The poles are latitudes like any other.
        if (withMessage && (value > 90 || value < -90))
            check.message = "Latitude degree input must be between\n-90 and 90 degrees";
    } else {
        if (value == 360 || value == -360) {
            fields.minutes = "0";
            // Written with the field's own number of decimals: 5 gives "0.00000".
            fields.seconds = strFormatFixed(0, static_cast<int>(decimals));
            check.zeroMinutesAndSeconds = true;
        } else if (withMessage && (value > 360 || value < -360)) {
            check.message = "Longitudes degree input must be between\n-360 and 360 degrees";
        }
    }
    // "-0" parses to 0, so its sign can only be seen in the text.
    if (value < 0 || fields.degrees == "-0") {
        fields.hemisphere = 1;
        fields.degrees = std::to_string(-value);
        check.normalised = true;
    }
    return check;
}

void vDMSHemispheres(int kind, std::string& positive, std::string& negative, HINSTANCE module) {
    vGetHemisphereLetters(AngleKind(kind), positive, negative, module);
}

double dDMSFieldsToRad(const VDMSFields& fields, int kind, unsigned decimals, HINSTANCE module) {
    std::string positive, negative;
    vDMSHemispheres(kind, positive, negative, module);
    // Any value but 0 and 1, such as -1 for none chosen, gives an empty letter.
    const std::string hemisphere = fields.hemisphere == 1 ? negative : fields.hemisphere == 0 ? positive : "";
    double radians = 0;
    vDMSTextToRad(&radians, fields.degrees.substr(0, 9), fields.minutes.substr(0, 9), fields.seconds.substr(0, 19),
                  hemisphere, AngleKind(kind), module, static_cast<unsigned short>(decimals));
    return radians;
}

VDMSFields vRadToDMSFields(double radians, int kind, unsigned decimals, HINSTANCE module) {
    VDMSFields f;
    std::string hemisphere, positive, negative;
    vRadToDMSText(f.degrees, f.minutes, f.seconds, hemisphere, radians, AngleKind(kind), module,
                  static_cast<unsigned short>(decimals), true);
    vDMSHemispheres(kind, positive, negative, module);
    f.hemisphere = hemisphere == negative ? 1 : 0;
    return f;
}

bool boDMSFieldsInRange(const VDMSFields& fields, int kind) {
    // The sign is dropped first, so that minutes and seconds add to the size of the angle.
    const double degrees = std::fabs(Number(fields.degrees)) + Number(fields.minutes) / 60 + Number(fields.seconds) / 3600;
    // The small allowance absorbs rounding in the sixtieths; a tenth of a second, about 0.000028
    // degrees, is still refused.
    return degrees <= (kind == kDMSLatitude ? 90.0 : 360.0) + 1e-9;
}
