// OEM4 position logs: binary and ASCII twins, the two binary layouts, the
// status tables and damaged input.

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "classlib/log/posstat/tests/coordtest.h"
#include "classlib/log/oem4hdr/tests/oem4testlog.h"
#include "classlib/log/posstat/nlogoem4pos.h"

namespace {

using namespace oem4test;
using coordtest::Near;

// Writes one position as binary bytes and as text, runs both through NLogBESTPOS or NLogAVEPOS,
// and compares the stored fields, the status and the messages. A Fix goes through bestposBody and
// the binary wrapper to Decode, while kTwinBody spells the default Fix values out as text, so a
// changed default must be changed in both places. Where a test decodes twice with the same object,
// the second input is bad and the test looks at which values of the first survive. Decoders must
// not be shared or reset there.
struct Fix {
    unsigned errorStatus = 0;
    unsigned type = 18;
    // Height and undulation travel separately, but the decoded coordinate holds their sum:
    // 964.6399 + 39.25 = 1003.8899.
    double lat = 35.87299418486539, lon = 138.38966169772877, height = 964.639897021465;
    float und = 39.25f;
    unsigned datum = 61;
    float sd[3] = {1.5f, 0.75f, 2.125f};
    const char* station = "129";
    float diffAge = 3, solAge = 0;
    unsigned char counts[4] = {16, 9, 0, 0};
    unsigned char trailing[4] = {0, 6, 0, 3};
};

// Receivers' layout: latitude right after the position type.
Bytes bestposBody(const Fix& f, bool gapped = false)
{
    // The order of these calls is the wire layout, so moving one shifts the fields behind it.
    // Packed, the body comes to 72 bytes.
    Body b;
    b.u32(f.errorStatus).u32(f.type);
    // The extra word lengthens the body to 76 bytes and pushes latitude from offset 8 to 12. Its
    // non-zero pattern would spoil the latitude if a decoder read it as data.
    if (gapped)
        b.u32(0xDEADBEEF);
    b.f64(f.lat).f64(f.lon).f64(f.height).f32(f.und).u32(f.datum);
    b.f32(f.sd[0]).f32(f.sd[1]).f32(f.sd[2]).text(f.station, 4).f32(f.diffAge).f32(f.solAge);
    for (unsigned char c : f.counts)
        b.u8(c);
    for (unsigned char c : f.trailing)
        b.u8(c);
    return b.b;
}

// Week 1562 and second 515220 must agree with the binary Header defaults, since both twins are
// held to the same time. The closing semicolon lets a body be appended directly.
const char* kAsciiHeader = "BESTPOSA,COM1,0,80.0,FINESTEERING,1562,515220.000,00000000,0000,4807;";

std::string bestposText(const std::string& body)
{
    return std::string(kAsciiHeader) + body;
}

// The words stand for the numbers in Fix: SOL_COMPUTED for 0, WAAS for 18, WGS84 for 61. Other
// tests cut or replace parts of this string, relying on SOL_COMPUTED coming first and on the last
// four fields being exactly 00,06,00,03.
const std::string kTwinBody =
    "SOL_COMPUTED,WAAS,35.87299418486539,138.38966169772877,964.639897021465,39.25,WGS84,"
    "1.5,0.75,2.125,\"129\",3.000,0.000,16,9,0,0,00,06,00,03";

TEST(NLogBESTPOS, BinaryAndAsciiTwinsDecodeAlike)
{
    NLogBESTPOS bin, asc;
    nDataMsg mb, ma;
    EXPECT_EQ(bin.Decode(mb, binary(Header{}, bestposBody(Fix{})).data()), 1);
    EXPECT_EQ(asc.Decode(ma, ascii(bestposText(kTwinBody)).data()), 1);
    // Going through the base class holds both forms to one list of expectations, so a difference
    // between them cannot slip in.
    for (NLogOem4POS* d : {static_cast<NLogOem4POS*>(&bin), static_cast<NLogOem4POS*>(&asc)}) {
        EXPECT_EQ(d->GetStatus(), N_DECODED);
        const NCVector p = d->position.GetPosition(GEOGD);
        EXPECT_TRUE(Near(p, 35.87299418486539, 138.38966169772877, 964.639897021465 + 39.25, 1e-7));
        EXPECT_TRUE(Near(d->position.GetStdDev(GEOGD), 1.5, 0.75, 2.125));
        EXPECT_EQ(d->undulation, 39.25);
        EXPECT_EQ(d->position.undulation, 39.25);
        EXPECT_EQ(d->position.CoordSys().GetGeoidCode(), "FIXED");
        EXPECT_EQ(d->datumId, 61);
        EXPECT_EQ(d->positionErrorStatus, 0);
        EXPECT_EQ(d->positionType, 18u);
        EXPECT_EQ(d->nSolnSt::value, 0);
        // The quotes belong to the stored text in both forms, although the binary log carries just
        // the characters 129.
        EXPECT_EQ(d->stationIdText, "\"129\"");
        EXPECT_EQ(d->stationId, 129);
        EXPECT_EQ(d->differentialAge, 3.0);
        // One logged value feeds two members here, and likewise the first count byte below.
        EXPECT_EQ(d->differentialLag, 3.0);
        EXPECT_EQ(d->satellites, 16);
        EXPECT_EQ(d->satelliteCount, 16);
        // Counts start at the second count byte: 16 goes to the satellite members, so index 0
        // holds 9.
        EXPECT_EQ(d->counts[0], 9);
        EXPECT_EQ(d->current.GetGPSWeek(), 1562);
        EXPECT_DOUBLE_EQ(d->current.GetGPSSecondsOfWeek(), 515220.0);
        EXPECT_EQ(d->timeStatus, kTsFineSteering);
    }
}

// Widening the flags to int lets a whole set be compared at once and printed as numbers on
// failure.
std::vector<int> flagsOf(const NLogOem4POS& d)
{
    return {d.trailingFlags[0], d.trailingFlags[1], d.trailingFlags[2], d.trailingFlags[3]};
}

// Text flags are hexadecimal without a prefix, so "10" means 16 and "B" means 11. Letter case and
// a leading zero make no difference.
TEST(NLogBESTPOS, TrailingFlagsAreTheSameBytesInBothForms)
{
    struct Case {
        unsigned char bytes[4];
        const char* text;  // as the ASCII form writes them
    } cases[] = {
        {{0, 0x06, 0, 0x03}, "00,06,00,03"},  // a real receiver's WAAS solution
        {{0, 0x06, 0, 0x03}, "0,06,0,03"},
        {{0x25, 0xFF, 0x80, 0x10}, "25,ff,80,10"},
        {{0, 0xA1, 0x3C, 0x0B}, "0,A1,3C,B"},
    };
    // Drops the 11 characters of the four flags but keeps the comma before them, so a case's text
    // can follow at once.
    const std::string twinHead = kTwinBody.substr(0, kTwinBody.size() - std::string("00,06,00,03").size());
    for (const Case& c : cases) {
        Fix f;
        std::copy(std::begin(c.bytes), std::end(c.bytes), f.trailing);
        const std::vector<int> expected(std::begin(c.bytes), std::end(c.bytes));
        NLogBESTPOS bin, asc;
        nDataMsg mb, ma;
        bin.Decode(mb, binary(Header{}, bestposBody(f)).data());
        asc.Decode(ma, ascii(bestposText(twinHead + c.text)).data());
        EXPECT_EQ(flagsOf(bin), expected) << c.text;
        EXPECT_EQ(flagsOf(asc), expected) << c.text;
        EXPECT_EQ(asc.GetStatus(), N_DECODED) << c.text;
    }
    // x3 is not hexadecimal, 100 is 256 and does not fit a byte, and the last field is empty. The
    // field count is still right, hence an invalid field rather than too few fields, reported
    // once.
    for (const char* bad : {"0,6,0,x3", "0,6,0,100", "0,6,0,"}) {
        NLogBESTPOS d;
        nDataMsg msg;
        d.Decode(msg, ascii(bestposText(twinHead + bad)).data());
        EXPECT_EQ(d.GetStatus(), N_INVALID_FIELD) << bad;
        EXPECT_EQ(texts(msg).size(), 1u) << bad;
    }
}

// Nothing in the input but the length, 76 bytes against 72, announces the gap. Latitude checks the
// first field behind it and the flags check the last, so a shift anywhere would show.
TEST(NLogBESTPOS, GappedLayoutIsToldByItsLength)
{
    Fix f;
    NLogBESTPOS d;
    nDataMsg msg;
    d.Decode(msg, binary(Header{}, bestposBody(f, true)).data());
    EXPECT_EQ(d.GetStatus(), N_DECODED);
    EXPECT_NEAR(d.position.GetPosition(GEOGD)[0], f.lat, 1e-9);
    EXPECT_EQ(d.stationId, 129);
    EXPECT_EQ(flagsOf(d), (std::vector<int>{0, 6, 0, 3}));
}

TEST(NLogBESTPOS, HeightUndulationAndStatusTables)
{
    Fix f;
    f.height = 100.0;
    f.und = -30.5f;
    // Error status 9 is a valid table entry, and it maps to solution status 2 rather than being
    // copied.
    f.errorStatus = 9;
    f.trailing[0] = 0x25;
    f.trailing[1] = 0xFF;
    // A station name that is not a number keeps its text and gives the numeric id 0.
    f.station = "AB";
    NLogBESTPOS d;
    nDataMsg msg;
    d.Decode(msg, binary(Header{}, bestposBody(f)).data());
    EXPECT_NEAR(d.position.GetPosition(GEOGD)[2], 69.5, 1e-4);
    EXPECT_EQ(d.undulation, -30.5);
    EXPECT_EQ(d.positionErrorStatus, 9);
    EXPECT_EQ(d.nSolnSt::value, 2);
    EXPECT_EQ(d.trailingFlags[0], 0x25);
    EXPECT_EQ(d.trailingFlags[1], 0xFF);
    EXPECT_EQ(d.stationIdText, "\"AB\"");
    EXPECT_EQ(d.stationId, 0);

    // Decoding again with the same object shows two rules: the invalid error status 12 leaves the
    // held 9 alone, while the invalid type 19 is reported and stored all the same.
    f.errorStatus = 12;
    f.type = 19;
    d.Decode(msg, binary(Header{}, bestposBody(f)).data());
    EXPECT_EQ(texts(msg), (std::vector<std::string>{
                              "field 2 position type has an invalid value of 19",
                              "field 4 position error status has an invalid value of 12"}));
    EXPECT_EQ(d.GetStatus(), N_INVALID_FIELD);
    EXPECT_EQ(d.positionErrorStatus, 9);
    EXPECT_EQ(d.positionType, 19u);
}

// With no earlier error status to fall back on, the solution status derived from it is invalid
// too, which adds a second message. A decoder that already holds a valid status gives just the
// first.
TEST(NLogBESTPOS, FreshDecoderWithInvalidErrorStatusReportsTheSolutionStatus)
{
    Fix f;
    f.errorStatus = 12;
    NLogBESTPOS d;
    nDataMsg msg;
    d.Decode(msg, binary(Header{}, bestposBody(f)).data());
    EXPECT_EQ(texts(msg), (std::vector<std::string>{
                              "field 4 position error status has an invalid value of 12",
                              "field 4 solution status has an invalid value of -2"}));
}

TEST(NLogBESTPOS, AsciiKeywordsNotInTheTables)
{
    NLogBESTPOS d;
    nDataMsg msg;
    d.Decode(msg, ascii(bestposText(kTwinBody)).data());
    // The first decode supplies values to fall back on. Unknown words leave both of them in place,
    // unlike an unknown binary type number, and the error status is reported before the type.
    std::string body = kTwinBody;
    body.replace(body.find("WAAS"), 4, "MAGIC");
    body.replace(0, 12, "OOPS");
    d.Decode(msg, ascii(bestposText(body)).data());
    EXPECT_EQ(texts(msg), (std::vector<std::string>{
                              "field 4 position error status has an invalid value of OOPS",
                              "field 2 position type has an invalid value of MAGIC"}));
    EXPECT_EQ(d.positionType, 18u);
    EXPECT_EQ(d.positionErrorStatus, 0);
}

TEST(NLogBESTPOS, ShortInputKeepsTheCoordinateAndStaysInsideDecode)
{
    NLogBESTPOS d;
    nDataMsg msg;
    d.Decode(msg, ascii(bestposText(kTwinBody)).data());
    // The text stops after the height. Latitude 1.0 differs from the held 35.87, so a partial
    // store would be noticed.
    d.Decode(msg, ascii(bestposText("SOL_COMPUTED,WAAS,1.0,2.0,3.0")).data());
    EXPECT_EQ(d.GetStatus(), N_NOT_ENOUGH_FIELDS);
    EXPECT_NEAR(d.position.GetPosition(GEOGD)[0], 35.87299418486539, 1e-9);

    // A short header: the body is not read as if the header were complete.
    d.Decode(msg, ascii("BESTPOSA,COM1,0,80.0;SOL_COMPUTED,WAAS,1.0,2.0,3.0,0,WGS84,1,1,1,\"1\","
                        "0,0,1,1,0,0,0,0,0,0").data());
    EXPECT_EQ(d.GetStatus(), N_NOT_ENOUGH_FIELDS);
    EXPECT_EQ(texts(msg), std::vector<std::string>{"not enough fields"});
    EXPECT_NEAR(d.position.GetPosition(GEOGD)[0], 35.87299418486539, 1e-9);

    Bytes cut = bestposBody(Fix{});
    // Forty bytes end just after the datum, so the position is complete and only later fields are
    // missing; it must still not be stored.
    cut.resize(40);
    d.Decode(msg, binary(Header{}, cut).data());
    EXPECT_EQ(d.GetStatus(), N_NOT_ENOUGH_FIELDS);
    EXPECT_NEAR(d.position.GetPosition(GEOGD)[0], 35.87299418486539, 1e-9);

    // Decode returns 1 even for an empty string, so callers have to look at GetStatus to learn of
    // a failure.
    const char* damaged[] = {"#\r\n", "#,\r\n", "#BESTPOSA;\r\n", "#BESTPOSA,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,\r\n",
                             "#BESTPOSA,COM1;*\r\n", ""};
    for (const char* line : damaged)
        EXPECT_EQ(d.Decode(msg, reinterpret_cast<const unsigned char*>(line)), 1) << line;
}

// Here the gap comes first, before latitude, and takes the body from 48 to 52 bytes.
Bytes aveposBody(unsigned status, bool gapped = false)
{
    Body b;
    if (gapped)
        b.u32(0);
    b.f64(51.5).f64(-114.25).f64(1048.5).f32(0.5f).f32(0.25f).f32(1.0f).u32(status).u32(600).u32(42);
    return b.b;
}

TEST(NLogAVEPOS, BothFormsAndTheAveragingStatus)
{
    NLogAVEPOS bin, gap, asc;
    nDataMsg msg;
    bin.Decode(msg, binary(Header{}, aveposBody(2)).data());
    gap.Decode(msg, binary(Header{}, aveposBody(2, true)).data());
    asc.Decode(msg, ascii("AVEPOSA,COM1,0,80.0,FINESTEERING,1562,515220.000,00000000,0000,4807;"
                          "51.5,-114.25,1048.5,0.5,0.25,1.0,COMPLETE,600,42")
                        .data());
    // Binary status 2 and the word COMPLETE must end up as the same value.
    for (NLogAVEPOS* d : {&bin, &gap, &asc}) {
        EXPECT_EQ(d->GetStatus(), N_DECODED);
        EXPECT_TRUE(Near(d->position.GetPosition(GEOGD), 51.5, -114.25, 1048.5));
        EXPECT_TRUE(Near(d->position.GetStdDev(GEOGD), 0.5, 0.25, 1.0));
        EXPECT_EQ(d->averagingStatus, nPosAve::kComplete);
        EXPECT_EQ(d->furtherValues[0], 600);
        EXPECT_EQ(d->furtherValues[1], 42);
    }
    // Status 3 is reported without its number, and the value from the previous decode stays.
    bin.Decode(msg, binary(Header{}, aveposBody(3)).data());
    EXPECT_EQ(texts(msg), std::vector<std::string>{
                              "field 8 POSAVE has an invalid Positioning Averaging Status"});
    EXPECT_EQ(bin.averagingStatus, nPosAve::kComplete);
}

}  // namespace
