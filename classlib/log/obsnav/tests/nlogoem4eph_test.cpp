// OEM4-style RAWEPHEM, GPSEPHEM, GLOEPHEMERIS, GLOCLOCK and IONUTC logs.

#include <cmath>
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "classlib/log/nlogcodes.h"
#include "classlib/log/obsnav/nlogionutc.h"
#include "classlib/log/obsnav/nlogoem4eph.h"
#include "classlib/log/obsnav/tests/msgbuild.h"

using namespace obsnavtest;

namespace {

// Packs OEM4 ephemeris, clock and ionosphere logs at fixed body offsets, writes matching ASCII
// logs, and checks that both forms decode to the same values. Further cases send fields that are
// out of range or missing and look at the status and at what the decoder still holds. Several
// tests reuse one decoder for successive messages, so the order of the Decode calls decides which
// earlier values are expected to survive.
Bytes rawephemb(uint32_t prn, uint32_t week, uint32_t seconds, const std::vector<unsigned char>& sf)
{
    Bytes body(12, 0);
    putU32(body, 0, prn);
    putU32(body, 4, week);
    putU32(body, 8, seconds);
    body.insert(body.end(), sf.begin(), sf.end());
    return oem4Message(41, body, 180, 2100, 7200000, 9);
}

}  // namespace

TEST(RawEphem, FullWeekOfTheLogSettlesTheSubframeWeek)
{
    // Week 2100 (2020) is 1076 modulo 1024: the log's own week places it.
    auto sf = subframes(1000, 2100 % 1024, 7200);
    NLogRAWEPHEM bin, asc;
    nDataMsg m;
    Bytes b = rawephemb(12, 2100, 7200, sf);
    // Decode hands back the last number given to oem4Message, 9 in rawephemb; the status has to be
    // asked for separately.
    EXPECT_EQ(bin.Decode(m, b.data()), 9);
    EXPECT_EQ(bin.GetStatus(), N_DECODED);
    EXPECT_EQ(bin.prn, 12);
    EXPECT_EQ(bin.kepler.referenceTime, gps(2100, 7200));
    EXPECT_EQ(bin.kepler.health, 0);

    // The 90 subframe bytes, one run in the binary body, become three hex fields of 30 bytes or 60
    // digits each.
    Bytes a = text(oem4Ascii("RAWEPHEMA", "12,2100,7200," + hex(sf.data(), 30) + "," +
                                              hex(sf.data() + 30, 30) + "," + hex(sf.data() + 60, 30),
                             2100, 7200.0));
    asc.Decode(m, a.data());
    EXPECT_EQ(asc.GetStatus(), N_DECODED);
    EXPECT_EQ(asc.kepler.referenceTime, bin.kepler.referenceTime);
    EXPECT_EQ(asc.clock.iodc, bin.clock.iodc);

    // Reference seconds of 604800: decoded, but marked unhealthy.
    NLogRAWEPHEM late;
    // A week has seconds 0 to 604799, so 604800 is the first value outside it. The subframes are
    // the same as before, so the health of 1 comes from this field alone.
    Bytes l = rawephemb(12, 2100, 604800, sf);
    EXPECT_EQ(late.Decode(m, l.data()), 9);
    EXPECT_EQ(late.prn, 12);
    EXPECT_EQ(late.kepler.health, 1);
}

