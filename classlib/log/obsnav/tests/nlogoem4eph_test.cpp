// OEM4-style RAWEPHEM, GLOEPHEMERIS, GLOCLOCK and IONUTC logs.

#include <cmath>
#include <cstdio>

#include <gtest/gtest.h>

#include "classlib/log/obsnav/nlogionutc.h"
#include "classlib/log/obsnav/nlogoem4eph.h"
#include "classlib/log/obsnav/tests/msgbuild.h"

using namespace obsnavtest;

namespace {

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
    EXPECT_EQ(bin.Decode(m, b.data()), 9);
    EXPECT_EQ(bin.GetStatus(), N_DECODED);
    EXPECT_EQ(bin.prn, 12);
    EXPECT_EQ(bin.kepler.referenceTime, gps(2100, 7200));
    EXPECT_EQ(bin.kepler.health, 0);

    Bytes a = text(oem4Ascii("RAWEPHEMA", "12,2100,7200," + hex(sf.data(), 30) + "," +
                                              hex(sf.data() + 30, 30) + "," + hex(sf.data() + 60, 30),
                             2100, 7200.0));
    asc.Decode(m, a.data());
    EXPECT_EQ(asc.GetStatus(), N_DECODED);
    EXPECT_EQ(asc.kepler.referenceTime, bin.kepler.referenceTime);
    EXPECT_EQ(asc.clock.iodc, bin.clock.iodc);

    // Reference seconds of 604800: decoded, but marked unhealthy.
    NLogRAWEPHEM late;
    Bytes l = rawephemb(12, 2100, 604800, sf);
    EXPECT_EQ(late.Decode(m, l.data()), 9);
    EXPECT_EQ(late.prn, 12);
    EXPECT_EQ(late.kepler.health, 1);
}

namespace {

Bytes gloephemerisb(int16_t prn)
{
    Bytes body(144, 0);
    putU16(body, 0, uint16_t(prn));
    putU16(body, 2, 6);
    putU16(body, 6, 1562);
    putU32(body, 8, 428400000);
    putU32(body, 12, 14);
    putU32(body, 24, 0);
    for (int k = 0; k < 12; ++k)
        putF64(body, 28 + 8 * k, -1234.5 * (k + 1));
    for (int k = 0; k < 5; ++k)
        putU32(body, 124 + 4 * k, 100 + k);
    return oem4Message(723, body);
}

}  // namespace

TEST(GloEphemeris, BothFormsFillTheRecord)
{
    nLogGLOEPHEMERIS bin;
    nDataMsg m;
    Bytes b = gloephemerisb(61);
    EXPECT_EQ(bin.Decode(m, b.data()), 1);
    EXPECT_EQ(bin.record.slot, 24);
    EXPECT_EQ(bin.record.frequencyChannel, 6);
    EXPECT_EQ(bin.record.week, 1562);
    EXPECT_EQ(bin.record.timeOfWeekMs, 428400000u);
    EXPECT_EQ(bin.record.timeOffset, 14u);
    EXPECT_EQ(bin.record.position[0], -1234.5);
    EXPECT_EQ(bin.record.tau, -12345.0);
    EXPECT_EQ(bin.record.gamma, -14814.0);
    EXPECT_EQ(bin.record.word6, 104u);

    std::string fields = "61,6,0,0,1562,428400000,14,0,0,0,0,0";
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
    EXPECT_EQ(bin.record.slot, -37);
}

// Unsigned words in text are read as reals; one that no such word can hold is
// a bad field, never a wrapped or undefined value.
TEST(GloEphemeris, TextWordsOutOfRangeAreBadFields)
{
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
        nLogGLOEPHEMERIS asc;
        nDataMsg m;
        Bytes a = text(oem4Ascii("GLOEPHEMERISA", c.fields));
        asc.Decode(m, a.data());
        EXPECT_EQ(asc.GetStatus(), N_INVALID_FIELD) << c.what;
    }
}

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
    Bytes body(61, 0);
    putU32(body, 0, 5);
    putF64(body, 4, 1.25);
    body[20] = 9;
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
    Bytes b = ionutcb(1930, 589824);
    bin.Decode(m, b.data());
    EXPECT_EQ(bin.ion.GetStatus(), N_DECODED);
    EXPECT_EQ(bin.utc.GetStatus(), N_DECODED);
    EXPECT_EQ(bin.ion.alpha0, 1e-8);
    EXPECT_EQ(bin.ion.beta3, 8e-8);
    EXPECT_EQ(bin.utc.tot, 589824.0);
    EXPECT_EQ(bin.utc.referenceTime, gps(1930, 589824));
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
    EXPECT_EQ(bin.ion.GetStatus(), N_INVALID_FIELD);
    EXPECT_EQ(bin.ion.alpha0, 1e-8);

    Bytes cut = text(oem4Ascii("IONUTCA", "1e-8,2e-8,3e-8"));
    asc.Decode(m, cut.data());
    EXPECT_EQ(asc.ion.GetStatus(), N_NOT_ENOUGH_FIELDS);
    EXPECT_EQ(asc.utc.GetStatus(), N_NOT_ENOUGH_FIELDS);
}
