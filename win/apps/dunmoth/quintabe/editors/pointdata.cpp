/*
 * Converts stored position and site records to the texts of edit fields and back. Texts show fewer
 * digits than the records hold, so the save functions also take the texts as loaded: a number
 * whose text is unchanged keeps its stored value instead of being parsed again. Without loaded
 * texts the fields alone count. Unreadable numbers become 0, and antenna problems come back as a
 * message number for the caller to show.
 */
#include "win/apps/dunmoth/quintabe/editors/pointdata.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

#include "classlib/base/numparse.h"
#include "indep/strutil/numtext.h"
#include "win/apps/dunmoth/quintabe/editors/edittexts.h"

namespace {

bool boBadModelChar(char c) { return c == ' ' || c == '<' || c == '>'; }

}  // namespace

VDmsTexts vDegreesToDms(double degrees) {
    VDmsTexts texts;
    // The sign is kept apart because the degrees alone can lose it: -0.5 gives "0" degrees and
    // "30" minutes.
    texts.negative = degrees < 0;
    // In ten-thousandths of a second, so that the rounding of the seconds
    // carries into the minutes and degrees.
    const double units = std::round(std::fabs(degrees) * 3600.0 * 10000.0);
    // 59.99999 seconds round to 600000 units, which is 60 whole seconds, so the texts read 1
    // minute and "0.0000" seconds, never "60.0000".
    const double wholeSeconds = std::floor(units / 10000.0);
    const double d = std::floor(wholeSeconds / 3600.0);
    const double m = std::floor((wholeSeconds - d * 3600.0) / 60.0);
    const double s = (units - (d * 3600.0 + m * 60.0) * 10000.0) / 10000.0;
    texts.degrees = strFormatFixed(d, 0);
    texts.minutes = strFormatFixed(m, 0);
    texts.seconds = strFormatFixed(s, 4);
    return texts;
}

// Text without a number, NaN and infinity all give 0, so a record never receives a value that is
// not finite.
double dFieldNumber(const std::string& text) {
    const char* p = text.c_str();
    double value = 0;
    return boScanDouble(p, value) && std::isfinite(value) ? value : 0;
}

int32_t iFieldInt(const std::string& text) {
    const char* p = text.c_str();
    long value = 0;
    if (!boScanInt(p, value))
        return 0;
    // Where long is wider than 32 bits, a large number is held at the limit instead of wrapping in
    // the cast.
    return static_cast<int32_t>(std::clamp<long>(value, INT32_MIN, INT32_MAX));
}

double dDmsToDegrees(const VDmsTexts& texts) {
    const double value =
        dFieldNumber(texts.degrees) + (dFieldNumber(texts.minutes) + dFieldNumber(texts.seconds) / 60.0) / 60.0;
    // The sign applies to the whole sum: negative with 0 degrees and 30 minutes gives -0.5.
    return texts.negative ? -value : value;
}

std::string sAveragingMinutesText(double hours) {
    // Written as a negation so that NaN, which fails every comparison, also falls back to 0.025
    // hours, shown as "1.5" minutes.
    if (!(hours >= 0.025 && hours <= 1))
        hours = 0.025;
    return strFormatFixed(hours * 60.0, 1);
}

double dMinutesTextToHours(const std::string& text) { return dFieldNumber(text) / 60.0; }

std::string sAntennaModelText(const std::string& stored) {
    if (stored == "0")
        return kNoAntenna;
    // Cutting the text and replacing the refused characters makes the shown model one that
    // vAntennaModelToSave accepts unchanged.
    std::string shown = stored.substr(0, kAntennaChars);
    std::replace_if(shown.begin(), shown.end(), boBadModelChar, '_');
    return shown;
}

std::string sAntennaNumberText(const std::string& storedModel, const std::string& storedNumber) {
    // Both must be "0" to mean no antenna; beside a real model, the number "0" is shown as it is.
    return storedModel == "0" && storedNumber == "0" ? kNoAntenna : storedNumber;
}

VAntennaModelSave vAntennaModelToSave(const std::string& text) {
    if (text == kNoAntenna)
        return {};
    // A long model is cut and still saved with its message, while one with refused characters is
    // saved empty.
    if (static_cast<int>(text.size()) > kAntennaChars)
        return {text.substr(0, kAntennaChars), kTextAntennaModelTooLong};
    if (std::any_of(text.begin(), text.end(), boBadModelChar))
        return {{}, kTextAntennaModelBadChars};
    return {text};
}