TEST(GloEphemeris, BothFormsFillTheRecord)
{
    nLogGLOEPHEMERIS bin;
    nDataMsg m;
    Bytes b = gloephemerisb(61);
    EXPECT_EQ(bin.Decode(m, b.data()), 1);
    // The slot is the logged satellite number less 37: 61 gives 24 here, and 38 gives 1 in the
    // shortened log below.
    EXPECT_EQ(bin.record.slot, 24);
    EXPECT_EQ(bin.record.frequencyChannel, 6);
    EXPECT_EQ(bin.record.week, 1562);
    EXPECT_EQ(bin.record.timeOfWeekMs, 428400000u);
    EXPECT_EQ(bin.record.timeOffset, 14u);
    EXPECT_EQ(bin.record.position[0], -1234.5);
    // The twelve reals are -1234.5 times their place in the log. tau is the tenth, -12345, and
    // gamma the twelfth, -14814, so a value read from a neighbouring place cannot pass.
    EXPECT_EQ(bin.record.tau, -12345.0);
    EXPECT_EQ(bin.record.gamma, -14814.0);
    EXPECT_EQ(bin.record.word6, 104u);

    std::string fields = "61,6,0,0,1562,428400000,14,0,0,0,0,0";
    // to_string writes six decimals, which is exact for these multiples of one half, so the text
    // values can be compared with the binary ones without a tolerance.
    for (int k = 0; k < 12; ++k)
        fields += "," + std::to_string(-1234.5 * (k + 1));
    fields += ",100,101,102,103,104";
    nLogGLOEPHEMERIS asc;
    Bytes a = text(oem4Ascii("GLOEPHEMERISA", fields));
    asc.Decode(m, a.data());
    EXPECT_EQ(asc.GetStatus(), N_DECODED);
    EXPECT_EQ(asc.record.slot, 24);
    EXPECT_EQ(asc.record.position[2], bin.record.position[2]);
    EXPECT_EQ(asc.record.gamma, bin.record.gamma);
    EXPECT_EQ(asc.record.word5, bin.record.word5);

    // Cut after the health field: earlier members new, later ones kept.
    Bytes cut = text(oem4Ascii("GLOEPHEMERISA", "38,7,0,0,1563,0,0,0,0,0,0,0"));
    asc.Decode(m, cut.data());
    EXPECT_EQ(asc.GetStatus(), N_NOT_ENOUGH_FIELDS);
    EXPECT_EQ(asc.record.slot, 1);
    EXPECT_EQ(asc.record.week, 1563);
    EXPECT_EQ(asc.record.position[0], -1234.5);

    Bytes zero = gloephemerisb(0);
    bin.Decode(m, zero.data());
    // The subtraction is applied to a satellite number of 0 too, so slot must stay a signed
    // member.
    EXPECT_EQ(bin.record.slot, -37);
}

// Unsigned words in text are read as reals; one that no such word can hold is
// a bad field, never a wrapped or undefined value.
TEST(GloEphemeris, TextWordsOutOfRangeAreBadFields)
{
    // Twelve good reals that every line shares, so each case has just one bad field. The limits
    // are tested at or past the first value that does not fit: 4294967296 is 2^32, 256 is 2^8, and
    // 70000 is above 65535.
    const std::string reals = ",1,2,3,4,5,6,7,8,9,10,11,12";
    const struct {
        const char* what;
        std::string fields;
    } cases[] = {
        {"negative time of week", "61,6,0,0,1562,-1,14,0,0,0,0,0" + reals + ",100,101,102,103,104"},
        {"time of week past 32 bits", "61,6,0,0,1562,4294967296,14,0,0,0,0,0" + reals + ",100,101,102,103,104"},
        {"huge health", "61,6,0,0,1562,0,14,0,0,0,0,1e300" + reals + ",100,101,102,103,104"},
        {"week past 16 bits", "61,6,0,0,70000,0,14,0,0,0,0,0" + reals + ",100,101,102,103,104"},
        {"byte past 8 bits", "61,6,256,0,1562,0,14,0,0,0,0,0" + reals + ",100,101,102,103,104"},
        {"trailing word", "61,6,0,0,1562,0,14,0,0,0,0,0" + reals + ",100,101,102,103,-104"},
    };
    for (const auto& c : cases) {
        // A new decoder for each case, so the status cannot be left over from the line before.
        nLogGLOEPHEMERIS asc;
        nDataMsg m;
        Bytes a = text(oem4Ascii("GLOEPHEMERISA", c.fields));
        asc.Decode(m, a.data());
        EXPECT_EQ(asc.GetStatus(), N_INVALID_FIELD) << c.what;
    }
}

