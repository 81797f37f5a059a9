#pragma once
// The RINEX 2.11 observation header and the header texts that the
// observation and navigation headers share.

#include <string>

#include "classlib/gnss/nmodel.h"
#include "kestrova/convert/records.h"
#include "kestrova/convert/rinextext.h"

namespace kestrova {

// The header texts of one conversion, already cut to their fields. The
// navigation writers add their ionosphere and time-system values.
struct RinexHeaderInfo {
    std::string runBy;
    std::string markerName;
    std::string markerNumber;
    std::string antennaNumber;
    std::string antennaType;
    std::string receiverNumber;
    std::string receiverType;
    std::string receiverVersion;
    double deltaH = 0, deltaE = 0, deltaN = 0;
    std::string observer;
    std::string agency;
    std::string comments;

    bool ionPresent = false;
    double ionAlpha[4] = {};
    double ionBeta[4] = {};
    bool utcPresent = false;
    double utcA0 = 0, utcA1 = 0;
    int32_t utcRefSeconds = 0, utcRefWeek = 0, leapSeconds = 0;
    bool gloTimePresent = false;
    int32_t gloRefWeek = 0, gloRefSeconds = 0, gloLeapSeconds = 0;
    double gloTauC = 0;
};

RinexHeaderInfo BuildHeaderInfo(const PKestrovaOptions& opt, const NReceiverHeader& header);

// What the observation header says besides the texts.
struct ObsHeaderContent {
    bool dualFrequency = false;
    bool hasGPS = false;
    bool hasGLONASS = false;
    bool gpsOnly = false;
    bool noC2 = false;
    // False when no record holds a Doppler value: D1 and D2 are then no types.
    bool doppler = true;
};

void WriteObsHeader(RinexTextFile& file, const RinexHeaderInfo& info, const RinexObsStats& stats,
                    const PKestrovaProgramID& id, const ObsHeaderContent& content);

// The first 60 characters of the "PGM / RUN BY / DATE" line, dated now.
std::string MakePgmRunByDate(const PKestrovaProgramID& id, const std::string& runBy);

// A decimal text read in the C locale; text that is no number reads as 0.
double DecimalOrZero(const std::string& text);

}  // namespace kestrova
