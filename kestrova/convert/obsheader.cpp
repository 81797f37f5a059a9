/*
 * Turns the conversion options, the receiver's header and the statistics of the observations into
 * the lines of the observation header. BuildHeaderInfo first collects the texts, cut to their
 * fields, and WriteObsHeader then prints them in a fixed order with the values from the
 * statistics. Those include the last epoch and the counts per satellite, so they must be complete
 * before the header is written. One list of observation types drives both the types line and the
 * count columns, which keeps the two in step.
 */
#include "kestrova/convert/obsheader.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <iterator>
#include <locale.h>
#include <string>
#include <vector>

#include "classlib/base/numparse.h"
#include "kestrova/convert/obsepoch.h"

namespace kestrova {

namespace {

std::string Text(const NCString& s, size_t width) { return Bounded(s.Chars(), width); }

std::string Fixed3(double value)
{
    // %14.4f cannot hold every double; a value too wide for its field would
    // shift every column after it.
    char buf[64];
    // Written as a negated range test so that NaN, which fails both comparisons, also becomes 0.
    if (!(value > -1e9 && value < 1e9))
        value = 0.0;
    std::snprintf(buf, sizeof buf, "%14.4f", value);
    return buf;
}

void TimeLine(RinexTextFile& file, const NGPSTime& t, const char* label)
{
    const EpochCalendar c = CalendarOf(t);
    char buf[96];
    // Five integers of 6, seconds of 13 and 5 blanks put the time system in columns 49 to 51.
    std::snprintf(buf, sizeof buf, "%6d%6d%6d%6d%6d%13.7f     GPS", c.year, c.month, c.day, c.hour,
                  c.minute, c.seconds);
    file.HeaderLine(buf, label);
}

}  // namespace

double DecimalOrZero(const std::string& text)
{
    double v = 0;
    // The parse result decides, so whatever a failed parse leaves in v is never returned.
    return boParseDouble(text.c_str(), &v) ? v : 0.0;
}

RinexHeaderInfo BuildHeaderInfo(const PKestrovaOptions& opt, const NReceiverHeader& header)
{
    RinexHeaderInfo info;
    // The option named agency becomes the run-by text; the agency printed beside the observer
    // comes from the organization option below.
    info.runBy = Bounded(opt.agency, field::kAgency);
    info.markerName = Bounded(opt.markerName, field::kMarkerName);
    info.markerNumber = Bounded(opt.markerNumber, field::kMarkerNumber);
    info.antennaNumber = Bounded(opt.antennaSerial, field::kAntennaSerial);
    info.antennaType = Bounded(opt.antennaType, field::kAntennaType);
    info.receiverNumber = Text(header.receiverSerial, field::kReceiverText);
    info.receiverType = Text(header.receiverModel, field::kReceiverText);
    info.receiverVersion = Text(header.receiverVersion, field::kReceiverText);
    info.deltaH = DecimalOrZero(opt.antennaHeight);
    info.deltaE = DecimalOrZero(opt.eastOffset);
    info.deltaN = DecimalOrZero(opt.northOffset);
    info.observer = Bounded(opt.observer, field::kObserver);
    info.agency = Bounded(opt.organization, field::kOrganization);
    info.comments = Bounded(opt.comments, field::kComments);
    return info;
}

std::string MakePgmRunByDate(const PKestrovaProgramID& id, const std::string& runBy)
{
    char name[sizeof id.name];
    // Works on a copy so that a terminator can be forced into the last byte before the name is
    // used as a C string.
    std::memcpy(name, id.name, sizeof name);
    name[sizeof name - 1] = '\0';
    // Four digits at most: an 8-character name, " v", 4 digits, a dot and 4 digits make 19
    // characters, within the 20-column field. A major of 12345 prints as 1234.
    const std::string major = std::to_string(id.major).substr(0, 4);
    const std::string minor = std::to_string(id.minor).substr(0, 4);
    const std::string program = std::string(name) + " v" + major + "." + minor;

    // Stays empty when the local time or the locale cannot be had, which leaves the date column
    // blank.
    char date[32] = "";
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (localtime_r(&now, &local)) {
        // Month names in English whatever the user's locale.
        locale_t c = newlocale(LC_ALL_MASK, "C", nullptr);
        if (c) {
            // A result of 0 leaves the buffer's contents unspecified, so it is emptied again.
            if (strftime_l(date, sizeof date, "%d-%b-%y %H:%M", &local, c) == 0)
                date[0] = '\0';
            freelocale(c);
        }
    }
    char line[64];
    // Each field is both padded and cut to 20, so the line is exactly 60 characters for any input.
    std::snprintf(line, sizeof line, "%-20.20s%-20.20s%-20.20s", program.c_str(), runBy.c_str(),
                  date);
    return line;
}

void WriteObsHeader(RinexTextFile& file, const RinexHeaderInfo& info, const RinexObsStats& stats,
                    const PKestrovaProgramID& id, const ObsHeaderContent& content)
{
    // gpsOnly wins over the satellites seen: a file with both systems is then headed GPS, as is
    // one with neither.
    const bool glonass = content.hasGLONASS && !content.gpsOnly;
    const char* system = glonass && content.hasGPS ? "MIXED" : glonass ? "R (GLONASS)" : "GPS";
    char buf[128];
    std::snprintf(buf, sizeof buf, "     2.11           OBSERVATION DATA    %s", system);
    file.HeaderLine(buf, "RINEX VERSION / TYPE");
    file.HeaderLine(MakePgmRunByDate(id, info.runBy), "PGM / RUN BY / DATE");
    WriteCommentLines(file, info.comments);
    file.HeaderLine(info.markerName, "MARKER NAME");
    file.HeaderLine(info.markerNumber, "MARKER NUMBER");
    std::snprintf(buf, sizeof buf, "%-20.20s%-40.40s", info.observer.c_str(), info.agency.c_str());
    file.HeaderLine(buf, "OBSERVER / AGENCY");
    std::snprintf(buf, sizeof buf, "%-20.20s%-20.20s%-20.20s", info.receiverNumber.c_str(),
                  info.receiverType.c_str(), info.receiverVersion.c_str());
    file.HeaderLine(buf, "REC # / TYPE / VERS");
    std::snprintf(buf, sizeof buf, "%-20.20s%-20.20s", info.antennaNumber.c_str(),
                  info.antennaType.c_str());
    file.HeaderLine(buf, "ANT # / TYPE");
    const double* p = stats.approxPosition;
    file.HeaderLine(Fixed3(p[0]) + Fixed3(p[1]) + Fixed3(p[2]), "APPROX POSITION XYZ");
    file.HeaderLine(Fixed3(info.deltaH) + Fixed3(info.deltaE) + Fixed3(info.deltaN),
                    "ANTENNA: DELTA H/E/N");
    std::snprintf(buf, sizeof buf, "%6d%6d", 1, 1);
    file.HeaderLine(buf, "WAVELENGTH FACT L1/2");

    // Satellite numbers start at 1 and the statistics arrays at 0, hence n - 1 here and below.
    const int lastListed = content.gpsOnly ? 32 : kSatelliteSlots;
    int listed[kSatelliteSlots];
    int count = 0;
    for (int n = 1; n <= lastListed; ++n)
        if (stats.satEpochs[n - 1] != 0)
            listed[count++] = n;
    const int l2Factor = content.dualFrequency ? 1 : 0;
    int at = 0;
    // Seven satellites fill the line: 18 + 7 * 6 = 60 columns. 16 satellites give lines of 7, 7
    // and 2, and with none the loop still writes one line with a count of 0.
    do {
        const int k = std::min(7, count - at);
        std::string line;
        std::snprintf(buf, sizeof buf, "%6d%6d%6d", 1, l2Factor, k);
        line = buf;
        for (int j = 0; j < k; ++j) {
            const int n = listed[at + j];
            std::snprintf(buf, sizeof buf, "   %c%2d", SatelliteSystem(n), SatelliteLabelNumber(n));
            line += buf;
        }
        file.HeaderLine(line, "WAVELENGTH FACT L1/2");
        at += k;
    } while (at < count);

    // The types in the order of the records, each with the kinds of value
    // counted for it.
    struct ObsType {
        const char* name;
        // alsoKind repeats kind when a type has a single counter; a different value means that
        // both counters are added.
        ObsValueKind kind, alsoKind;
    };
    // This order has to match the fields FormatObsEpoch writes, and the content flags its layout,
    // or readers would assign values to the wrong types.
    std::vector<ObsType> types = {{"L1", kValueL1, kValueL1}};
    if (content.dualFrequency)
        types.push_back({"L2", kValueL2, kValueL2});
    // CountObsValues keeps C2 and P2 apart whatever the layout, but with noC2 the records hold
    // every L2 code as P2, so that column takes both counters.
    types.push_back({"C1", kValueC1, kValueC1});
    if (content.dualFrequency && content.noC2)
        types.push_back({"P2", kValueC2, kValueP2});
    else if (content.dualFrequency)
        types.insert(types.end(), {{"C2", kValueC2, kValueC2}, {"P2", kValueP2, kValueP2}});
    if (content.doppler)
        types.push_back({"D1", kValueD1, kValueD1});
    if (content.doppler && content.dualFrequency)
        types.push_back({"D2", kValueD2, kValueD2});
    std::string typesLine;
    std::snprintf(buf, sizeof buf, "%6d", static_cast<int>(types.size()));
    typesLine = buf;
    for (const ObsType& t : types)
        typesLine = typesLine + "    " + t.name;
    file.HeaderLine(typesLine, "# / TYPES OF OBSERV");

    // Without an interval the optional INTERVAL line is left out.
    if (stats.interval > 0 && stats.interval < 1e6) {
        std::snprintf(buf, sizeof buf, "%10.3f", stats.interval);
        file.HeaderLine(buf, "INTERVAL");
    }
    TimeLine(file, stats.firstEpoch, "TIME OF FIRST OBS");
    TimeLine(file, stats.lastEpoch, "TIME OF LAST OBS");
    std::snprintf(buf, sizeof buf, "%6d", count);
    file.HeaderLine(buf, "# OF SATELLITES");
    // The values of each type written for the satellite, in the order of
    // the types line.
    for (int j = 0; j < count; ++j) {
        const int n = listed[j];
        const int32_t* v = stats.satValues[n - 1];
        std::string line;
        std::snprintf(buf, sizeof buf, "   %c%2d", SatelliteSystem(n), SatelliteLabelNumber(n));
        line = buf;
        for (const ObsType& t : types) {
            // With noC2, 40 C2 values and 2 P2 values print as 42 under P2; the test keeps
            // single-counter types from being counted twice.
            const int32_t values = v[t.kind] + (t.alsoKind != t.kind ? v[t.alsoKind] : 0);
            // The cap keeps the number within its 6 columns, so later counts stay under their
            // types.
            std::snprintf(buf, sizeof buf, "%6d", std::min(values, 999999));
            line += buf;
        }
        file.HeaderLine(line, "PRN / # OF OBS");
    }
    file.HeaderLine("", "END OF HEADER");
}

}  // namespace kestrova
