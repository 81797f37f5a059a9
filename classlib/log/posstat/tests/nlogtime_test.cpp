// OEM4 TIME and VERSION logs.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "classlib/log/oem4hdr/tests/oem4testlog.h"
#include "classlib/log/posstat/nlogtime.h"
#include "classlib/log/posstat/nlogversion.h"

namespace {

using namespace oem4test;

// It starts with a comma and ends with the semicolon, so a log name goes in front and the body
// fields follow directly. Week 1930 and 16.000 seconds repeat the time that timeHeader() puts in
// binary logs, so both forms carry the same GPS time.
const char* kHeader = ",COM1,5,80.0,FINESTEERING,1930,16.000,00000000,0000,4807;";

// The body fields of one TIME log. The defaults are midnight of 2017-01-01 with status 1, which
// the decoder accepts as a usable UTC time. Note that ms counts milliseconds within the minute,
// seconds included, so 58.5 s is 58500.
struct Utc {
    int clock = 0;
    double offset = -1.5e-8, offsetSd = 2.0e-9, utcOffset = -18.0;
    int year = 2017, month = 1, day = 1, hour = 0, minute = 0, ms = 0, status = 1;
};

// Writes the fields in wire order. The packed layout has the clock status at byte 0 and the first
// double at byte 4. The gapped one puts four zero bytes before each of them, which moves them to
// bytes 4 and 12, so the decoder has to tell the two layouts apart.
Bytes timeBody(const Utc& u, bool gapped = false)
{
    Body b;
    if (gapped)
        b.u32(0);
    b.i32(u.clock);
    if (gapped)
        b.u32(0);
    b.f64(u.offset).f64(u.offsetSd).f64(u.utcOffset).i32(u.year);
    b.u8(u.month).u8(u.day).u8(u.hour).u8(u.minute).u32(u.ms).i32(u.status);
    return b.b;
}

// The ASCII form sends the clock and UTC status as words, so they are separate arguments and
// u.clock and u.status are not used here. A test can therefore pass a word that has no numeric
// counterpart.
std::string timeText(const Utc& u, const char* clock = "VALID", const char* status = "VALID")
{
    char s[256];
    std::snprintf(s, sizeof s, "TIMEA%s%s,%.9e,%.9e,%.9f,%d,%d,%d,%d,%d,%d,%s", kHeader, clock,
                  u.offset, u.offsetSd, u.utcOffset, u.year, u.month, u.day, u.hour, u.minute, u.ms,
                  status);
    return s;
}

// Week 1930 and 16000 ms must stay in step with kHeader, because the tests compare the decoded UTC
// time with this GPS time.
Header timeHeader()
{
    Header h;
    h.id = 101;
    h.week = 1930;  // 2017-01-01 00:00:16 GPS, the first day after a leap second
    h.milliseconds = 16000;
    return h;
}

// GPS 00:00:16 less 18 s is 23:59:58 of the day before, so this is the UTC time that belongs to
// timeHeader(). If one of the two is changed, the difference of 18 s checked below no longer
// holds.
Utc lastSecondOf2016()
{
    Utc u;
    u.year = 2016;
    u.month = 12;
    u.day = 31;
    u.hour = 23;
    u.minute = 59;
    u.ms = 58000;
    return u;
}

// Decodes one time from a packed binary, a gapped binary and an ASCII log, each with its own
// decoder, and holds all three to the same values.
TEST(NLogTIME, BothFormsAndLayoutsGiveTheSameUtcTime)
{
    const Utc u = lastSecondOf2016();
    NLogTIME packed, gapped, text;
    nDataMsg msg;
    EXPECT_EQ(packed.Decode(msg, binary(timeHeader(), timeBody(u)).data()), 1);
    gapped.Decode(msg, binary(timeHeader(), timeBody(u, true)).data());
    text.Decode(msg, ascii(timeText(u)).data());
    for (NLogTIME* d : {&packed, &gapped, &text}) {
        EXPECT_EQ(d->GetStatus(), N_DECODED);
        EXPECT_EQ(d->clockModelStatus, NOEM4ClkModel::kValid);
        EXPECT_DOUBLE_EQ(d->clockOffset, -1.5e-8);
        EXPECT_DOUBLE_EQ(d->utcOffset, -18.0);
        EXPECT_EQ(d->utcStatus, 1);
        EXPECT_EQ(d->utcTime.GetYear(), 2016);
        // 2016 is a leap year, so 31 December is day 366.
        EXPECT_EQ(d->utcTime.GetDayOfYear(), 366);
        // 23 * 3600 + 59 * 60 + 58 = 86398.
        EXPECT_DOUBLE_EQ(d->utcTime.GetSecondsOfDay(), 86398.0);
        // UTC is the header's GPS time less the leap seconds in force.
        EXPECT_DOUBLE_EQ(d->current - d->utcTime, 18.0);
        EXPECT_EQ(d->timeStatus, kTsFineSteering);
    }
}

// Steps one decoder through the end of 2016 at one-second intervals. The offset changes from -17
// to -18 once the inserted second is over.
TEST(NLogTIME, AcrossTheLeapSecondUtcIsGpsLessTheLeapSecondsInForce)
{
    struct Step {
        uint32_t gpsMs;  // of GPS week 1930; the leap second ends 18 s after midnight GPS
        int day, hour, minute, ms;
        double utcOffset;
        double gpsMinusUtc;  // 0: no new UTC time
    };
    // GPS 15.5 s less 17 s is 1.5 s before midnight, hence 23:59:58.5. GPS 17.5 s falls inside the
    // inserted second, written as 60500 ms of minute 59. GPS 18.5 s less 18 s is 00:00:00.5 of the
    // new year.
    const Step steps[] = {
        {15500, 31, 23, 59, 58500, -17, 17},
        {16500, 31, 23, 59, 59500, -17, 17},
        {17500, 31, 23, 59, 60500, -17, 0},
        {18500, 1, 0, 0, 500, -18, 18},
    };
    // The decoder is kept across the steps because the third one is judged by the UTC time held
    // from the second.
    NLogTIME d;
    for (const Step& s : steps) {
        Utc u;
        // The day alone selects year and month, which works because the table uses only the days
        // 31 and 1.
        u.year = s.day == 31 ? 2016 : 2017;
        u.month = s.day == 31 ? 12 : 1;
        u.day = s.day;
        u.hour = s.hour;
        u.minute = s.minute;
        u.ms = s.ms;
        u.utcOffset = s.utcOffset;
        Header h = timeHeader();
        h.milliseconds = s.gpsMs;
        // Taken before decoding, so that the step inside the leap second can show that utcTime was
        // left as it was.
        const nTime before = d.utcTime;
        nDataMsg msg;
        d.Decode(msg, binary(h, timeBody(u)).data());
        EXPECT_EQ(d.GetStatus(), N_DECODED) << s.gpsMs;
        // Second 60 is no error: the log counts as decoded and nothing is reported, although no
        // new UTC time is set.
        EXPECT_EQ(msg.Count(), 0);
        if (s.gpsMinusUtc == 0)
            EXPECT_EQ(d.utcTime, before);
        else
            EXPECT_NEAR(d.current - d.utcTime, s.gpsMinusUtc, 1e-6) << s.gpsMs;
    }
}

// One decoder takes a series of faulty logs, so each check also shows which values survive from
// the log before. The order of the blocks matters.
TEST(NLogTIME, ErrorsAreReportedInsideDecode)
{
    Utc u = lastSecondOf2016();
    // A clock status outside the known values is reported but does not stop the decode: the UTC
    // time of the same log is still taken over.
    u.clock = 7;
    NLogTIME d;
    nDataMsg msg;
    d.Decode(msg, binary(timeHeader(), timeBody(u)).data());
    EXPECT_EQ(texts(msg), std::vector<std::string>{"field 2 clock model status has an invalid value of 7"});
    EXPECT_DOUBLE_EQ(d.utcTime.GetSecondsOfDay(), 86398.0);

    // u.clock is still 7, so the two messages are one for the clock status and one for the date.
    // The UTC time of the previous log stays in place.
    u.month = 13;
    d.Decode(msg, binary(timeHeader(), timeBody(u)).data());
    EXPECT_EQ(msg.Count(), 2);
    EXPECT_EQ(d.GetStatus(), N_INVALID_FIELD);
    EXPECT_EQ(d.utcTime.GetYear(), 2016);

    // The date is well formed here, but status 0 marks the UTC time as not valid, so the year 2020
    // must not reach utcTime.
    u = lastSecondOf2016();
    u.status = 0;
    u.year = 2020;
    d.Decode(msg, binary(timeHeader(), timeBody(u)).data());
    EXPECT_EQ(d.utcTime.GetYear(), 2016);

    // Unknown words are reported for both status fields. Field numbers count the header as field
    // 1, so the clock status is field 2 and the UTC status, last of the eleven body fields, is
    // field 12. The exact list also shows that messages of earlier decodes are gone.
    d.Decode(msg, ascii(timeText(lastSecondOf2016(), "GOOD", "MAYBE")).data());
    EXPECT_EQ(texts(msg), (std::vector<std::string>{
                              "field 2 clock model status has an invalid value of GOOD",
                              "field 12 UTC Status has an invalid Invalid UTC Status"}));
    // The line stops after the second body field, which is reported through the status.
    d.Decode(msg, ascii(std::string("TIMEA") + kHeader + "VALID,1.0").data());
    EXPECT_EQ(d.GetStatus(), N_NOT_ENOUGH_FIELDS);
}

// One entry of a VERSION log: the numeric component type, then model, serial number, hardware
// version, software version, boot version, date and time, in wire order.
struct Component {
    int type;
    const char* texts[7];
};

// Announces the real number of components unless told otherwise. A different number in announced
// builds a log whose count does not match its content.
Bytes versionBody(const std::vector<Component>& cs, int announced = -1)
{
    Body b;
    b.i32(announced < 0 ? static_cast<int>(cs.size()) : announced);
    // Five texts of 16 bytes and two of 12 make 104 bytes, so a component takes 108 bytes with its
    // type.
    const int widths[7] = {16, 16, 16, 16, 16, 12, 12};
    for (const Component& c : cs) {
        b.i32(c.type);
        for (int k = 0; k < 7; ++k)
            b.text(c.texts[k], widths[k]);
    }
    return b.b;
}

// A receiver card, a controller and an enclosure. The enclosure carries the hardware text
// "oem4-2", which does name a product when the component is a card, so it checks that the type
// decides first.
const std::vector<Component> kComponents = {
    {1, {"RT20", "SGV00120012", "OEM4-1.00", "3.200", "1.0", "2003/Jan/01", "12:00:00"}},
    {2, {"PDCSTD", "PDC1", "1.3", "1.1", "1.0", "2002/Dec/11", "09:30:00"}},
    {3, {"X", "ENC9", "oem4-2", "2.1", "0", "2002/Dec/11", "09:30:00"}},
};

// Decodes the same three components from both forms. Decode returns the number of components. The
// keyword "controller" is in lower case on purpose, since case must not matter.
TEST(NLogVERSION, ComponentsProductsAndDescriptions)
{
    Header h;
    h.id = 37;
    h.sequence = 3;
    NLogVERSION bin, asc;
    nDataMsg msg;
    EXPECT_EQ(bin.Decode(msg, binary(h, versionBody(kComponents)).data()), 3);
    EXPECT_EQ(asc.Decode(msg, ascii("VERSIONA,COM1,3,80.0,FINESTEERING,1562,1.0,0,0,4807;3,"
                                    "GPSCARD,\"RT20\",\"SGV00120012\",\"OEM4-1.00\",\"3.200\",\"1.0\","
                                    "\"2003/Jan/01\",\"12:00:00\","
                                    "controller,\"PDCSTD\",\"PDC1\",\"1.3\",\"1.1\",\"1.0\","
                                    "\"2002/Dec/11\",\"09:30:00\","
                                    "ENCLOSURE,\"X\",\"ENC9\",\"oem4-2\",\"2.1\",\"0\","
                                    "\"2002/Dec/11\",\"09:30:00\"")
                                  .data()),
              3);
    for (NLogVERSION* d : {&bin, &asc}) {
        EXPECT_EQ(d->GetStatus(), N_DECODED);
        EXPECT_EQ(d->componentCount, 3);
        EXPECT_EQ(d->componentType[1], NLogVERSION::kController);
        const nVerStr::VerData& card = d->components[0];
        EXPECT_EQ(card.modelId, 29);
        EXPECT_EQ(card.productName, "OEM-4");
        EXPECT_EQ(card.cardType, 5);
        EXPECT_EQ(card.productCode, 1);
        EXPECT_EQ(card.serialNumber, "SGV00120012");
        EXPECT_DOUBLE_EQ(card.version, 3.2);
        EXPECT_EQ(card.versionWhole, 3);
        // A tolerance is needed because 3.2 has no exact binary form, so 3.2 less 3 is not exactly
        // the double 0.2.
        EXPECT_NEAR(card.versionFraction, 0.2, 1e-12);
        const nVerStr::VerData& pdc = d->components[1];
        EXPECT_EQ(pdc.productName, "PDC-3");
        EXPECT_EQ(pdc.cardType, 8);
        EXPECT_EQ(pdc.modelId, 34);
        EXPECT_EQ(d->components[2].cardType, 0);  // an enclosure is no card
        // rfind with position 0 returns 0 only when the text starts with the given prefix, so the
        // rest of the description is left open.
        EXPECT_EQ(d->components[2].description.rfind("Unknown X ENC9", 0), 0u);
    }
    // The two forms end differently: the binary one appends date and time with no space between
    // them, the ASCII one stops after the space that follows the versions.
    EXPECT_EQ(bin.components[0].description,
              "OEM-4 RT20 SGV00120012 HW OEM4-1.00 SW 3.200/1.0 2003/Jan/0112:00:00");
    EXPECT_EQ(asc.components[0].description, "OEM-4 RT20 SGV00120012 HW OEM4-1.00 SW 3.200/1.0 ");
}

// Covers texts and counts that a regular log does not have, with one decoder reused throughout.
TEST(NLogVERSION, LowerCaseCardAndOddCounts)
{
    Header h;
    NLogVERSION d;
    nDataMsg msg;
    // "oem4-2" in lower case still gives the product name, and a software version that does not
    // begin with a number, here "a1", gives version 0.
    d.Decode(msg, binary(h, versionBody({{1, {"L1L2", "S", "oem4-2", "a1", "", "", ""}}})).data());
    EXPECT_EQ(d.components[0].productName, "OEM-4");
    EXPECT_EQ(d.components[0].version, 0.0);

    // Twelve announced: ten are held and the count is reported.
    std::vector<Component> many(12, kComponents[0]);
    d.Decode(msg, binary(h, versionBody(many)).data());
    EXPECT_EQ(d.componentCount, 10);
    EXPECT_EQ(texts(msg), std::vector<std::string>{"field 2 # components has an invalid value of 12"});

    // Three announced, one present.
    d.Decode(msg, binary(h, versionBody({kComponents[0]}, 3)).data());
    // componentCount tells how many components were read, not how many were announced, so it can
    // serve as the limit when walking the arrays.
    EXPECT_EQ(d.componentCount, 1);
    EXPECT_EQ(d.GetStatus(), N_NOT_ENOUGH_FIELDS);

    // Here the line ends in the middle of the first component, after its model.
    d.Decode(msg, ascii("VERSIONA,COM1,3,80.0,FINESTEERING,1562,1.0,0,0,4807;2,GPSCARD,\"RT2\"").data());
    EXPECT_EQ(d.GetStatus(), N_NOT_ENOUGH_FIELDS);
    d.Decode(msg, ascii("VERSIONA,COM1,3,80.0,FINESTEERING,1562,1.0,0,0,4807;1,BOX,a,b,c,d,e,f,g").data());
    EXPECT_EQ(texts(msg), std::vector<std::string>{"field 5 CompType has an invalid Component Type"});
}

// Each numeric type of the binary form must match its keyword in the ASCII form. The lower-case
// "db_userapp" checks again that case is ignored.
TEST(NLogVERSION, ComponentTypesAgreeInBothForms)
{
    struct Case {
        int type;
        const char* keyword;
    } cases[] = {{0, "UNKNOWN"}, {3, "ENCLOSURE"}, {7, "IMUCARD"}, {8, "USERINFO"},
                 {981073920, "DB_HEIGHTMODEL"}, {981073921, "db_userapp"}, {981073925, "DB_USERAPPAUTO"}};
    for (const Case& c : cases) {
        NLogVERSION bin, asc;
        nDataMsg mb, ma;
        bin.Decode(mb, binary(Header{}, versionBody({{c.type, {"M", "S", "H", "1.0", "B", "D", "T"}}})).data());
        asc.Decode(ma, ascii(std::string("VERSIONA,COM1,3,80.0,FINESTEERING,1562,1.0,0,0,4807;1,") + c.keyword +
                             ",\"M\",\"S\",\"H\",\"1.0\",\"B\",\"D\",\"T\"")
                           .data());
        for (NLogVERSION* d : {&bin, &asc}) {
            EXPECT_EQ(d->GetStatus(), N_DECODED) << c.keyword;
            EXPECT_EQ(d->componentType[0], c.type) << c.keyword;
            EXPECT_EQ(d->components[0].serialNumber, "S") << c.keyword;
        }
    }
    // A keyword no receiver sends leaves no earlier log's type behind.
    NLogVERSION d;
    nDataMsg msg;
    d.Decode(msg, ascii("VERSIONA,COM1,3,80.0,FINESTEERING,1562,1.0,0,0,4807;1,ENCLOSURE,a,b,c,d,e,f,g").data());
    d.Decode(msg, ascii("VERSIONA,COM1,3,80.0,FINESTEERING,1562,1.0,0,0,4807;1,BOX,a,b,c,d,e,f,g").data());
    EXPECT_EQ(d.GetStatus(), N_INVALID_FIELD);
    EXPECT_EQ(d.componentType[0], NLogVERSION::kUnknown);
}

// The two lookups are not inverses: id 35 is named RT20, but RT20 gives id 29. An unlisted name
// gives 0 and an unlisted id gives "Unknown".
TEST(nVerStr, ModelTable)
{
    EXPECT_EQ(nVerStr::ModelId("RT20"), 29);
    EXPECT_EQ(nVerStr::ModelId("WAASMEDLL"), 38);
    EXPECT_EQ(nVerStr::ModelId("nothing"), 0);
    EXPECT_STREQ(nVerStr::ModelName(35), "RT20");
    EXPECT_STREQ(nVerStr::ModelName(99), "Unknown");
}

}  // namespace
