// One configuration's section of the groups file: the bytes written, and
// what a reload gives back.

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "halvork/core/groupprofile.h"
#include "halvork/core/tests/samplegroups.h"
#include "platform/os/atomicfile.h"
#include "testsupport/realdata.h"

namespace {

using namespace halvork;
using namespace halvork::testing;

// The text of a profile holding the groups written in order.
std::string Written(const std::vector<ISGroup>& groups)
{
    // With no file name given, the groups live in the buffer alone, and its text is returned
    // before the profile ends.
    CGroupProfile p(nullptr);
    for (const ISGroup& g : groups)
        p.WriteGroup(g);
    return p.Buffer().Text();
}

// Reads one section back through a real file. The text goes out in binary mode so its CR LF pairs
// stay as they are, and the temporary stream closes at the end of its statement, so the file is
// complete before the reader opens it. The reader is destroyed before the folder, as it is
// declared after it.
ISGroup Reloaded(const std::string& text, const char16_t* section)
{
    testsupport::TempDir dir;
    std::ofstream(dir / "g.ini", std::ios::binary) << text;
    CGroupProfile reader((dir / "g.ini").u16string().c_str());
    reader.SetBaseSectionName(section);
    ISGroup g;
    reader.ReadGroup(g);
    return g;
}

TEST(GroupProfile, SectionBytesAreThoseOfTheGoldenFile)
{
    ModelScope model(0);
    const std::string golden = os::ReadWholeFile(DataFolder() / "HvKgroups.ini").value();
    // Takes everything from the first "[Site base]" to the end of the golden file, so the two
    // sections compared must be its last, in the order they are written here.
    const std::string sections = golden.substr(golden.find("[Site base]"));
    EXPECT_EQ(Written({SiteBase(), NamedLikeAKey()}), sections);
}

TEST(GroupProfile, SaveAndReloadGiveTheSameGroup)
{
    ModelScope model(0);
    ISGroup expected = SiteBase();
    // Makes sure the sample has a height with a fraction, so the comparison below also covers
    // digits after the point.
    ASSERT_EQ(expected.RtkBase.Position.Height(), 100.123);
    const std::string text = Written({SiteBase(), NamedLikeAKey()});
    EXPECT_EQ(Reloaded(text, u"Site base"), expected);
    // This section shares its name with the Desc key that group sections hold, so it is found only
    // if the bracketed line is matched and not the bare word.
    EXPECT_EQ(Reloaded(text, u"Desc"), NamedLikeAKey());
}

TEST(GroupProfile, PartsSwitchedOffLoseTheirDetails)
{
    ModelScope model(0);
    ISGroup g = SiteBase();
    g.File.Enabled = false;
    g.CorrectionPorts[0].CorrType = 0;
    g.RtkBase.Enabled = false;
    const std::string text = Written({g});
    // The lines are searched as one run: with file logging off, the GLONASS flag is followed
    // directly by the first port's type, so no other file log key can lie between them. A port of
    // type 0 likewise writes its type alone.
    EXPECT_NE(text.find("FileLogEnabled=0\r\nFileLogGLONASS=1\r\nCom1CorrType=0\r\nCom2CorrType=0\r\n"),
              std::string::npos);
    EXPECT_NE(text.find("RTKLogEnabled=0\r\nRoverCom1CorrType=0\r\n"), std::string::npos);
    const ISGroup back = Reloaded(text, u"Site base");
    EXPECT_FALSE(back.File.Enabled);
    EXPECT_TRUE(back.File.Glonass);
    EXPECT_TRUE(back.File.Logs.empty());
    // No line was written for these two, so they show what the reader leaves in place and not what
    // g held.
    EXPECT_EQ(back.File.MinSat, 4);
    EXPECT_EQ(back.File.PtName, u"");
    EXPECT_TRUE(back.CorrectionPorts[0].Logs.empty());
    // The whole record equals a newly made one: switched off, the base part keeps nothing of its
    // position or format.
    EXPECT_EQ(back.RtkBase, RTKBaseLog());
    // A part left on must come through unharmed by its neighbours being switched off.
    EXPECT_EQ(back.RoverPorts[1], g.RoverPorts[1]);
}

TEST(GroupProfile, LogsGoBackWhereTheirPortAndMessageSay)
{
    ModelScope model(0);
    ISGroup g;
    g.SetName(u"Logs");
    g.GroupType = kGroupRtkBase;
    g.File.Enabled = true;
    // Twelve file logs: Log1 and Log10 to Log11 share their beginnings.
    for (int8_t i = 0; i < 12; ++i)
        g.File.Logs.push_back(Log{static_cast<int8_t>(i + 1), kOnTime, kLogFile, 1.0 + i});
    g.CorrectionPorts[4].CorrType = 2;
    // On disk the logs form one numbered list for the whole group. The port and message stored
    // with each entry are what lead the reader back to the right record.
    g.CorrectionPorts[4].Logs = {Log{13, kOnTime, kLogXCom3, 1.0}};
    g.CorrectionPorts[1].CorrType = 2;
    g.CorrectionPorts[1].Logs = {Log{27, kOnTime, kLogCom2, 1.0}};  // NMEA on a base port
    const std::string text = Written({g});
    // The twelve characters compared are exactly "NumLogs=14" and its CR LF, so the count is the
    // last line of the text. It is 14 because the 12 file logs and one log from each of two ports
    // are counted together.
    EXPECT_EQ(text.substr(text.size() - 12), "NumLogs=14\r\n");
    const ISGroup back = Reloaded(text, u"Logs");
    EXPECT_EQ(back.File.Logs, g.File.Logs);
    EXPECT_EQ(back.CorrectionPorts[4].Logs, g.CorrectionPorts[4].Logs);
    // Its rover port is off: the log stays on the port that sends it.
    EXPECT_EQ(back.CorrectionPorts[1].Logs, g.CorrectionPorts[1].Logs);
    EXPECT_TRUE(back.RoverPorts[1].Logs.empty());
    // With the rover port switched on, the same stored entry is read into the rover port instead.
    // In g the log still sits on the base port, so the move is made by the reader, from the
    // message and the state of the ports.
    g.RoverPorts[1].CorrType = 1;
    EXPECT_EQ(Reloaded(Written({g}), u"Logs").RoverPorts[1].Logs, g.CorrectionPorts[1].Logs);
}

TEST(GroupProfile, ReadsWhatIsThereAndKeepsDefaultsForTheRest)
{
    ModelScope model(0);
    const std::string text =
        "[G]\r\n"
        "Desc=\"\"quoted\"\"\r\n"
        "ElevationMask=-5\r\n"
        "GroupType=258\r\n"  // the low byte
        "FileLogEnabled=1\r\n"
        "FileLogPtName=\"P\r\n"
        "Com1CorrType=2\r\n"
        "Com1TraDGPS=1\r\n"
        "Com1CustomSetting=1\r\n"
        "Com1Parity=513\r\n"
        "Com2CorrType=3\r\n"
        "Com2Format=CMR\r\n"
        "Com2CustomPower=1\r\n"
        "RTKLogEnabled=1\r\n"
        "RTKLogFixedPos=1\r\n"
        "RTKLogFixedPosN=91\r\n"
        "RTKLogFixedPosE=-73.25\r\n"
        "NumLogs=5\r\n"
        "Log0Message=14\r\n"
        "Log0Port=0\r\n"
        "Log0Trigger=0\r\n"
        "Log0DataRate=2\r\n"
        "Log1Port=9\r\n"  // dropped
        "Log2Port=1\r\n"  // the rest: defaults, not entry 0's
        "Log3Message=27\r\n"
        "Log3Trigger=1\r\n"  // no rate, no port: none and the file
        "Log4Message=27\r\n"
        "Log4Port=4\r\n";  // NMEA on XCOM2, both of whose records are off: dropped
    const ISGroup g = Reloaded(text, u"G");
    // No key in the text holds the name; it comes from the section header.
    EXPECT_EQ(g.Name, u"G");
    // One pair of quotes is taken off, so the doubled quotes in the text leave a single pair
    // around the word.
    EXPECT_EQ(g.Description, u"\"quoted\"");
    EXPECT_EQ(g.ElevationMask, -5);
    // 258 is 256 + 2, so its low byte is 2.
    EXPECT_EQ(g.GroupType, 2);
    EXPECT_TRUE(g.File.Enabled);
    EXPECT_EQ(g.File.DataRate, 10.0);
    EXPECT_EQ(g.File.PtName, u"P");
    EXPECT_EQ(g.File.AntModel, u"");  // not the default model: a stored text
    // The port is on but has no format line, and the result is an empty text, not a default
    // format.
    EXPECT_EQ(g.CorrectionPorts[0].TraFormat, u"");
    EXPECT_TRUE(g.CorrectionPorts[0].TraDGPS);
    // 513 is 2 * 256 + 1, so the low byte gives 1.
    EXPECT_EQ(g.CorrectionPorts[0].Settings.Parity, 1);
    EXPECT_EQ(g.CorrectionPorts[0].Settings.Speed, 9600);
    EXPECT_EQ(g.CorrectionPorts[1].CorrType, 3);
    // The text stores CMR for this port, yet with type 3 the format reads as RTCA.
    EXPECT_EQ(g.CorrectionPorts[1].TraFormat, u"RTCA");
    EXPECT_TRUE(g.CorrectionPorts[1].CustomPower);
    EXPECT_EQ(g.RtkBase.Position.Latitude(), 0.0);  // out of range
    // The rejected latitude does not take the longitude with it: each is judged by itself.
    EXPECT_EQ(g.RtkBase.Position.Longitude(), -73.25);
    EXPECT_EQ(g.RtkBase.Format, u"");
    EXPECT_EQ(g.CorrectionPorts[0].Logs, (LogList{Log{14, 0, 0, 2.0}}));
    // Entry 2 stores a port alone. Its message, trigger and rate must be zero, not the 14 and 2.0
    // read for entry 0.
    EXPECT_EQ(g.CorrectionPorts[1].Logs, (LogList{Log{0, 0, 1, 0.0}}));
    EXPECT_EQ(g.File.Logs, (LogList{Log{27, 1, 3, 0.0}}));
    EXPECT_TRUE(g.RoverPorts[3].Logs.empty() && g.CorrectionPorts[3].Logs.empty());
    EXPECT_TRUE(g.RoverPorts[1].Logs.empty());
    // Without a NumLogs line the count is zero, so Log0 is not looked at even though it is there.
    EXPECT_EQ(Reloaded("[H]\r\nLog0Message=14\r\n", u"H").CorrectionPorts[0].Logs.size(), 0u);
}

TEST(GroupProfile, TextsSurviveWithTheirQuotes)
{
    ModelScope model(0);
    ISGroup g;
    g.SetName(u"T");
    g.SetDescription(u"\"own quotes\" and [brackets]");
    g.File.Enabled = true;
    // Reading drops an opening quote, so this one survives only if the writer puts quotes of its
    // own around the text. The serial number below has its single quote at the other end.
    g.File.PtName = u"\"P";
    g.File.AntSN = u"SN\"";
    g.CorrectionPorts[0].CorrType = 1;
    g.CorrectionPorts[0].RecBaseID = u"\"0001\"";
    ISGroup back = Reloaded(Written({g}), u"T");
    // Saved and loaded twice: nothing is lost at either round.
    back = Reloaded(Written({back}), u"T");
    EXPECT_EQ(back.Description, g.Description);
    EXPECT_EQ(back.File.PtName, u"\"P");
    EXPECT_EQ(back.File.AntSN, u"SN\"");
    EXPECT_EQ(back.CorrectionPorts[0].RecBaseID, u"\"0001\"");
}

TEST(GroupProfile, RewritingAGroupKeepsItsSectionInPlace)
{
    ModelScope model(0);
    CGroupProfile p(nullptr);
    p.WriteGroup(SiteBase());
    p.WriteGroup(NamedLikeAKey());
    // The second round must find both sections and replace each line by an identical one. A key or
    // section that was missed would be added again and lengthen the text.
    const std::string once = p.Buffer().Text();
    p.WriteGroup(SiteBase());
    p.WriteGroup(NamedLikeAKey());
    EXPECT_EQ(p.Buffer().Text(), once);
}

TEST(GroupProfile, NewSectionIsWrittenAsLookingForEachKeyWritesIt)
{
    ModelScope model(0);
    ISGroup everyPart = SiteBase();
    everyPart.SetName(u"Every part");
    // A line break inside a value must be treated alike on both paths compared below.
    everyPart.File.PtName = u"two\r\nlines";
    everyPart.CorrectionPorts[2].CorrType = 1;
    everyPart.CorrectionPorts[2].RecBaseID = u"0042";
    everyPart.RoverPorts[4].CorrType = 2;
    everyPart.RoverPorts[4].CustomSetting = true;
    everyPart.RoverPorts[4].Logs = {Log{27, 0, kLogXCom3, 1.0}, Log{28, 1, kLogXCom3, 0.0}};
    ISGroup averaged = SiteBase();
    averaged.SetName(u"Averaged");
    averaged.RtkBase.FixedPos = false;
    for (const ISGroup& g : {everyPart, averaged, NamedLikeAKey()}) {
        // The section is there, empty: every key is looked for first.
        MemoryFile file{"[" + WideToAnsi(g.Name) + "]\r\n"};
        // Written starts from no text, so it takes the path for a new section, while this profile
        // finds its header already there. The file is declared first and so outlives the profile
        // working on it.
        CGroupProfile lookingUp(file);
        lookingUp.WriteGroup(g);
        EXPECT_EQ(Written({g}), lookingUp.Buffer().Text());
    }
}

}  // namespace