// Only the first field changes; the rest of the line is the one that decodes with a 5 in that
// place in the next test. The three words are below zero, one past the largest 32-bit value, and
// far beyond any integer type.
TEST(GloClock, TextWordOutOfRangeIsABadField)
{
    for (const char* word : {"-5", "4294967296", "1e300"}) {
        nLogGLOCLOCK asc;
        nDataMsg m;
        Bytes a = text(oem4Ascii("GLOCLOCKA", std::string(word) + ",1.25,0,9,197121,0,700,1.5e-7,0,2.5,4"));
        asc.Decode(m, a.data());
        EXPECT_EQ(asc.GetStatus(), N_INVALID_FIELD) << word;
    }
}

TEST(GloClock, PackedValuesAndNegatedCorrection)
{
    // The doubles at offsets 12, 24 and 44 stay zero and correspond to the three 0 fields of the
    // text line.
    Bytes body(61, 0);
    putU32(body, 0, 5);
    putF64(body, 4, 1.25);
    body[20] = 9;
    // Three bytes form one number, low byte first: 1 + 2 * 256 + 3 * 65536 = 197121. The 9 in
    // front of them is a member of its own and would spoil the sum if the read began one byte
    // early.
    body[21] = 1;
    body[22] = 2;
    body[23] = 3;
    putU16(body, 32, 700);
    putF64(body, 36, 1.5e-7);
    putF64(body, 52, 2.5);
    body[60] = 4;
    nLogGLOCLOCK bin;
    nDataMsg m;
    Bytes b = oem4Message(719, body);
    EXPECT_EQ(bin.Decode(m, b.data()), 1);
    EXPECT_EQ(bin.record.value24, 197121);
    EXPECT_EQ(bin.record.glonassDay, 700);
    // The record keeps the correction with the opposite sign to the log. Both forms have to turn
    // it, or users of the record would apply it the wrong way for one of them.
    EXPECT_EQ(bin.record.timeCorrection, -1.5e-7);
    EXPECT_EQ(bin.record.double5, 2.5);
    EXPECT_EQ(bin.record.byte2, 4);

    nLogGLOCLOCK asc;
    Bytes a = text(oem4Ascii("GLOCLOCKA", "5,1.25,0,9,197121,0,700,1.5e-7,0,2.5,4"));
    asc.Decode(m, a.data());
    EXPECT_EQ(asc.GetStatus(), N_DECODED);
    EXPECT_EQ(asc.record.value24, 197121);
    EXPECT_EQ(asc.record.timeCorrection, -1.5e-7);
    EXPECT_EQ(asc.record.byte2, 4);
}

namespace {

Bytes ionutcb(int32_t wnt, uint32_t tot)
{
    // The body starts empty and grows as the put helpers write past its end; the last word at 104
    // makes it 108 bytes long.
    Bytes body;
    const double coefficients[8] = {1e-8, 2e-8, 3e-8, 4e-8, 5e-8, 6e-8, 7e-8, 8e-8};
    for (int k = 0; k < 8; ++k)
        putF64(body, 8 * k, coefficients[k]);
    putI32(body, 64, wnt);
    putU32(body, 68, tot);
    putF64(body, 72, 9.3e-10);
    putF64(body, 80, -3.5e-15);
    putI32(body, 88, 1929);
    putI32(body, 92, 7);
    putI32(body, 96, 17);
    putI32(body, 100, 18);
    putI32(body, 104, 0);
    return oem4Message(8, body, 180, 1930, 1000);
}

}  // namespace

