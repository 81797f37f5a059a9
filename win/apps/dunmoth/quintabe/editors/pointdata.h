#pragma once
// The texts of the Position and Point pages and the values they save: an
// angle as degrees, minutes, seconds and hemisphere, the averaging time in
// minutes, the antenna's model and number. A field the user did not change
// saves the value it was loaded from, so opening and confirming a
// configuration never rewrites what is stored.

#include <cstdint>
#include <string>

#include "win/apps/dunmoth/quintabe/records.h"

struct VDmsTexts {
    std::string degrees, minutes, seconds;  // whole, whole, four decimals
    bool negative = false;                  // "S" or "W"
    bool operator==(const VDmsTexts&) const = default;
};

// The angle cut into whole degrees and minutes and seconds to 1/10000,
// rounded as a whole so that seconds never show 60.
VDmsTexts vDegreesToDms(double degrees);
// degrees + (minutes + seconds / 60) / 60, negated for the negative
// hemisphere; a field without a number counts as 0.
double dDmsToDegrees(const VDmsTexts& texts);

// A field's number (its leading number; 0 when there is none).
double dFieldNumber(const std::string& text);
int32_t iFieldInt(const std::string& text);

// The averaging time (hours) as the Time field shows it, in minutes with one
// decimal; a time outside 0.025 to 1 hour shows 0.025 hour (1.5 minutes).
std::string sAveragingMinutesText(double hours);

// The Time field's minutes as hours.
double dMinutesTextToHours(const std::string& text);

// "<None>" for the stored model "0"; else its first 16 characters with each
// blank, '<' and '>' shown as '_'.
inline constexpr const char* kNoAntenna = "<None>";
inline constexpr int kAntennaChars = 16;
std::string sAntennaModelText(const std::string& stored);
// "<None>" when model and number are both "0"; else the number.
std::string sAntennaNumberText(const std::string& storedModel, const std::string& storedNumber);

// The model to store from the field's text, and the message that says what
// was changed (0 when nothing was).
struct VAntennaModelSave {
    std::string model;
    unsigned message = 0;
};
VAntennaModelSave vAntennaModelToSave(const std::string& text);
// The number to store: "<None>" as "0", at most 16 characters.
std::string sAntennaNumberToSave(const std::string& text);

// The Position page's fields. status: 0 none, 1 fixed known, 2 fixed
// averaged, -1 no button chosen.
struct VPositionTexts {
    int status = 0;
    VDmsTexts latitude, longitude;
    std::string height, time, horizontal, vertical;
    bool operator==(const VPositionTexts&) const = default;
};
VPositionTexts vPositionTexts(const PositionInfoBlock& stored);
// What the page saves: each value as the fields say when the user changed
// them since `loaded`, else the value stored; the status as chosen (0 when
// none is). Without `loaded` (a new configuration) every value is as shown.
PositionInfoBlock vPositionToSave(const VPositionTexts& now, const VPositionTexts* loaded,
                                  const PositionInfoBlock& stored);

// The Point page's fields; minSats is the chosen entry of "1" to "9".
struct VSiteTexts {
    bool include = false, autoLog = false;
    std::string model, height, number, minSats, cutoff;
    bool operator==(const VSiteTexts&) const = default;
};
inline constexpr const char* kDefaultMinSats = "4";
VSiteTexts vSiteTexts(const StaticSiteInfoBlock& stored);
// What the page saves, as for the position; the site name is kept. message:
// what was changed in the antenna model (0 when nothing was).
struct VSiteSave {
    StaticSiteInfoBlock site;
    unsigned message = 0;
};
VSiteSave vSiteToSave(const VSiteTexts& now, const VSiteTexts* loaded, const StaticSiteInfoBlock& stored);
