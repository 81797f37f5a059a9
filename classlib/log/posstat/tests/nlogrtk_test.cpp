// OEM3-style PRTK and RTK logs: both forms, both layouts and the checks.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "classlib/log/posstat/tests/coordtest.h"
#include "classlib/log/posstat/nlogrtk.h"
#include "classlib/log/posstat/tests/oem3testlog.h"

namespace {

using namespace oem3test;
using oem4test::texts;
using coordtest::Near;

// Describes one RTK solution that can be written as a PRTK or an RTK log, in packed binary, gapped
// binary or text, and compares what nLogPRTK and nLogRTK store and report. The prtk flag picks the
// form: RTK has no lag, so its field numbers are one lower from the satellites on. The member last
// has two meanings, idle time in PRTK and dynamics mode in RTK, so tests set it to suit the form.
// For message checks, decode runs a packed log through a fresh decoder, so nothing is carried over
// between cases.
struct Rtk {
    bool prtk = true;
    int week = 1562;
    double seconds = 515220.0;
    double lag = 1.5;
    int sats = 9, rtkSats = 8, l1l2 = 7;
    double lat = 51.0, lon = -114.0, height = 1000.0, und = -16.0;
    int datum = 61;
    double sd[3] = {0.01, 0.02, 0.03};
    int solution = 0, rtkStatus = 0, type = 4, last = 50, station = 1023;
};

// Two gaps, before latitude and before the deviations, add eight bytes. PRTK takes 112 or 120
// bytes and RTK 104 or 112, so a length of 112 names a layout only once the log type is known.
Bytes rtkBody(const Rtk& r, bool gapped = false)
{
    Body b;
    b.i32(r.week).f64(r.seconds);
    if (r.prtk)
        b.f64(r.lag);
    b.i32(r.sats).i32(r.rtkSats).i32(r.l1l2);
    if (gapped)
        b.u32(0);
    b.f64(r.lat).f64(r.lon).f64(r.height).f64(r.und).i32(r.datum);
    if (gapped)
        b.u32(0);
    b.f64(r.sd[0]).f64(r.sd[1]).f64(r.sd[2]).i32(r.solution).i32(r.rtkStatus).i32(r.type);
    b.i32(r.last).i32(r.station);
    return b.b;
}

std::string rtkText(const Rtk& r)
{
    char s[320];
    // The lag brings its own comma, as in "1.500,". For RTK the string stays empty, so no empty
    // field is left behind to shift the rest.
    char lag[32] = "";
    if (r.prtk)
        std::snprintf(lag, sizeof lag, "%.3f,", r.lag);
    std::snprintf(s, sizeof s, "%s,%d,%.3f,%s%d,%d,%d,%.9f,%.9f,%.3f,%.3f,%d,%.3f,%.3f,%.3f,%d,%d,%d,%d,%d",
                  r.prtk ? "PRTKA" : "RTKA", r.week, r.seconds, lag, r.sats, r.rtkSats, r.l1l2, r.lat,
                  r.lon, r.height, r.und, r.datum, r.sd[0], r.sd[1], r.sd[2], r.solution, r.rtkStatus,
                  r.type, r.last, r.station);
    return s;
}

// The ids 63 and 61 must match the decoder, because a wrong one is reported and the body is not
// decoded.
std::vector<std::string> decode(const Rtk& r)
{
    nLogPRTK prtk;
    nLogRTK rtk;
    nDataMsg msg;
    if (r.prtk)
        prtk.Decode(msg, binary(63, rtkBody(r)).data());
    else
        rtk.Decode(msg, binary(61, rtkBody(r)).data());
    return texts(msg);
}

TEST(nLogPRTK, FormsAndLayoutsDecodeAlike)
{
    for (bool prtk : {true, false}) {
        Rtk r;
        r.prtk = prtk;
        // Idle time accepts 50, but dynamics mode does not accept even 2, so RTK needs its own
        // value for a log without messages.
        r.last = prtk ? 50 : 1;
        nLogPRTK p[3];
        nLogRTK q[3];
        const Bytes logs[3] = {binary(prtk ? 63 : 61, rtkBody(r)),
                               binary(prtk ? 63 : 61, rtkBody(r, true)), ascii(rtkText(r))};
        for (int i = 0; i < 3; ++i) {
            nDataMsg msg;
            // Each pass of the outer loop decodes into just one of the two arrays; the other keeps
            // its initial values for the checks after the inner loop.
            nRTKLoc* d = prtk ? static_cast<nRTKLoc*>(&p[i]) : &q[i];
            EXPECT_EQ(d->Decode(msg, logs[i].data()), 1);
            EXPECT_EQ(texts(msg), std::vector<std::string>{}) << prtk << i;
            EXPECT_TRUE(Near(d->position.GetPosition(GEOGD), 51.0, -114.0, 984.0));
            EXPECT_TRUE(Near(d->position.GetStdDev(GEOGD), 0.01, 0.02, 0.03));
            EXPECT_EQ(d->undulation, -16.0);
            EXPECT_EQ(d->datumId, 61);
            EXPECT_EQ(d->satelliteCount, 9);
            EXPECT_EQ(d->rtkSatellites, 8u);
            EXPECT_EQ(d->l1l2RtkSatellites, 7u);
            EXPECT_EQ(d->stationId, 1023);
            EXPECT_EQ(d->positionType.value, 4);
            // The log says status 0, and under type 4 this becomes state 10. The state is thus not
            // the raw number.
            EXPECT_EQ(d->rtkStatus.rtkState, 10);
            EXPECT_EQ(d->current.GetGPSWeek(), 1562);
            EXPECT_EQ(d->differentialLag, prtk ? 1.5 : 0.0);
        }
        // Index 2 is the text form. The zeros expected of the unused decoder are its initial
        // values.
        EXPECT_EQ(p[2].cpuIdle, prtk ? 50 : 0);
        EXPECT_EQ(q[2].dynamicsMode, prtk ? 0 : 1);
    }
}

TEST(nLogPRTK, ChecksAndFieldNumbers)
{
    struct Case {
        const char* what;
        void (*change)(Rtk&);
        std::vector<std::string> prtk, rtk;
    };
    // Case by case, the two logs differ in their limits. Seventeen satellites pass in PRTK but not
    // in RTK, and 25 fail in both. An undulation of -600 is 50 beyond -550 in PRTK and 530 beyond
    // -70 in RTK. Status 9 is judged as an RT20 value because the type is 3. With solution status
    // 12, the undulation of 5000 raises no message of its own.
    const Case cases[] = {
        {"RT20 status", [](Rtk& r) { r.type = 3; r.rtkStatus = 9; },
         {"field 17 RTK status has an invalid Invalid RT20 value of  9"},
         {"field 16 RTK status has an invalid Invalid RT20 value of  9"}},
        {"position type", [](Rtk& r) { r.type = 13; },
         {"field 18 Position Type has an invalid state of 13"},
         {"field 17 Position Type has an invalid state of 13"}},
        {"solution status", [](Rtk& r) { r.solution = 12; r.und = 5000; },
         {"field 16 solution status has an invalid value of 12"},
         {"field 15 solution status has an invalid value of 12"}},
        {"lag", [](Rtk& r) { r.lag = -0.5; }, {"field 4 difflag has an invalid value of -0.500000"}, {}},
        {"sats 17", [](Rtk& r) { r.sats = 17; r.rtkSats = 17; }, {},
         {"field 4 # sats has an invalid value of 17", "field 5 # rtksats has an invalid value of 17"}},
        {"sats 25", [](Rtk& r) { r.sats = 25; r.rtkSats = -1; },
         {"field 5 # sats has an invalid value of 25", "field 6 # rtksats has an invalid value of -1"},
         {"field 4 # sats has an invalid value of 25", "field 5 # rtksats has an invalid value of -1"}},
        {"und 71", [](Rtk& r) { r.und = 71; }, {}, {"field 10 und exceeds bounds by 1.000000"}},
        {"und -600", [](Rtk& r) { r.und = -600; },
         {"field 11 und exceeds bounds by 50.000000"}, {"field 10 und exceeds bounds by 530.000000"}},
        {"datum", [](Rtk& r) { r.datum = 0; r.sd[0] = 1.1e11; },
         {"field 12 datum has an invalid value of 0", "field 13 latstd exceeds bounds by a very large amount"},
         {"field 11 datum has an invalid value of 0", "field 12 latstd exceeds bounds by a very large amount"}},
        {"station", [](Rtk& r) { r.station = 266304; r.last = 2; },
         {"field 20 station ID has an invalid value of 266304"},
         {"field 18 dynamics mode has an invalid value of 2", "field 19 station ID has an invalid value of 266304"}},
    };
    for (const Case& c : cases) {
        for (bool prtk : {true, false}) {
            Rtk r;
            r.prtk = prtk;
            r.last = prtk ? 50 : 1;
            // The change runs last so that it can override the defaults: the station case sets
            // last to 2, which PRTK takes as idle time and RTK rejects.
            c.change(r);
            EXPECT_EQ(decode(r), prtk ? c.prtk : c.rtk) << c.what << (prtk ? " PRTK" : " RTK");
        }
    }
}

TEST(nLogPRTK, HeightIsNotCheckedAtTheGpsEpochAndStationRanges)
{
    Rtk r;
    r.height = 18000;
    r.und = 300;
    EXPECT_EQ(decode(r), std::vector<std::string>{"field 10 hgt exceeds bounds by 12.000000"});
    // A log at the GPS epoch itself carries no time yet.
    r.week = 0;
    r.seconds = 0;
    nLogPRTK d;
    // Without a reference at the epoch, week 0 would resolve to a later rollover and the time
    // would not be zero. At zero, the same 18300 that was reported above passes unmentioned.
    d.SetWeekReference(nTime(1980, 6, 0.0));
    nDataMsg msg;
    d.Decode(msg, binary(63, rtkBody(r)).data());
    EXPECT_EQ(d.current.GetGPSSeconds(), 0);
    EXPECT_EQ(texts(msg), std::vector<std::string>{});

    // The accepted ids end at 1023 and resume from 266305 to 15179385. The loop below tries the
    // neighbours just outside those edges.
    for (int id : {1023, 266305, 15179385})
        EXPECT_EQ(decode(Rtk{.station = id}), std::vector<std::string>{}) << id;
    for (int id : {1024, 266304, 15179386, -1}) {
        Rtk bad;
        bad.station = id;
        EXPECT_EQ(decode(bad).size(), 1u) << id;
    }
}

TEST(nLogPRTK, AsciiTimeErrorAndShortInput)
{
    Rtk r;
    r.seconds = 604800;
    nLogPRTK d;
    nDataMsg msg;
    d.Decode(msg, ascii(rtkText(r)).data());
    EXPECT_EQ(texts(msg), std::vector<std::string>{"field 3 time has an invalid week seconds"});
    EXPECT_EQ(d.GetStatus(), N_INVALID_FIELD);
    // The station is the last field, so finding it stored shows that decoding went on after the
    // time error.
    EXPECT_EQ(d.stationId, 1023);

    Bytes cut = rtkBody(Rtk{});
    // Sixty bytes end halfway through the undulation, which starts at offset 56.
    cut.resize(60);
    d.Decode(msg, binary(63, cut).data());
    EXPECT_EQ(d.GetStatus(), N_NOT_ENOUGH_FIELDS);

    nLogRTK rtk;
    // The body is a proper RTK one and just the id is wrong. The single message and the unset time
    // show that decoding stops before the time is read.
    rtk.Decode(msg, binary(63, rtkBody(Rtk{.prtk = false})).data());
    EXPECT_EQ(texts(msg), std::vector<std::string>{"field 1 message id has an invalid value of 63"});
    EXPECT_FALSE(rtk.current.IsSet());
}

}  // namespace
