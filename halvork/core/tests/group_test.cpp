// The configuration record: its defaults, deep copies, the base position's
// checks and angles, and the serial settings' texts and words.

#include <gtest/gtest.h>

#include "halvork/core/group.h"
#include "halvork/core/model.h"
#include "halvork/core/tests/samplegroups.h"

namespace {

using namespace halvork;
using halvork::testing::ModelScope;

// Sets the model for one test and puts back the one before.

TEST(ISGroupRecord, Defaults)
{
    // The default antenna depends on the model, so the model is fixed before the group is built.
    ModelScope model(0);
    const ISGroup g;
    EXPECT_FALSE(g.HasName());
    EXPECT_EQ(g.GroupType, 0);
    EXPECT_EQ(g.ElevationMask, 0);
    EXPECT_FALSE(g.File.Enabled);
    EXPECT_TRUE(g.File.Glonass);
    EXPECT_EQ(g.File.MinSat, 4);
    EXPECT_EQ(g.File.DataRate, 10.0);
    EXPECT_TRUE(g.File.Logs.empty());
    EXPECT_EQ(g.File.AntModel, u"HvK_R_Vert");
    for (int i = 0; i < kPortCount; ++i) {
        // The casts bring a correction port and a rover port to their common base, so one set of
        // checks covers both.
        for (const ComPortCorrections* p : {static_cast<const ComPortCorrections*>(&g.CorrectionPorts[i]),
                                            static_cast<const ComPortCorrections*>(&g.RoverPorts[i])}) {
            EXPECT_EQ(p->CorrType, 0);
            EXPECT_TRUE(p->Logs.empty());
            EXPECT_EQ(p->TraFormat, u"RTCA");
            EXPECT_EQ(p->TraDataRate, 1.0);
            EXPECT_FALSE(p->TraDGPS);
            EXPECT_TRUE(p->TraGLOCorr);
            EXPECT_FALSE(p->CustomSetting);
            EXPECT_EQ(ComPortSettingsText(p->Settings), "9600 8 N 1 NONE");
            // 5 is also the mode the parsers store for a word they do not know.
            EXPECT_EQ(p->Settings.RxInterfaceMode, 5);
            EXPECT_EQ(p->Settings.TxInterfaceMode, 5);
        }
        EXPECT_EQ(g.RoverPorts[i].RoverPortUsage, 2);
        EXPECT_EQ(g.RoverPorts[i].RoverLogType, 0);
    }
    EXPECT_FALSE(g.RtkBase.Enabled);
    EXPECT_FALSE(g.RtkBase.FixedPos);
    EXPECT_EQ(g.RtkBase.AvgMin, 3.0);
    EXPECT_EQ(g.RtkBase.Format, u"RTCA");
    EXPECT_EQ(g.RtkBase.Id, u"AAAA");
    EXPECT_EQ(g.RtkBase.Position, BasePosition());
    const Log log;
    EXPECT_EQ(log.Message, 0);
    EXPECT_EQ(log.Trigger, 0);
    // A new log goes to port 3, which LogPortName calls FILE.
    EXPECT_EQ(log.Port, 3);
}

TEST(ISGroupRecord, AntennaAndFlowTextsFollowTheModel)
{
    {
        // The group is built inside the scope because its antenna name is chosen at construction.
        // Flow code 2 has a text under the other models tested below, but none under model 1.
        ModelScope model(1);
        EXPECT_EQ(ISGroup().File.AntModel, u"HvE_DX_Vert");
        EXPECT_EQ(FlowText(2), "");
    }
    for (uint8_t other : {0, 2, 255}) {
        ModelScope model(other);
        EXPECT_EQ(ISGroup().File.AntModel, u"HvK_R_Vert");
        EXPECT_EQ(FlowText(2), "HARDWARE");
    }
}

TEST(ISGroupRecord, CopiesAreDeep)
{
    ISGroup g;
    g.SetName(u"Base");
    g.File.Logs.push_back(Log{10, 0, 3, 1.0});
    g.CorrectionPorts[0].Logs.push_back(Log{13, 0, 0, 1.0});
    ISGroup copy;
    copy = g;
    EXPECT_EQ(copy, g);
    // The copy is changed through its lists and its name; if it shared storage with g, the checks
    // below would see 11, 5.0 or "Base2" in g.
    copy.File.Logs[0].Message = 11;
    copy.CorrectionPorts[0].Logs[0].DataRate = 5.0;
    copy.Name += u"2";
    EXPECT_EQ(g.File.Logs[0].Message, 10);
    EXPECT_EQ(g.CorrectionPorts[0].Logs[0].DataRate, 1.0);
    EXPECT_EQ(g.Name, u"Base");
    // Null clears the text, so the group counts as unnamed again.
    g.SetName(nullptr);
    g.SetDescription(nullptr);
    EXPECT_FALSE(g.HasName());
    EXPECT_TRUE(g.Description.empty());
}

TEST(BasePositionRecord, RangesAndRounding)
{
    BasePosition p;
    EXPECT_TRUE(p.SetLatitude(90.0));
    EXPECT_FALSE(p.SetLatitude(90.000001));
    // NaN needs a case of its own, as it compares false with both limits and a test for "too small
    // or too big" would let it pass. A refused value leaves the stored 90.0 alone.
    EXPECT_FALSE(p.SetLatitude(std::nan("")));
    EXPECT_EQ(p.Latitude(), 90.0);
    EXPECT_TRUE(p.SetLatitude(-90.0));
    // Longitudes may run to 360 either way, not just 180, and are kept as given, not wrapped.
    EXPECT_TRUE(p.SetLongitude(-360.0));
    EXPECT_FALSE(p.SetLongitude(360.5));
    EXPECT_EQ(p.Longitude(), -360.0);
    p.SetHeight(1.23456);
    // Heights are rounded to three decimals, so 1.23456 becomes 1.235.
    EXPECT_DOUBLE_EQ(p.Height(), 1.235);
    p.SetHeight(100.1234);
    EXPECT_DOUBLE_EQ(p.Height(), 100.123);
}

TEST(BasePositionRecord, DegreesMinutesSeconds)
{
    // The sign is dropped: -12.5 gives 12 degrees and 30 minutes, and the caller has to keep the
    // hemisphere itself. Seconds are rounded to five decimals before the carry, so 10 degrees 59
    // minutes 59.999996 seconds rounds to 60 seconds and becomes 11 0 0.
    struct Case {
        double degrees;
        int32_t d, m;
        double s;
    } const cases[] = {
        {-12.5, 12, 30, 0.0},
        {45.5, 45, 30, 0.0},
        {-33.5, 33, 30, 0.0},
        {10.0 + 20.0 / 60 + 30.123456 / 3600, 10, 20, 30.12346},
        {10.0 + 59.0 / 60 + 59.999996 / 3600, 11, 0, 0.0},  // carried, never 60 seconds
        {1.0 + 5.0 / 60 + 59.999999 / 3600, 1, 6, 0.0},
    };
    for (const Case& c : cases) {
        const Dms d = DegreesToDms(c.degrees);
        EXPECT_EQ(d.Degrees, c.d) << c.degrees;
        EXPECT_EQ(d.Minutes, c.m) << c.degrees;
        EXPECT_NEAR(d.Seconds, c.s, 1e-9) << c.degrees;
    }
    BasePosition p;
    // The hemisphere goes in as a flag, and false makes the angle negative: 33 + 30/60 is stored
    // as -33.5.
    p.SetLatitudeDms(false, 33, 30, 0.0);
    EXPECT_EQ(p.Latitude(), -33.5);
    p.SetLongitudeDms(true, 400, 0, 0.0);  // no range check here
    EXPECT_EQ(p.Longitude(), 400.0);
    int32_t d = 0, m = 0;
    // A null pointer skips that part of the angle.
    p.GetLatitudeDms(&d, &m, nullptr);
    EXPECT_EQ(d, 33);
    EXPECT_EQ(m, 30);
    // 45 + 30/60 + 36/3600 = 45.51.
    EXPECT_DOUBLE_EQ(DmsToDegrees(45, 30, 36.0), 45.51);
}

TEST(SerialSettingsText, WordsBothWays)
{
    ModelScope model(0);
    EXPECT_EQ(FlowText(0), "NONE");
    EXPECT_EQ(FlowText(1), "XON/XOFF");
    EXPECT_EQ(FlowText(3), "");
    EXPECT_EQ(FlowCommandText(0), "N");
    EXPECT_EQ(FlowCommandText(1), "XON");
    EXPECT_EQ(FlowCommandText(2), "CTS");
    EXPECT_EQ(FlowCommandText(3), "");
    EXPECT_EQ(ParityText(1), "E");
    EXPECT_EQ(ParityText(2), "O");
    EXPECT_EQ(ParityText(3), "");
    EXPECT_EQ(InterfaceModeText(4), "RTCMV3");
    EXPECT_EQ(InterfaceModeText(7), "");

    ComPortSettings s;
    // Each field differs from its default in the text "9600 8 N 1 NONE", so a field left out or
    // put in the wrong place shows.
    s.Speed = 19200;
    s.Parity = 1;
    s.Flow = 2;
    s.StopBits = 2;
    s.DataBits = 7;
    EXPECT_EQ(ComPortSettingsText(s), "19200 7 E 2 HARDWARE");

    // Each word goes to all four parsers. A 9 that remains shows that the parser did not know the
    // word and left its field alone, as "off" does with parity; the mode parsers instead store 5
    // for a word they do not know.
    const struct {
        const char* word;
        uint8_t flow, parity, mode;  // after parsing into 9 / 9 / 0
    } cases[] = {
        {"n", 0, 0, 5},    {"NONE", 0, 0, 6}, {"off", 0, 9, 5},   {"xon", 1, 9, 5},     {"CTS", 2, 9, 5},
        {"even", 9, 1, 5}, {"E", 9, 1, 5},    {"odd", 9, 2, 5},   {"rtcm", 9, 9, 3},    {"RTCMV3", 9, 9, 4},
        {"cmr+", 9, 9, 1}, {"CMR", 9, 9, 0},  {"rtca", 9, 9, 2},  {"VavUzod", 9, 9, 5}, {"Bogus", 9, 9, 5},
    };
    for (const auto& c : cases) {
        ComPortSettings t;
        t.Flow = 9;
        t.Parity = 9;
        t.RxInterfaceMode = 0;
        t.TxInterfaceMode = 0;
        ParseFlowText(t, c.word);
        ParseParityText(t, c.word);
        ParseRxInterfaceMode(t, c.word);
        ParseTxInterfaceMode(t, c.word);
        EXPECT_EQ(t.Flow, c.flow) << c.word;
        EXPECT_EQ(t.Parity, c.parity) << c.word;
        EXPECT_EQ(t.RxInterfaceMode, c.mode) << c.word;
        EXPECT_EQ(t.TxInterfaceMode, c.mode) << c.word;
    }
}

}  // namespace