TEST(IonUtcOem4, BothModelsInBothForms)
{
    NLogIONUTC bin, asc;
    nDataMsg m;
    // 589824 is 144 * 4096, a multiple of the 4096 s step in which the broadcast message states
    // this time.
    Bytes b = ionutcb(1930, 589824);
    bin.Decode(m, b.data());
    EXPECT_EQ(bin.ion.GetStatus(), N_DECODED);
    EXPECT_EQ(bin.utc.GetStatus(), N_DECODED);
    EXPECT_EQ(bin.ion.alpha0, 1e-8);
    EXPECT_EQ(bin.ion.beta3, 8e-8);
    EXPECT_EQ(bin.utc.tot, 589824.0);
    EXPECT_EQ(bin.utc.referenceTime, gps(1930, 589824));
    // The leap second falls at the end of day 7 of week 1929. That is the start of week 1930, 1
    // January 2017, so the year is 2017 although the day itself belongs to 2016.
    EXPECT_EQ(bin.utc.leapSecondTime.GetYear(), 2017);
    EXPECT_EQ(bin.utc.dtLSF, 18);

    Bytes a = text(oem4Ascii("IONUTCA", "1e-8,2e-8,3e-8,4e-8,5e-8,6e-8,7e-8,8e-8,1930,589824,"
                                        "9.3e-10,-3.5e-15,1929,7,17,18,0",
                             1930, 1.0));
    asc.Decode(m, a.data());
    EXPECT_EQ(asc.ion.GetStatus(), N_DECODED);
    EXPECT_EQ(asc.utc.GetStatus(), N_DECODED);
    EXPECT_EQ(asc.ion.alpha2, bin.ion.alpha2);
    EXPECT_EQ(asc.utc.A0, bin.utc.A0);
    EXPECT_EQ(asc.utc.referenceTime, bin.utc.referenceTime);
    EXPECT_EQ(asc.utc.leapSecondTime, bin.utc.leapSecondTime);

    // No UTC week: the ionosphere coefficients are not to be used.
    Bytes none = ionutcb(0, 0);
    bin.Decode(m, none.data());
    // The status is the only sign that the model must not be used, since alpha0 still reads as a
    // plausible 1e-8.
    EXPECT_EQ(bin.ion.GetStatus(), N_INVALID_FIELD);
    EXPECT_EQ(bin.ion.alpha0, 1e-8);

    // The line ends inside the alpha coefficients. Both parts must report the shortage, the UTC
    // part too, which has not received one field.
    Bytes cut = text(oem4Ascii("IONUTCA", "1e-8,2e-8,3e-8"));
    asc.Decode(m, cut.data());
    EXPECT_EQ(asc.ion.GetStatus(), N_NOT_ENOUGH_FIELDS);
    EXPECT_EQ(asc.utc.GetStatus(), N_NOT_ENOUGH_FIELDS);
}

namespace {

// The fields of a GPSEPHEM log in their order.
struct GpsEphem {
    uint32_t prn = 17;
    double tow = 511218.0;
    uint32_t health = 0, iode1 = 44, iode2 = 44, week = 2209, zWeek = 2209;
    // 518400 s is exactly six days into the week and 7182 s after tow, so toe, toc and tow all lie
    // in week 2209.
    double toe = 518400.0;
    double orbit[15] = {2.6560271e7,      4.3e-9,          -1.2345678901234, 9.87654321e-3,
                        0.7071067811865,  -2.5e-6,         1.1e-5,           225.5,
                        -38.25,           1.2e-7,          -3.3e-8,          0.96,
                        2.1e-10,          -2.8,            -7.9e-9};  // A .. OMEGADOT
    // 300 is 256 + 44, so its low byte agrees with iode1 and iode2 above. Change the three
    // together to keep the default record consistent.
    uint32_t iodc = 300;  // IODE in its low 8 bits
    double toc = 518400.0, tgd = -1.1e-8, af0 = 3.5e-4, af1 = -8.2e-12, af2 = 0.0;
    uint32_t antiSpoof = 1;
    // ura is compared with accuracyVariance as it stands: 5.76 is already a square, that of 2.4 m.
    double meanMotion = 1.4585e-4, ura = 5.76;
};

// Lays out the binary body at explicit offsets. A cut is taken off the end before wrapping, so
// oem4Message is given a short body and the result is a complete message with too little in it,
// not a message broken off in transit.
Bytes gpsephemb(const GpsEphem& g, size_t cut = 0)
{
    // 224 bytes: PRN and tow take 12, five words 20, toe 8, the orbit 120, IODC 4, the clock 40,
    // the anti-spoofing word 4 and the last two doubles 16.
    Bytes b(224, 0);
    putU32(b, 0, g.prn);
    putF64(b, 4, g.tow);
    const uint32_t words[] = {g.health, g.iode1, g.iode2, g.week, g.zWeek};
    for (int k = 0; k < 5; ++k)
        putU32(b, 12 + 4 * size_t(k), words[k]);
    putF64(b, 32, g.toe);
    for (int k = 0; k < 15; ++k)
        putF64(b, 40 + 8 * size_t(k), g.orbit[k]);
    putU32(b, 160, g.iodc);
    const double clock[] = {g.toc, g.tgd, g.af0, g.af1, g.af2};
    for (int k = 0; k < 5; ++k)
        putF64(b, 164 + 8 * size_t(k), clock[k]);
    putU32(b, 204, g.antiSpoof);
    putF64(b, 208, g.meanMotion);
    putF64(b, 216, g.ura);
    b.resize(b.size() - cut);
    return oem4Message(7, b, 180, 2209, 511218000, 5);
}

// Writes the same fields in the same order as gpsephemb. The 17 significant digits bring each
// double back unchanged, which is why the test can compare both forms exactly; the times are whole
// seconds and need only one decimal.
Bytes gpsephema(const GpsEphem& g)
{
    char buf[96];
    std::string s;
    auto add = [&](const char* format, auto value) {
        std::snprintf(buf, sizeof buf, format, value);
        // The comma goes in front of each field but the first, so the string can be given to
        // oem4Ascii as it is.
        s += (s.empty() ? "" : ",") + std::string(buf);
    };
    add("%u", g.prn);
    add("%.1f", g.tow);
    for (uint32_t w : {g.health, g.iode1, g.iode2, g.week, g.zWeek})
        add("%u", w);
    add("%.1f", g.toe);
    for (double v : g.orbit)
        add("%.17g", v);
    add("%u", g.iodc);
    for (double v : {g.toc, g.tgd, g.af0, g.af1, g.af2})
        add("%.17g", v);
    // The text form spells this flag as a word where the binary form has a number; both must end
    // up as antiSpoof 1.
    add("%s", g.antiSpoof ? "TRUE" : "FALSE");
    add("%.17g", g.meanMotion);
    add("%.17g", g.ura);
    return text(oem4Ascii("GPSEPHEMA", s, 2209, 511218.0));
}

}  // namespace

