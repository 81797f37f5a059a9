/*
 * Holds the default values of a configuration's records and converts positions and serial settings
 * between their stored form and texts or parts. The records with a Reset call it from their
 * constructors, so a new group starts from these defaults, one of which depends on the
 * configuration model. Angles are stored as signed decimal degrees; splitting them drops the sign
 * and joining them takes it as a separate flag. The serial codes are small numbers with one set of
 * words to show and another to send, and the parsers turn words back into codes.
 */
#include "halvork/core/group.h"

#include <cmath>

#include "halvork/core/model.h"
#include "platform/os/textcase.h"

namespace halvork {

void ComPortSettings::Reset() {
    Speed = 9600;
    StopBits = 1;
    DataBits = 8;
    Parity = 0;
    Flow = 0;
    RxInterfaceMode = kModeVavuzod;
    TxInterfaceMode = kModeVavuzod;
}

// Logs is not touched, so a record already in use keeps its log entries. AntModel is chosen at the
// moment of the call; a later change of the configuration model does not alter records made
// before.
void FileLog::Reset() {
    Enabled = false;
    Glonass = true;
    MinSat = 4;
    DataRate = 10.0;
    PtOnStartup = false;
    PtName.clear();
    PtNum = 0;
    AntModel = IsHalvorEDx() ? u"HvE_DX_Vert" : u"HvK_R_Vert";
    AntHgt = 0.0;
    AntSN.clear();
}

// Called on a port record, this restores the shared correction fields; CustomSetting, Settings and
// CustomPower of the derived record keep their values.
void Corrections::Reset() {
    CorrType = 0;
    RecFormat.clear();
    RecBaseID.clear();
    TraFormat = u"RTCA";
    TraDataRate = 1.0;
    TraDGPS = false;
    TraGLOCorr = true;
}

void RTKBaseLog::Reset() {
    Enabled = false;
    FixedPos = false;
    AvgMin = 3.0;
    CustomID = false;
    Format = u"RTCA";
    Id = u"AAAA";
}

bool BasePosition::SetLatitude(double degrees) {
    // The negated form also refuses NaN, for which both comparisons are false; "degrees < -90 ||
    // degrees > 90" would let it through.
    if (!(degrees >= -90.0 && degrees <= 90.0))
        return false;
    Latitude_ = degrees;
    return true;
}

// The range admits both the -180..180 and the 0..360 way of counting. The value is stored as
// given, so 350 and -10 stay different numbers.
bool BasePosition::SetLongitude(double degrees) {
    if (!(degrees >= -360.0 && degrees <= 360.0))
        return false;
    Longitude_ = degrees;
    return true;
}

// Adding 0.5 before floor rounds to the nearest millimetre for either sign: 1.2346 gives 1235.1,
// then 1.235, and -1.2346 gives -1234.1, then -1.235. There is no range check, and NaN stays NaN.
void BasePosition::SetHeight(double metres) { Height_ = std::floor(metres * 1000.0 + 0.5) * 0.001; }

namespace {
void Split(double value, int32_t* degrees, int32_t* minutes, double* seconds) {
    const Dms d = DegreesToDms(value);
    if (degrees)
        *degrees = d.Degrees;
    if (minutes)
        *minutes = d.Minutes;
    if (seconds)
        *seconds = d.Seconds;
}
}  // namespace

void BasePosition::GetLatitudeDms(int32_t* degrees, int32_t* minutes, double* seconds) const {
    Split(Latitude_, degrees, minutes, seconds);
}

void BasePosition::GetLongitudeDms(int32_t* degrees, int32_t* minutes, double* seconds) const {
    Split(Longitude_, degrees, minutes, seconds);
}

// The parts are a magnitude and the hemisphere is the flag: false, 33, 30, 0 stores -33.5. Since
// GetLatitudeDms gives no sign, a caller going the other way must take it from Latitude().
void BasePosition::SetLatitudeDms(bool north, int32_t degrees, int32_t minutes, double seconds) {
    const double value = DmsToDegrees(degrees, minutes, seconds);
    Latitude_ = north ? value : -value;
}

void BasePosition::SetLongitudeDms(bool east, int32_t degrees, int32_t minutes, double seconds) {
    const double value = DmsToDegrees(degrees, minutes, seconds);
    Longitude_ = east ? value : -value;
}

Dms DegreesToDms(double degrees) {
    const double a = std::fabs(degrees);
    Dms d{};
    d.Degrees = static_cast<int32_t>(std::floor(a));
    const double m = (a - d.Degrees) * 60.0;
    d.Minutes = static_cast<int32_t>(std::floor(m));
    d.Seconds = std::floor((m - d.Minutes) * 60.0 * 100000.0 + 0.5) * 0.00001;
    // The carry works on the rounded seconds. For 29.9999999999 the parts are 29, 59 and
    // 59.99999964, which rounds to 60; the result becomes 30, 0, 0.
    if (d.Seconds >= 60.0) {
        d.Seconds = 0.0;
        if (++d.Minutes == 60) {
            d.Minutes = 0;
            ++d.Degrees;
        }
    }
    return d;
}

// Expects parts of a magnitude, since minutes and seconds are added whatever the sign of degrees.
// 12, 30, 36 gives 12 + 0.5 + 0.01 = 12.51.
double DmsToDegrees(int32_t degrees, int32_t minutes, double seconds) {
    return degrees + minutes / 60.0 + seconds / 3600.0;
}

std::string FlowText(uint8_t flow) {
    switch (flow) {
        case 0: return "NONE";
        case 1: return "XON/XOFF";
        case 2: return IsHalvorEDx() ? "" : "HARDWARE";
        default: return "";
    }
}

std::string FlowCommandText(uint8_t flow) {
    switch (flow) {
        case 0: return "N";
        case 1: return "XON";
        case 2: return "CTS";
        default: return "";
    }
}

std::string ParityText(uint8_t parity) {
    switch (parity) {
        case 0: return "N";
        case 1: return "E";
        case 2: return "O";
        default: return "";
    }
}

namespace {
// The position of a word is its InterfaceMode code, so the order must stay that of the enum.
constexpr const char* kModeWords[] = {"CMR", "CMR+", "RTCA", "RTCM", "RTCMV3", "VAVUZOD", "NONE"};

uint8_t ModeOfWord(std::string_view word) {
    for (uint8_t i = 0; i < std::size(kModeWords); ++i)
        if (os::EqualsNoCase(word, kModeWords[i]))
            return i;
    return kModeVavuzod;
}
}  // namespace

std::string InterfaceModeText(uint8_t mode) { return mode < std::size(kModeWords) ? kModeWords[mode] : ""; }

// An empty word keeps its separators: hardware flow on a HalvorEDx gives "9600 8 N 1 " with a
// space at the end.
std::string ComPortSettingsText(const ComPortSettings& s) {
    return std::to_string(s.Speed) + " " + std::to_string(s.DataBits) + " " + ParityText(s.Parity) + " " +
           std::to_string(s.StopBits) + " " + FlowText(s.Flow);
}

// Reads back the words of FlowCommandText, along with NONE and OFF. Of the words FlowText shows,
// "XON/XOFF" and "HARDWARE" match nothing here and leave Flow as it was.
void ParseFlowText(ComPortSettings& s, std::string_view word) {
    if (os::EqualsNoCase(word, "N") || os::EqualsNoCase(word, "NONE") || os::EqualsNoCase(word, "OFF"))
        s.Flow = 0;
    else if (os::EqualsNoCase(word, "XON"))
        s.Flow = 1;
    else if (os::EqualsNoCase(word, "CTS"))
        s.Flow = 2;
}

void ParseParityText(ComPortSettings& s, std::string_view word) {
    if (os::EqualsNoCase(word, "N") || os::EqualsNoCase(word, "NONE"))
        s.Parity = 0;
    else if (os::EqualsNoCase(word, "E") || os::EqualsNoCase(word, "EVEN"))
        s.Parity = 1;
    else if (os::EqualsNoCase(word, "O") || os::EqualsNoCase(word, "ODD"))
        s.Parity = 2;
}

void ParseRxInterfaceMode(ComPortSettings& s, std::string_view word) { s.RxInterfaceMode = ModeOfWord(word); }
void ParseTxInterfaceMode(ComPortSettings& s, std::string_view word) { s.TxInterfaceMode = ModeOfWord(word); }

}  // namespace halvork
