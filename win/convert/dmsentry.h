#pragma once
// The rules of an angle typed as degrees, minutes and seconds with a
// hemisphere: what leaving the degrees field does, and the conversion of the
// four texts to one signed angle and back.

#include <string>

#include "platform/os/stringtable.h"

enum : int { kDMSLatitude = 0, kDMSLongitude = 1 };

struct VDMSFields {
    std::string degrees, minutes, seconds;
    int hemisphere = 0;  // 0 the positive hemisphere (N, E), 1 the negative one; -1 none chosen
};

struct VDegreesCheck {
    std::string message;         // empty when the degrees are acceptable
    bool zeroMinutesAndSeconds;  // a longitude of exactly 360 degrees
    bool normalised;             // the sign moved into the hemisphere
};

// The degrees field was left. Latitudes beyond 90 and longitudes beyond 360
// give their message (the text stays); a longitude of +-360 zeroes the
// minutes and seconds; a negative value or "-0" becomes positive with the
// negative hemisphere (also after a message). withMessage false: the
// normalisation alone (the minutes or seconds field was left).
VDegreesCheck vCheckDegrees(VDMSFields& fields, int kind, unsigned decimals, bool withMessage = true);

// Radians from the fields; positive when no hemisphere is chosen.
double dDMSFieldsToRad(const VDMSFields& fields, int kind, unsigned decimals, HINSTANCE module = nullptr);
// The fields of an angle in radians (degrees without leading blanks).
VDMSFields vRadToDMSFields(double radians, int kind, unsigned decimals, HINSTANCE module = nullptr);
// The hemisphere letters: positive first.
void vDMSHemispheres(int kind, std::string& positive, std::string& negative, HINSTANCE module = nullptr);
// Whether the whole angle is within +-90 (latitude) or +-360 (longitude) degrees.
bool boDMSFieldsInRange(const VDMSFields& fields, int kind);