TEST(GpsEphem, BothFormsFillTheEphemerisAsTheLogSaysIt)
{
    // The two forms have separate entries in the log table, 315 for binary id 7 and 314 for the
    // ASCII name.
    EXPECT_EQ(nOem4BinaryCode(7), 315);
    EXPECT_EQ(nOem4AsciiCode("GPSEPHEMA"), 314);
    EXPECT_STREQ(nGetLogTableEntry(315).name, "GPSEPHEMB");

    const GpsEphem g;
    NLogGPSEPHEM bin, asc;
    nDataMsg m;
    Bytes b = gpsephemb(g);
    EXPECT_EQ(bin.Decode(m, b.data()), 5);
    // The temporary buffer lives until the end of this statement, long enough for Decode but not
    // for a pointer kept into it.
    asc.Decode(m, gpsephema(g).data());
    for (const NLogGPSEPHEM* d : {&bin, &asc}) {
        ASSERT_EQ(d->GetStatus(), N_DECODED) << (d == &bin ? "binary" : "text");
        const NEPHEMERIS& k = d->kepler;
        const EPHEM_CLOCK& c = d->clock;
        EXPECT_EQ(d->prn, 17);
        EXPECT_EQ(k.referenceTime, gps(2209, 518400.0));
        EXPECT_EQ(d->referenceTime, k.referenceTime);
        // Only this member holds the week modulo 1024, 2209 - 2048 = 161; the reference times
        // above carry the full week.
        EXPECT_EQ(k.week, 2209 % 1024);
        EXPECT_EQ(k.transmissionTime, 511218);
        EXPECT_EQ(k.health, 0);
        EXPECT_EQ(k.iode2, 44);
        EXPECT_EQ(k.iode3, 44);
        // Listed in the order of GpsEphem::orbit, so one loop can compare all fifteen; a change to
        // either list must be made in both.
        const double orbit[15] = {k.a,     k.deltaN, k.m0,  k.eccentricity, k.omega,
                                  k.cuc,   k.cus,    k.crc, k.crs,          k.cic,
                                  k.cis,   k.i0,     k.idot, k.omega0,      k.omegaDot};
        for (int i = 0; i < 15; ++i)
            EXPECT_EQ(orbit[i], g.orbit[i]) << "orbit value " << i;
        EXPECT_EQ(k.toe, 518400.0);
        EXPECT_EQ(k.meanMotion, g.meanMotion);
        EXPECT_EQ(k.accuracyVariance, 5.76);
        EXPECT_EQ(k.antiSpoof, 1);
        // Not in the log.
        EXPECT_EQ(k.codesOnL2, 0);
        EXPECT_EQ(k.l2PDataFlag, 0);
        EXPECT_EQ(k.fitInterval, 0);
        EXPECT_EQ(c.referenceTime, gps(2209, 518400.0));
        EXPECT_EQ(c.iodc, 300);
        EXPECT_EQ(c.toc, 518400.0);
        EXPECT_EQ(c.tgd, g.tgd);
        EXPECT_EQ(c.af0, g.af0);
        EXPECT_EQ(c.af1, g.af1);
        EXPECT_EQ(c.af2, g.af2);
    }

    // A toc just before the week's end with a toe just after it lies in the
    // week before.
    GpsEphem early = g;
    // toc minus toe is 602200 s, more than half a week (302400 s). Placing toc in week 2208
    // instead leaves the two only 2600 s apart.
    early.toe = 1800.0;
    early.toc = 604000.0;
    NLogGPSEPHEM e;
    Bytes eb = gpsephemb(early);
    e.Decode(m, eb.data());
    ASSERT_EQ(e.GetStatus(), N_DECODED);
    EXPECT_EQ(e.clock.referenceTime, gps(2208, 604000.0));
    EXPECT_EQ(e.kepler.referenceTime, gps(2209, 1800.0));
}