std::string sAntennaNumberToSave(const std::string& text) {
    return text == kNoAntenna ? "0" : text.substr(0, kAntennaChars);
}

VPositionTexts vPositionTexts(const PositionInfoBlock& stored) {
    VPositionTexts t;
    t.status = stored.positionStatus >= 0 && stored.positionStatus <= 2 ? stored.positionStatus : -1;
    t.latitude = vDegreesToDms(stored.latitude);
    t.longitude = vDegreesToDms(stored.longitude);
    t.height = strFormatFixed(stored.height, 4);
    t.time = sAveragingMinutesText(stored.time);
    t.horizontal = strFormatFixed(stored.horizontal, 1);
    t.vertical = strFormatFixed(stored.vertical, 1);
    return t;
}

PositionInfoBlock vPositionToSave(const VPositionTexts& now, const VPositionTexts* loaded,
                                  const PositionInfoBlock& stored) {
    const VPositionTexts shown = loaded ? *loaded : VPositionTexts{};
    // The parameter types are open because this compares single texts as well as whole degree,
    // minute and second groups. A stored height of 12.34567 is shown as "12.3457", and this keeps
    // its last digit if the field is not edited.
    auto kept = [&](const auto& text, const auto& before) { return loaded && text == before; };
    auto value = [&](const std::string& text, const std::string& before, double was) {
        return kept(text, before) ? was : dFieldNumber(text);
    };
    PositionInfoBlock p;
    // The status is not kept like the numbers: the -1 shown for an unknown stored status is saved
    // as 0.
    p.positionStatus = now.status == 1 || now.status == 2 ? now.status : 0;
    p.latitude = kept(now.latitude, shown.latitude) ? stored.latitude : dDmsToDegrees(now.latitude);
    p.longitude = kept(now.longitude, shown.longitude) ? stored.longitude : dDmsToDegrees(now.longitude);
    p.height = value(now.height, shown.height, stored.height);
    // A stored time of 2 hours is shown as "1.5" minutes, yet stays 2 hours unless the text is
    // changed.
    p.time = kept(now.time, shown.time) ? stored.time : dMinutesTextToHours(now.time);
    p.horizontal = value(now.horizontal, shown.horizontal, stored.horizontal);
    p.vertical = value(now.vertical, shown.vertical, stored.vertical);
    return p;
}

VSiteTexts vSiteTexts(const StaticSiteInfoBlock& stored) {
    VSiteTexts t;
    t.include = stored.siteStatus != 0;
    t.autoLog = stored.autoLogSite != 0;
    const std::string model(FieldText(stored.antennaModel));
    t.model = sAntennaModelText(model);
    t.height = strFormatFixed(stored.antennaHeight, 4);
    t.number = sAntennaNumberText(model, std::string(FieldText(stored.antennaNumber)));
    // A count outside 1 to 9 is shown as the default text; the record itself changes only when
    // that field is edited.
    t.minSats = stored.minSats >= 1 && stored.minSats <= 9 ? std::to_string(stored.minSats) : kDefaultMinSats;
    t.cutoff = std::to_string(stored.eCutoff);
    return t;
}

VSiteSave vSiteToSave(const VSiteTexts& now, const VSiteTexts* loaded, const StaticSiteInfoBlock& stored) {
    const VSiteTexts shown = loaded ? *loaded : VSiteTexts{};
    auto kept = [&](const std::string& text, const std::string& before) { return loaded && text == before; };
    VSiteSave save;
    StaticSiteInfoBlock& s = save.site;
    // The site name has no text among the fields, so it is carried over from the stored record.
    SetFieldText(s.siteName, FieldText(stored.siteName));
    s.siteStatus = now.include ? 1 : 0;
    s.autoLogSite = now.autoLog ? 1 : 0;
    const VAntennaModelSave model = vAntennaModelToSave(now.model);
    // Model and number go through their texts each time, without the unchanged check that the
    // numeric fields have.
    SetFieldText(s.antennaModel, model.model);
    save.message = model.message;
    s.antennaHeight = kept(now.height, shown.height) ? stored.antennaHeight : dFieldNumber(now.height);
    SetFieldText(s.antennaNumber, sAntennaNumberToSave(now.number));
    s.minSats = kept(now.minSats, shown.minSats) ? stored.minSats : iFieldInt(now.minSats);
    s.eCutoff = kept(now.cutoff, shown.cutoff) ? stored.eCutoff : iFieldInt(now.cutoff);
    return save;
}
