#include "win/apps/dunmoth/quintabe/editors/pointdata.h"

#include <algorithm>
#include <cmath>

#include "classlib/base/numparse.h"
#include "indep/strutil/numtext.h"
#include "win/apps/dunmoth/quintabe/editors/edittexts.h"

namespace {

bool boBadModelChar(char c) { return c == ' ' || c == '<' || c == '>'; }

}  // namespace

VDmsTexts vDegreesToDms(double degrees) {
    VDmsTexts texts;
    texts.negative = degrees < 0;
    // In ten-thousandths of a second, so that the rounding of the seconds
    // carries into the minutes and degrees.
    const double units = std::round(std::fabs(degrees) * 3600.0 * 10000.0);
    const double wholeSeconds = std::floor(units / 10000.0);
    const double d = std::floor(wholeSeconds / 3600.0);
    const double m = std::floor((wholeSeconds - d * 3600.0) / 60.0);
    const double s = (units - (d * 3600.0 + m * 60.0) * 10000.0) / 10000.0;
    texts.degrees = strFormatFixed(d, 0);
    texts.minutes = strFormatFixed(m, 0);
    texts.seconds = strFormatFixed(s, 4);
    return texts;
}

double dFieldNumber(const std::string& text) {
    const char* p = text.c_str();
    double value = 0;
    return boScanDouble(p, value) && std::isfinite(value) ? value : 0;
}

double dDmsToDegrees(const VDmsTexts& texts) {
    const double value =
        dFieldNumber(texts.degrees) + (dFieldNumber(texts.minutes) + dFieldNumber(texts.seconds) / 60.0) / 60.0;
    return texts.negative ? -value : value;
}

std::string sAveragingMinutesText(double hours) {
    if (!(hours >= 0.025 && hours <= 1))
        hours = 0.025;
    return strFormatFixed(hours * 60.0, 1);
}

double dMinutesTextToHours(const std::string& text) { return dFieldNumber(text) / 60.0; }

std::string sAntennaModelText(const std::string& stored) {
    if (stored == "0")
        return kNoAntenna;
    std::string shown = stored.substr(0, kAntennaChars);
    std::replace_if(shown.begin(), shown.end(), boBadModelChar, '_');
    return shown;
}

std::string sAntennaNumberText(const std::string& storedModel, const std::string& storedNumber) {
    return storedModel == "0" && storedNumber == "0" ? kNoAntenna : storedNumber;
}

VAntennaModelSave vAntennaModelToSave(const std::string& text) {
    if (text == kNoAntenna)
        return {};
    if (static_cast<int>(text.size()) > kAntennaChars)
        return {text.substr(0, kAntennaChars), kTextAntennaModelTooLong};
    if (std::any_of(text.begin(), text.end(), boBadModelChar))
        return {{}, kTextAntennaModelBadChars};
    return {text};
}

std::string sAntennaNumberToSave(const std::string& text) {
    return text == kNoAntenna ? "0" : text.substr(0, kAntennaChars);
}