TEST(GpsEphem, ARecordOutsideTheBroadcastRangesIsRefusedAndTheLastKept)
{
    const GpsEphem good;
    const struct Case {
        const char* what;
        // Changes one field of a good record. The lambdas capture nothing, which is what lets them
        // convert to a plain function pointer.
        void (*spoil)(GpsEphem&);
        size_t cut;
    } cases[] = {
        {"toe of 604800 s", [](GpsEphem& g) { g.toe = 604800.0; }, 0},
        {"negative toc", [](GpsEphem& g) { g.toc = -16.0; }, 0},
        {"tow past the week", [](GpsEphem& g) { g.tow = 604800.0; }, 0},
        {"7-bit health", [](GpsEphem& g) { g.health = 64; }, 0},
        {"IODE of 9 bits", [](GpsEphem& g) { g.iode2 = 256; }, 0},
        {"IODC of 11 bits", [](GpsEphem& g) { g.iodc = 1024; }, 0},
        {"NaN mean anomaly", [](GpsEphem& g) { g.orbit[2] = std::nan(""); }, 0},
        {"zero semi-major axis", [](GpsEphem& g) { g.orbit[0] = 0.0; }, 0},
        {"infinite af1", [](GpsEphem& g) { g.af1 = -HUGE_VAL; }, 0},
        {"body cut short", [](GpsEphem&) {}, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NLogGPSEPHEM d;
        nDataMsg m;
        Bytes first = gpsephemb(good);
        d.Decode(m, first.data());
        ASSERT_EQ(d.GetStatus(), N_DECODED);
        GpsEphem bad = good;
        // The refused record has another PRN, so a decoder that stored members before it had
        // checked them all would show 9 instead of 17 below.
        bad.prn = 9;
        c.spoil(bad);
        Bytes b = gpsephemb(bad, c.cut);
        d.Decode(m, b.data());
        // Only success is ruled out, because a short body and a bad value need not give the same
        // status.
        EXPECT_NE(d.GetStatus(), N_DECODED);
        EXPECT_EQ(d.prn, 17);
        EXPECT_EQ(d.kepler.referenceTime, gps(2209, 518400.0));
        EXPECT_EQ(d.kepler.health, 0);
        EXPECT_EQ(d.clock.iodc, 300);
    }
}
