/*
 * Checks how receiver replies become an ISGroup, from single fields up to a full send and
 * download. The parser tests feed hand-written replies: ParseGroupComConfig fills the ports' line
 * settings and modes, and ParseGroupDefinition then reads the group, its logs and the role of each
 * port. Where both are used, the settings must be parsed first, because the definition moves them
 * to the rover port that needs them. The last tests send a group to a simulated receiver, download
 * it, and compare it with what AsDownloaded says can survive the trip.
 */
#include "halvork/link/download.h"

#include <gtest/gtest.h>

#include "halvork/link/replyfields.h"
#include "halvork/link/tests/groups.h"
#include "halvork/link/tests/linkfixture.h"

namespace halvork {
namespace {

using testing::Boxes;
using testing::SimLink;

// Holds no double quote, so the first one in a built reply is that of the group name, which is
// where ReplyFields starts.
constexpr const char* kHead = "log groupdefa\r\n<OK\r\n#GROUPDEFA,COM1,0,0.0,FINE,0,0.000,00000000,0000,0;";

// A definition: name, then fields 2..21 from `middle`, then the logs.
std::string Definition(const std::string& middle, const std::string& logs = "0") {
    // The checksum follows the last field without a comma. With no logs that field reads
    // "0*1a2b3c4d", so the count has to be taken from its leading digits.
    return std::string(kHead) + "\"POWERUP\"," + middle + "," + logs + "*1a2b3c4d\r\n";
}
// Fields 2..21 with the mode flags, the three position numbers and the site.
std::string Middle(const char* flags, const char* position = "0,0,0") {
    // Counting the name as field 1: the antenna height is field 5, the elevation mask 6, the
    // satellite minimum 7, the flags 8, the position 10 to 12, the site 14, the format 15 and the
    // station id 16.
    return std::string("0,\"SN1\",\"ANT\",1.5000,10.7,6,") + flags + ",0," + position + ",0,\"Site\",RTCA,\"AB12\",0,0,0,0,0";
}

TEST(HalvorkReplyFields, EmptyFieldsCountAndTheLogEndsAtItsLine) {
    // The text up to the first quote is dropped, including a comma, and "next,line" lies behind
    // the line end. Quotes stay on the fields; taking them off is the caller's task.
    ReplyFields f("echo, \"a\",,b,\"c\"\r\nnext,line");
    EXPECT_EQ(f.Next(), "\"a\"");
    EXPECT_EQ(f.Next(), "");
    EXPECT_EQ(f.Next(), "b");
    EXPECT_EQ(f.Next(), "\"c\"");
    EXPECT_EQ(f.Next(), std::nullopt);
    EXPECT_EQ(ReplyFields("no quote at all").Next(), std::nullopt);
    // Each text is read three ways: as decimal, integer and hexadecimal. "10.7" gives 10.7, 10 and
    // 0x10, since the last two stop at the point. "3f*12" shows the hexadecimal reader going on
    // over the f where the others stop.
    const std::tuple<const char*, double, long, unsigned long> numbers[] = {
        {"10.7", 10.7, 10, 0x10}, {"3f*12", 3, 3, 0x3f}, {"", 0, 0, 0}, {"x1", 0, 0, 0}, {"-2.5e1", -25, -2, 0}};
    for (const auto& [text, number, integer, hex] : numbers) {
        EXPECT_DOUBLE_EQ(NumberField(text), number) << text;
        EXPECT_EQ(IntegerField(text), integer) << text;
        EXPECT_EQ(HexField(text), hex) << text;
    }
}

TEST(HalvorkParseGroupComConfig, ReadsThePortsItKnowsAndSkipsTheOthers) {
    const std::string reply =
        "<OK\r\n#GROUPCOMCONFIGA,COM1,0;\"POWERUP\",4,"
        "COM1,0,0,E,7,2,CTS,0,0,VAVUZOD,RTCA,0,0,0,"   // speed 0: only the modes
        "COM3,0,9600,N,8,1,N,0,0,RTCM,NONE,0,0,0,"     // another port: skipped whole
        "COM2,0,57600,o,7,2,xon,0,0,RTCMV3,none,0,0,0,"
        "XCOM3,0,115200,N,8,1,N,0,0,bogus,CMR,0,0,0*1a2b3c4d\r\n";
    // An entry has 14 fields: the port, one skipped value, speed, parity, data bits, stop bits,
    // handshake, two more values, the receive and transmit modes, and three at the end.
    ISGroup g;
    ASSERT_TRUE(ParseGroupComConfig(reply, &g));
    const ComPortCorrections& com1 = g.CorrectionPorts[0];
    EXPECT_FALSE(com1.CustomSetting);
    // With speed 0 the rest of the line settings are passed over too: the entry says E, 7 and 2,
    // yet speed and parity keep their defaults. The modes are still read.
    EXPECT_EQ(com1.Settings.Speed, 9600);
    EXPECT_EQ(com1.Settings.Parity, 0);
    EXPECT_EQ(com1.Settings.TxInterfaceMode, kModeRtca);
    const ComPortSettings& com2 = g.CorrectionPorts[1].Settings;
    EXPECT_TRUE(g.CorrectionPorts[1].CustomSetting);
    EXPECT_EQ(com2.Speed, 57600);
    // Parity "o" and handshake "xon" are in small letters here, so the words must be matched
    // without regard to case.
    EXPECT_EQ(com2.Parity, 2);
    EXPECT_EQ(com2.DataBits, 7);
    EXPECT_EQ(com2.StopBits, 2);
    EXPECT_EQ(com2.Flow, 1);
    EXPECT_EQ(com2.RxInterfaceMode, kModeRtcmV3);
    EXPECT_EQ(com2.TxInterfaceMode, kModeNone);
    EXPECT_EQ(g.CorrectionPorts[4].Settings.RxInterfaceMode, kModeVavuzod);  // an unknown word
    EXPECT_EQ(g.CorrectionPorts[4].Settings.TxInterfaceMode, kModeCmr);
    // AUX is not in the reply and must equal the port of a new group.
    EXPECT_EQ(g.CorrectionPorts[2], ISGroup().CorrectionPorts[2]);

    struct Case {
        const char* reply;
        bool result;
    } cases[] = {
        {"<OK\r\n", false},                                         // no log
        {"#X;\"OTHER\",1,COM1", true},                              // another group, more text
        {"#X;\"OTHER\"", false},                                    // another group, nothing more
        {"#X;\"POWERUP\"", false},                                  // no count
        {"#X;\"POWERUP\",1,COM1,0,9600,N,8", false},                // an entry cut short
        {"#X;\"POWERUP\",1,COM9,0", true},                          // skipped fields are not required
    };
    // A known port needs its whole entry, so COM1 cut off after the data bits fails. The fields of
    // an unknown port are only skipped, so COM9 passes with two. For another group's log the
    // result just tells whether more text follows.
    for (const Case& c : cases) {
        ISGroup any;
        EXPECT_EQ(ParseGroupComConfig(c.reply, &any), c.result) << c.reply;
    }
    EXPECT_FALSE(ParseGroupComConfig(reply, nullptr));
}

TEST(HalvorkParseGroupDefinition, ModeFlagsPositionAndAveraging) {
    struct Case {
        const char* flags;
        const char* position;
        uint8_t type;
        bool enabled, fixed, staticMode;
        double latitude, avgMin;
    } cases[] = {
        {"1", "45.5,-73.25,100.1234", kGroupRtkBase, true, true, true, 45.5, 3},
        {"2", "0.05,0,0", kGroupRtkBase, true, false, true, 0, 3},
        {"3", "0.0125,0,0", kGroupRtkBase, true, false, true, 0, 1},
        {"0", "0.0125,0,0", kGroupFileOnly, false, false, true, 0, 3},
        {"4", "0,0,0", kGroupFileOnly, false, false, false, 0, 3},
        {"1", "91,10,0", kGroupRtkBase, true, true, true, 0, 3},  // 91 degrees: the latitude is kept
    };
    // The flags decide what the first position number means. With 1 it is the latitude; with 2 and
    // 3 it is the averaging time in hours, so 0.05 gives 3 minutes, while 0.0125 is 0.75 minutes
    // and comes out as 1. With 0 and 4 it is ignored and the average stays at its default of 3.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.flags) + " " + c.position);
        ISGroup g;
        // Starts as true so that the false expected below proves the parser wrote it.
        bool glonass = true;
        ASSERT_TRUE(ParseGroupDefinition(&glonass, Definition(Middle(c.flags, c.position)), &g));
        EXPECT_EQ(g.GroupType, c.type);
        EXPECT_EQ(g.RtkBase.Enabled, c.enabled);
        EXPECT_EQ(g.RtkBase.FixedPos, c.fixed);
        EXPECT_EQ(g.File.PtOnStartup, c.staticMode);
        EXPECT_DOUBLE_EQ(g.RtkBase.Position.Latitude(), c.latitude);
        EXPECT_DOUBLE_EQ(g.RtkBase.AvgMin, c.avgMin);
        EXPECT_FALSE(glonass);
        EXPECT_EQ(g.Name, u"POWERUP");
        EXPECT_EQ(g.File.AntSN, u"SN1");
        EXPECT_EQ(g.File.AntModel, u"ANT");
        // The reply says 10.7; the mask keeps the whole degrees.
        EXPECT_EQ(g.ElevationMask, 10);
        EXPECT_EQ(g.File.MinSat, 6);
        EXPECT_EQ(g.File.PtName, u"Site");
        EXPECT_EQ(g.RtkBase.Format, u"RTCA");
        EXPECT_EQ(g.RtkBase.Id, u"AB12");
    }
    ISGroup g;
    bool glonass = false;
    // Flags 9 is 8 + 1: the position is read as for 1, and the 8 sets CustomID. The height is kept
    // to three decimals, so 100.1234 becomes 100.123.
    ASSERT_TRUE(ParseGroupDefinition(&glonass, Definition(Middle("9", "1,2,100.1234")), &g));
    EXPECT_DOUBLE_EQ(g.RtkBase.Position.Height(), 100.123);
    EXPECT_TRUE(g.RtkBase.CustomID);
}

TEST(HalvorkParseGroupDefinition, LogsDecideThePortsRolesFormatsAndRates) {
    Boxes boxes;
    ISGroup g;
    // COM2 receives RTCA corrections and transmits nothing.
    ASSERT_TRUE(ParseGroupComConfig("#X;\"POWERUP\",2,COM2,0,19200,N,8,1,N,0,0,RTCA,NONE,0,0,0,"
                                    "COM1,0,0,N,8,1,N,0,0,VAVUZOD,VAVUZOD,0,0,0",
                                    &g));
    // Each log takes eight fields: message, trigger, period, port and four more. The leading 9 is
    // the number of logs; a wrong count would make the parse end early or fail.
    const std::string logs =
        "9,RANGECMPB,ONTIME,5.00,FILE,0,0,0,0,GLOCLOCKB,ONCHANGED,0.00,FILE,0,0,0,0,"
        "GPGGA,ONTIME,1.00,COM1,0,0,0,0,"
        "RTCAREF,ONTIME,10.00,AUX,0,0,0,0,RTCAOBS,ONTIME,2.00,AUX,0,0,0,0,RTCA1,ONTIME,2.00,AUX,0,0,0,0,"
        "GPGGA,ONTIME,1.00,XCOM3,0,0,0,0,GPGSV,ONTIME,1.00,XCOM3,0,0,0,0,"
        "ALMANACB,ONCHANGED,0.00,NOWHERE,0,0,0,0";
    bool glonass = false;
    ASSERT_TRUE(ParseGroupDefinition(&glonass, Definition(Middle("4"), logs), &g));
    // Set by GLOCLOCKB, the one GLONASS log in the list.
    EXPECT_TRUE(glonass);
    EXPECT_TRUE(g.File.Enabled);
    EXPECT_TRUE(g.File.Glonass);
    ASSERT_EQ(g.File.Logs.size(), 3u);  // the unknown port's log lands in the file
    EXPECT_EQ(g.File.Logs[2], (Log{1, kOnChanged, kLogFile}));
    // The period of RANGECMPB; the on-changed logs have a period of 0 and do not set it.
    EXPECT_DOUBLE_EQ(g.File.DataRate, 5);
    // The same flags without port logs give a file-only group in the test above. Here it is the
    // ports in use that make it a rover.
    EXPECT_EQ(g.GroupType, kGroupRtkRover);

    const ComPortRoverSettings& com1 = g.RoverPorts[0];
    EXPECT_EQ(com1.RoverPortUsage, kRoverLogOutput);
    // GGA alone is type 0; XCOM3 below has GGA and GSV and gets 1.
    EXPECT_EQ(com1.RoverLogType, 0);
    // CorrType tells the direction on a rover port: 2 for sending logs out, 1 for COM2, which
    // takes corrections in.
    EXPECT_EQ(com1.CorrType, 2);
    const ComPortRoverSettings& com2 = g.RoverPorts[1];
    EXPECT_EQ(com2.RoverPortUsage, kRoverInbound);
    EXPECT_EQ(com2.RecFormat, u"RTCA");
    EXPECT_EQ(com2.RoverLogType, kModeRtca);
    EXPECT_EQ(com2.CorrType, 1);
    // COM2 has no log in the definition. Its role and its speed come from the settings parsed
    // beforehand, whose receive mode is RTCA.
    EXPECT_TRUE(com2.CustomSetting);
    EXPECT_EQ(com2.Settings.Speed, 19200);
    EXPECT_FALSE(g.CorrectionPorts[1].CustomSetting);  // moved to the rover port
    EXPECT_EQ(g.CorrectionPorts[1].Settings, ComPortSettings());
    EXPECT_EQ(g.RoverPorts[4].RoverLogType, 1);  // GGA and GSV: position and velocity
    EXPECT_EQ(g.RoverPorts[2].RoverPortUsage, kRoverNotUsed);

    const ComPortCorrections& aux = g.CorrectionPorts[2];
    EXPECT_EQ(aux.CorrType, 2);
    EXPECT_EQ(aux.TraFormat, u"RTCA");
    EXPECT_TRUE(aux.TraDGPS);
    EXPECT_FALSE(aux.TraGLOCorr);
    // AUX has RTCAREF every 10 s and two other logs every 2 s; the rate of the corrections counts,
    // not that of the reference message.
    EXPECT_DOUBLE_EQ(aux.TraDataRate, 2);
    // A GGA log on COM1 is no corrections log, so the port gets no format.
    EXPECT_EQ(g.CorrectionPorts[0].TraFormat, u"");
    EXPECT_TRUE(boxes.shown.empty());

    // Three NMEA logs on one port: the message, and the download goes on.
    ISGroup three;
    ASSERT_TRUE(ParseGroupDefinition(&glonass,
                                     Definition(Middle("4"), "3,GPGGA,ONTIME,1,COM1,0,0,0,0,GPGSV,ONTIME,1,COM1,0,0,0,"
                                                             "0,gpzda,ONTIME,1,COM1,0,0,0,0"),
                                     &three));
    EXPECT_EQ(boxes.shown, std::vector<std::string>{"Incorrect NMEA log count."});
    // All three logs are kept although the count is reported. The third is written "gpzda", and it
    // counts like the others.
    EXPECT_EQ(three.RoverPorts[0].Logs.size(), 3u);
    // A name with glo in small letters does not count as GLONASS data.
    ISGroup small;
    ASSERT_TRUE(ParseGroupDefinition(&glonass, Definition(Middle("4"), "1,gloclockb,ONCHANGED,0,FILE,0,0,0,0"), &small));
    EXPECT_FALSE(glonass);
    // The small letters still find message 7: the lookup of the message ignores case, while the
    // GLONASS test does not.
    EXPECT_EQ(small.File.Logs[0].Message, 7);
}

TEST(HalvorkParseGroupDefinition, ADefinitionCutShortFailsAndAnEmptyFieldShiftsNothing) {
    ISGroup g;
    bool glonass = false;
    // Ends inside field 3. The parser writes into the group as it goes, so a failure can leave it
    // partly filled.
    EXPECT_FALSE(ParseGroupDefinition(&glonass, std::string(kHead) + "\"POWERUP\",0,\"SN\"", &g));
    EXPECT_EQ(g.Name, u"POWERUP");  // what was read stays
    // The count promises two logs and only one follows.
    EXPECT_FALSE(ParseGroupDefinition(&glonass, Definition(Middle("0"), "2,RANGECMPB,ONTIME,1,FILE,0,0,0,0"), &g));
    // An empty antenna model: the height is still field 5.
    ISGroup e;
    ASSERT_TRUE(ParseGroupDefinition(&glonass, Definition("0,\"SN1\",,2.25,10,4,0,0,0,0,0,0,\"\",\"RTCM\",7,0,0,0,0,0"), &e));
    EXPECT_DOUBLE_EQ(e.File.AntHgt, 2.25);
    EXPECT_EQ(e.RtkBase.Format, u"RTCM");  // without its quotes
    // Numbers beyond the record's fields are clamped, not wrapped.
    ISGroup big;
    ASSERT_TRUE(ParseGroupDefinition(&glonass, Definition("0,\"\",\"\",0,3e10,-99999999999,0,0,0,0,0,0,\"\",\"\",7,0,0,0,0,0"), &big));
    // 3e10 is beyond a 32-bit integer, so the mask stops at the largest value; the satellite
    // minimum below stops at the smallest.
    EXPECT_EQ(big.ElevationMask, INT32_MAX);
    EXPECT_EQ(big.File.MinSat, INT32_MIN);
}

// What the receiver keeps of a sent group and gives back.
ISGroup AsDownloaded(ISGroup g) {
    // The group always goes out as POWERUP, whatever its own name was; the description and antenna
    // model are in no command.
    g.SetName(u"POWERUP");
    g.Description.clear();
    g.File.AntModel.clear();
    g.File.Glonass = false;
    // The download takes the file rate from a timed log, so the expected value follows the first
    // log when it has a period.
    if (!g.File.Logs.empty() && g.File.Logs[0].DataRate > 0)
        g.File.DataRate = g.File.Logs[0].DataRate;
    // These two are not sent as such but worked out again from the port's logs. The tests set the
    // format anew for the ports where the download finds one.
    for (auto& p : g.CorrectionPorts) {
        p.TraGLOCorr = false;
        p.TraFormat.clear();
    }
    // Format and id are sent only with an enabled base, so otherwise nothing can come back.
    if (!g.RtkBase.Enabled) {
        g.RtkBase.Format.clear();
        g.RtkBase.Id.clear();
    }
    return g;
}

TEST(HalvorkDownloadGroup, SentThenDownloadedGivesTheSameGroup) {
    for (bool socket : {false, true}) {
        SCOPED_TRACE(socket ? "Bluetooth" : "serial");
        {
            ISGroup expected = AsDownloaded(testing::BaseGroup());
            expected.RtkBase.Format = u"CMR";  // CMR+ station ids go as CMR
            ComPortCorrections* c = expected.CorrectionPorts.data();
            // Transmit modes that the source group leaves unset: sending derives each from the
            // port's format, and the download reads it back.
            c[0].Settings.TxInterfaceMode = kModeRtca;
            c[0].TraFormat = u"RTCA";
            c[2].Settings.TxInterfaceMode = kModeNone;
            c[2].TraDGPS = true;  // rtcm1 is a DGPS message
            c[3].Settings.TxInterfaceMode = kModeCmr;
            c[3].TraFormat = u"CMR+";

            // A new link for each group, so the second round trip cannot be helped by what the
            // first one left on the receiver.
            SimLink link(115200, socket);
            ISReceiver rx(link.waits);
            ASSERT_TRUE(socket ? rx.ConnectBluetooth(testing::kAddress) : rx.ConnectSerial(link.Port()));
            ASSERT_TRUE(rx.SendGroup(testing::BaseGroup()));
            ISGroup back;
            ASSERT_TRUE(rx.DownloadGroup(&back));
            EXPECT_EQ(back.File, expected.File);
            EXPECT_EQ(back.RtkBase, expected.RtkBase);
            // Compared port by port before the whole group, so that a failure names the port.
            for (int i = 0; i < kPortCount; ++i)
                EXPECT_EQ(back.CorrectionPorts[i], expected.CorrectionPorts[i]) << i;
            EXPECT_EQ(back, expected);
        }
        {
            ISGroup expected = AsDownloaded(testing::RoverGroup());
            ComPortRoverSettings& com1 = expected.RoverPorts[0];
            // The receive format was sent as the port's interface mode, and the download fills
            // both the mode and the log type from it.
            com1.RoverLogType = kModeRtca;
            com1.Settings.RxInterfaceMode = kModeRtca;
            SimLink link(115200, socket);
            ISReceiver rx(link.waits);
            ASSERT_TRUE(socket ? rx.ConnectBluetooth(testing::kAddress) : rx.ConnectSerial(link.Port()));
            ASSERT_TRUE(rx.SendGroup(testing::RoverGroup()));
            ISGroup back;
            ASSERT_TRUE(rx.DownloadGroup(&back));
            for (int i = 0; i < kPortCount; ++i)
                EXPECT_EQ(back.RoverPorts[i], expected.RoverPorts[i]) << i;
            EXPECT_EQ(back, expected);
        }
    }
}

TEST(HalvorkDownloadGroup, AReceiverWithoutThePowerupGroupGivesNoDownload) {
    SimLink link(9600);
    simrx::SimGroup other;
    other.name = "OTHER";
    // The receiver does hold a group, just not POWERUP, so the failure comes from the name and not
    // from an empty answer.
    link.sim->AddGroup(other);
    ISReceiver rx(link.waits);
    ASSERT_TRUE(rx.ConnectSerial(link.Port()));
    ISGroup g;
    EXPECT_FALSE(rx.DownloadGroup(&g));
    EXPECT_FALSE(rx.DownloadGroup(nullptr));
}

}  // namespace
}  // namespace halvork
