// The log catalogue, trigger and port words, the format sets and the
// station-id rules.

#include <gtest/gtest.h>

#include "halvork/core/catalogue.h"
#include "halvork/core/model.h"
#include "halvork/core/tests/samplegroups.h"

namespace {

using namespace halvork;
using halvork::testing::ModelScope;


// Compares the catalogue functions with tables of expected words, codes and log lists, so that a
// changed name, period or order shows up as a mismatch in one row. A log is flattened here to one
// text of message name, trigger text and port name, which lets whole lists be written as strings
// and compared in order. Some texts depend on the configuration model, which is state the tests of
// this program share: a test that sets it has to put it back, through a ModelScope or by hand.
std::vector<std::string> Names(const LogList& logs)
{
    std::vector<std::string> names;
    for (const Log& l : logs)
        names.push_back(LogMessageName(l) + " " + LogTriggerText(l) + " " + LogPortName(l));
    return names;
}

TEST(LogCatalogue, NamesAndDescriptions)
{
    Log log;
    // The loop starts at 1 because code 0 has no name. Parsing each name back to its own code also
    // shows that no two codes share a name, since one of the two would then parse to the other's
    // code.
    for (int8_t code = 1; code <= kLastLogMessage; ++code) {
        log.Message = code;
        Log parsed;
        ParseLogMessageName(parsed, LogMessageName(log));
        EXPECT_EQ(parsed.Message, code) << LogMessageName(log);
    }
    log.Message = 28;
    EXPECT_EQ(LogMessageName(log), "gpgsv");
    EXPECT_EQ(LogDescription(28), "Velocity log");
    // 0 is the code an unknown name parses to, and -1 and 33 lie outside the catalogue on either
    // side. If the catalogue grows to 33, this list has to change.
    for (int8_t outside : {0, 33, -1}) {
        log.Message = outside;
        EXPECT_EQ(LogMessageName(log), "");
        EXPECT_EQ(LogDescription(outside), "");
    }
    EXPECT_TRUE(ParseLogMessageName(log, "GPGGA"));
    EXPECT_EQ(log.Message, 27);
    // An unknown name also returns true; it shows in Message, which goes from 27 to 0, not in the
    // result.
    EXPECT_TRUE(ParseLogMessageName(log, "bogus"));
    EXPECT_EQ(log.Message, 0);
}

TEST(LogCatalogue, GlonassDescriptionsFollowTheModel)
{
    {
        ModelScope model(1);
        EXPECT_EQ(LogDescription(6), "GLONASS almanac data");
        EXPECT_EQ(LogDescription(8), "GLONASS ephemeris data");
    }
    // 255 is the unset model and gives the same texts as 0. Code 9 lies just past the GLONASS
    // codes 6 to 8.
    for (uint8_t other : {0, 255}) {
        ModelScope model(other);
        EXPECT_EQ(LogDescription(7), "GLONASS clock information (Valid only for HalvorK RX receivers)");
        EXPECT_EQ(LogDescription(9), "GPS iono and clock data");
    }
    Log log;
    for (int8_t code = 0; code <= kLastLogMessage; ++code) {
        log.Message = code;
        EXPECT_EQ(IsGlonassLog(log), code >= 6 && code <= 8) << int(code);
    }
}

TEST(LogCatalogue, ModelIsUnsetUntilTheEntrySetsIt)
{
    // This test program sets the model only inside ModelScopes.
    EXPECT_EQ(GetConfigurationModel(), 255);
    // The call returns 1, the model just set, not the 255 it replaced.
    EXPECT_EQ(SetConfigurationModel(1), 1);
    EXPECT_EQ(GetConfigurationModel(), 1);
    // Without this the model would stay 1 for tests that run later in the same process.
    SetConfigurationModel(255);
}

TEST(LogCatalogue, TriggersAndPorts)
{
    const struct {
        int8_t trigger;
        double period;
        const char* text;
    } texts[] = {{0, 0.1, "ONTIME 0.1"}, {0, 60, "ONTIME 60.0"}, {0, 1, "ONTIME 1.0"},
                 {1, 5, "ONCHANGED"},    {2, 0, "ONNEW"},         {3, 0, ""}};
    // In these rows the period shows only with ONTIME and keeps at least one decimal: 60 gives
    // "60.0", while trigger 1 with a period of 5 gives plain ONCHANGED. Trigger 3 has no word and
    // gives an empty text.
    for (const auto& t : texts)
        EXPECT_EQ(LogTriggerText(Log{1, t.trigger, 0, t.period}), t.text);

    Log log{1, 0, 0, 1.0};
    // An accepted word stores trigger and period together, even though the ONNEW text shows no
    // period.
    EXPECT_TRUE(ParseLogTrigger(log, "onnew", 2.0));
    EXPECT_EQ(log.Trigger, 2);
    EXPECT_EQ(log.DataRate, 2.0);
    // A refused word changes neither field: the period stays 2.0 and does not become 9.0.
    EXPECT_FALSE(ParseLogTrigger(log, "ONCE", 9.0));
    EXPECT_EQ(log.Trigger, 2);
    EXPECT_EQ(log.DataRate, 2.0);

    const char* ports[] = {"COM1", "COM2", "AUX", "FILE", "XCOM2", "XCOM3"};
    // A port's code is its position in the array, so the order of the words is part of the check.
    for (int8_t p = 0; p < 6; ++p) {
        Log l{1, 0, 0, 0};
        std::string lower(ports[p]);
        // Parsing has to accept lower case while LogPortName gives upper case. The cast to
        // unsigned char is needed because std::tolower is undefined for negative char values.
        for (char& ch : lower)
            ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        EXPECT_TRUE(ParseLogPortName(l, lower));
        EXPECT_EQ(l.Port, p);
        EXPECT_EQ(LogPortName(l), ports[p]);
    }
    EXPECT_FALSE(ParseLogPortName(log, "COM3"));
    EXPECT_EQ(LogPortName(Log{1, 0, 6, 0}), "");
}

TEST(FormatSets, IndexesOfNames)
{
    // A name that matches no set, such as "RTCM", "RTCMV" or an empty one, falls back to 4, the
    // set of RTCM1819.
    const struct {
        const char16_t* name;
        int set;
    } cases[] = {
        {u"CMR", 0},           {u"CMR+", 1},         {u"CMRPLUS", 1},         {u"RTCA", 3},     {u"RTCM1819", 4},
        {u"RTCM2021", 5},      {u"RTCMV3", 6},       {u"NMEA Position", 7},   {u"NMEA Pos & Vel", 8},
        {u"NMEA All", 9},      {u"RTCM", 4},         {u"", 4},                {u"RTCMV", 4},
        {u"cmr", 0},           {u"cmrplus", 1},      {u"Rtcmv3", 6},          {u"nmea all", 9},  // any case
    };
    for (const auto& c : cases)
        EXPECT_EQ(CorrectionFormatIndex(c.name), c.set);
    // Sets 3 and 4 have both options, 5 only DGPS and 6 only GLONASS. The loop runs on to 10, one
    // past the highest index in the table above, where both must be off.
    for (int set = 0; set < 11; ++set) {
        EXPECT_EQ(FormatHasDgpsOption(set), set == 3 || set == 4 || set == 5) << set;
        EXPECT_EQ(FormatHasGlonassOption(set), set == 3 || set == 4 || set == 6) << set;
    }
}

TEST(FormatSets, AppendedLogs)
{
    using V = std::vector<std::string>;
    // Several rows switch on flags their set does not use, to show that these add nothing: set 0
    // with all three on still gives two logs. The period passed in, 2.0, goes to the observation
    // logs, while logs such as rtcaref and cmrref keep their own 10.0.
    const struct {
        int set;
        bool dgps, glonass, glonassData;
        V logs;
    } cases[] = {
        {3, true, true, false, {"rtcaref ONTIME 10.0 COM1", "rtcaobs ONTIME 2.0 COM1", "rtca1 ONTIME 2.0 COM1", "rtcaobs2 ONTIME 2.0 COM1"}},
        {3, false, false, true, {"rtcaref ONTIME 10.0 COM1", "rtcaobs ONTIME 2.0 COM1"}},
        {0, true, true, true, {"cmrobs ONTIME 2.0 COM1", "cmrref ONTIME 10.0 COM1"}},
        {1, false, false, false, {"cmrobs ONTIME 2.0 COM1", "cmrplus ONTIME 1.0 COM1"}},
        {4, true, true, false, {"rtcm1819 ONTIME 2.0 COM1", "rtcm3 ONTIME 10.0 COM1", "rtcm22 ONTIME 10.0 COM1", "rtcm1 ONTIME 2.0 COM1", "rtcm32 ONTIME 10.0 COM1"}},
        {5, true, true, true, {"rtcm2021 ONTIME 2.0 COM1", "rtcm3 ONTIME 10.0 COM1", "rtcm22 ONTIME 10.0 COM1", "rtcm1 ONTIME 2.0 COM1"}},
        {6, true, true, false, {"rtcm1004 ONTIME 2.0 COM1", "rtcm1006 ONTIME 10.0 COM1", "rtcm1033 ONTIME 10.0 COM1", "rtcm1012 ONTIME 2.0 COM1"}},
        {7, true, true, true, {"gpgga ONTIME 2.0 COM1"}},
        {8, false, false, false, {"gpgga ONTIME 2.0 COM1", "gpgsv ONTIME 2.0 COM1"}},
        {9, false, false, false, {"gpgga ONTIME 2.0 COM1", "gpgsv ONTIME 2.0 COM1", "gpgsa ONTIME 2.0 COM1", "gpvtg ONTIME 2.0 COM1", "gpzda ONTIME 2.0 COM1"}},
        {2, true, true, false, {"rangecmpb ONTIME 2.0 COM1", "almanacb ONCHANGED COM1", "rawephemb ONCHANGED COM1", "ionutcb ONCHANGED COM1", "extlevelsb ONTIME 60.0 COM1", "rxstatuseventb ONNEW COM1"}},
        {10, true, true, true, {}},
        {-1, true, true, true, {}},
    };
    for (const auto& c : cases) {
        LogList logs;
        AppendFormatLogs(logs, c.set, 2.0, kLogCom1, c.dgps, c.glonass, c.glonassData);
        EXPECT_EQ(Names(logs), c.logs) << "set " << c.set;
    }
    LogList file{Log{25, 0, 3, 1.0}};  // appended after what is there
    AppendFormatLogs(file, kSetFileRecording, 1.0, kLogFile, false, false, true);
    // One log was there before, the set brings six and glonassData three more, so the GLONASS logs
    // start at index 7. The size is asserted because the lines below index into the list.
    ASSERT_EQ(file.size(), 10u);
    EXPECT_EQ(LogMessageName(file[0]), "rtkpos");
    EXPECT_EQ(Names({file.begin() + 7, file.end()}),
              (V{"gloalmanacb ONCHANGED FILE", "gloclockb ONCHANGED FILE", "gloephemerisb ONCHANGED FILE"}));
}

TEST(FormatSets, InterfaceModeOfTheTransmitFormat)
{
    // Plain "RTCM" gives no mode here, although CorrectionFormatIndex takes it for set 4.
    const struct {
        const char16_t* format;
        const char* mode;
    } cases[] = {{u"CMR", "CMR"},   {u"cmr+", "CMR"},      {u"CMRPLUS", "CMR"},    {u"Rtca", "RTCA"},
                 {u"RTCMV3", "RTCMV3"}, {u"rtcm1819", "RTCM"}, {u"RTCM2021", "RTCM"}, {u"RTCM", ""}, {u"", ""}};
    for (const auto& c : cases) {
        Corrections port;
        port.TraFormat = c.format;
        EXPECT_EQ(InterfaceModeOfFormat(port), c.mode);
    }
}

TEST(StationIds, RulesOfEachFormat)
{
    // With partial set, an id that is still too short passes: "AB1" and "" are fine for RTCA until
    // the id has to be complete. Numeric ids are digits only, up to 31 for the CMR formats and
    // 1023 for RTCM and RTCMV3; the row of twenty nines shows that a number too big for an integer
    // is refused, not wrapped into range.
    const struct {
        const char16_t* format;
        const char16_t* id;
        bool partial, valid;
    } cases[] = {
        {u"RTCA", u"AB12", false, true},  {u"rtca", u"ab12", false, true}, {u"RTCA", u"AB1", false, false},
        {u"RTCA", u"AB1", true, true},    {u"RTCA", u"A-12", false, false}, {u"RTCA", u"", true, true},
        {u"RTCA", u"", false, false},     {u"CMR", u"31", false, true},     {u"CMR", u"32", false, false},
        {u"CMR+", u"0", false, true},     {u"CMRPLUS", u"31", false, true}, {u"CMR", u"3.0", false, false},
        {u"RTCM", u"1023", false, true},  {u"RTCM", u"1024", false, false}, {u"RTCM", u"12a", false, false},
        {u"RTCMV3", u"1023", false, true}, {u"RTCMV3", u"1024", false, false}, {u"RTCM", u"", true, true},
        {u"RTCM", u"1e3", false, false},  {u"RTCM", u" 7", false, false},   {u"RTCM", u"-1", false, false},
        {u"RTCM", u"99999999999999999999", false, false},
        {u"SBAS", u"anything", false, true}, {u"NONE", u"", true, true},    {u"omnistar", u"x", false, true},
        {u"RTCM1819", u"1", false, false},   {u"RTCM2021", u"1", false, false}, {u"", u"1", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsValidStationId(c.format, c.id, c.partial), c.valid)
            << std::string(c.format, c.format + std::char_traits<char16_t>::length(c.format)) << " "
            << std::string(c.id, c.id + std::char_traits<char16_t>::length(c.id));
    }
    EXPECT_EQ(DefaultStationId(u"rtca"), u"AAAA");
    // 0 lies in the range of each of these formats, so the default passes IsValidStationId.
    for (const char16_t* zero : {u"RTCM", u"CMR", u"CMR+", u"cmrplus", u"RTCMV3"})
        EXPECT_EQ(DefaultStationId(zero), u"0");
    for (const char16_t* none : {u"OMNISTAR", u"CDGPS", u"SBAS", u"AUTO", u"NONE", u"RTCM1819"})
        EXPECT_EQ(DefaultStationId(none), u"");
}

}  // namespace
