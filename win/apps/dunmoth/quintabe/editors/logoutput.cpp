/*
 * Holds the output a log starts with in each dialect and turns periods, ports and triggers into
 * checks and display texts. It keeps no state: the results depend on the arguments and two
 * constant tables.
 */
#include "win/apps/dunmoth/quintabe/editors/logoutput.h"

#include <cmath>
#include <iterator>

#include "classlib/base/numparse.h"
#include "indep/strutil/numtext.h"
#include "win/apps/dunmoth/quintabe/editors/edittexts.h"

namespace {

constexpr VLogDefaultOutput kOnChange{kTriggerOnChange, 0, kPortDataCard};
constexpr VLogDefaultOutput Card(double period) { return {kTriggerOnTime, period, kPortDataCard}; }
constexpr VLogDefaultOutput Com2(double period) { return {kTriggerOnTime, period, kPortCom2}; }

// Index by index as the dialects' log-name tables list the logs.
constexpr VLogDefaultOutput kPlain[] = {
    Card(10), kOnChange, Card(10), kOnChange, Com2(1), Com2(10),
    Com2(1),  Com2(10),  Com2(1),  Com2(10),  Com2(10), Com2(1),
};
// The two tables differ in length and order, 12 entries against 16. Index 4 is COM2 each second in
// the plain one but on change to the card here, so an index means nothing without its dialect.
constexpr VLogDefaultOutput kIs[] = {
    Card(10), kOnChange, Card(10), kOnChange, kOnChange, Com2(1),  Com2(10), Com2(1),
    Com2(1),  Com2(10),  Com2(1),  Com2(1),   Com2(10),  Com2(10), Com2(1),  Com2(10),
};

bool boHasFraction(double value) { return value != std::floor(value); }

}  // namespace

VLogDefaultOutput vDefaultLogOutput(bool plainDialect, int logIndex) {
    const int count = plainDialect ? static_cast<int>(std::size(kPlain)) : static_cast<int>(std::size(kIs));
    // Port 0 is given explicitly because the struct's own default is the data card.
    if (logIndex < 0 || logIndex >= count)
        return {kTriggerOnChange, 0, 0};
    return (plainDialect ? kPlain : kIs)[logIndex];
}

VPeriodCheck vCheckPeriodText(const std::string& text) {
    const char* p = text.c_str();
    double value = 0;
    // A text without a number is put back to the picker's default of one second.
    if (!boScanDouble(p, value) || std::isnan(value))
        return {kTextPeriodRange, "1"};
    if (value > 3600)
        return {kTextPeriodRange, "3600"};
    if (value < 0.1)
        return {kTextPeriodRange, "0.1"};
    // Below one second only whole tenths pass: 0.5 becomes 5 and is taken, 0.25 becomes 2.5 and is
    // replaced by "1".
    if (value > 0.1 && value < 1 && boHasFraction(value * 10))
        return {kTextPeriodTenths, "1"};
    if (value >= 1 && boHasFraction(value))
        return {kTextPeriodWhole, "1"};
    return {};
}

std::string sPeriodText(double period) {
    // 0.5 gives "0.50" and 10 gives "10".
    return boHasFraction(period) ? strFormatFixed(period, 2) : strFormatFixed(period, 0);
}

std::string sDestinationText(int32_t port, const std::string& unknown) {
    switch (port) {
    case kPortCom1: return "COM1";
    case kPortCom2: return "COM2";
    case kPortDataCard: return "Data Card";
    default: return unknown;
    }
}

std::string sIntervalText(int32_t trigger, double period, const std::string& unknown) {
    if (trigger == kTriggerOnChange)
        return "ONCHANGED";
    if (trigger != kTriggerOnTime)
        return unknown;
    // The fraction is cut before formatting so that it cannot round up: 2.7 shows as "ONTIME 2".
    if (period >= 1)
        return "ONTIME " + strFormatFixed(std::trunc(period), 0);
    return "ONTIME " + strFormatFixed(period, 2);
}
