// The data logger's FILEHDR, SITEDEF and GROUPDEF logs.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "classlib/log/oem4hdr/tests/oem4testlog.h"
#include "classlib/log/posstat/nloglogger.h"

namespace {

using namespace oem4test;

// Starts after the log name, which each test puts in front, and ends with the semicolon that opens
// the body.
const char* kLoggerHeader = ",COM1,0,80.0,FINESTEERING,1562,515220.000,00000000,0000,4807;";

// Builds the fields in message order. Start time and status are the parameters because the tests
// vary them; the end time stays at 515999 seconds.
Bytes sitedefBody(uint32_t startMs, uint32_t status)
{
    Body b;
    b.u32(4096).text("ST01", 8).text("North pier", 32).u32(7).f32(1.5f).text("ANT-702", 16);
    b.u32(1562).u32(1562).u32(startMs).u32(515999000).u32(status).u32(9);
    return b.b;
}

TEST(NLogSITEDEF, BinaryAndAsciiKeepTheSameMilliseconds)
{
    NLogSITEDEF bin, asc;
    nDataMsg msg;
    // The temporary buffer lives until the end of the full statement, which is long enough for
    // Decode but not for a pointer kept afterwards.
    EXPECT_EQ(bin.Decode(msg, binary(Header{}, sitedefBody(123456789, 0)).data()), 1);
    // The text form gives seconds where the binary form gives milliseconds: 123456.789 here must
    // match 123456789 above.
    asc.Decode(msg, ascii(std::string("SITEDEFA") + kLoggerHeader +
                          "4096,\"ST01\",\"North pier\",7,1.5,\"ANT-702\",1562,1562,123456.789,"
                          "515999.000,00000000,9")
                        .data());
    for (NLogSITEDEF* d : {&bin, &asc}) {
        EXPECT_EQ(d->GetStatus(), N_DECODED);
        EXPECT_EQ(d->nextSitePosition, 4096);
        EXPECT_EQ(d->siteId, "ST01");
        EXPECT_EQ(d->siteName, "North pier");
        EXPECT_EQ(d->antennaHeight, 1.5f);
        EXPECT_EQ(d->antennaModel, "ANT-702");
        EXPECT_EQ(d->startTime.GetGPSWeek(), 1562);
        EXPECT_DOUBLE_EQ(d->startTime.GetGPSSecondsOfWeek(), 123456.789);
        EXPECT_DOUBLE_EQ(d->endTime.GetGPSSecondsOfWeek(), 515999.0);
        EXPECT_EQ(d->lastSiteValue, 9);
    }
}

// One decoder is used throughout, so each step depends on the state left by the one before.
TEST(NLogSITEDEF, StatusBitsTimeErrorsAndUnquotedTexts)
{
    NLogSITEDEF d;
    nDataMsg msg;
    d.Decode(msg, binary(Header{}, sitedefBody(1000, 1)).data());
    EXPECT_EQ(texts(msg), std::vector<std::string>{"field 1 Header: receiver status indicates no logs"});
    EXPECT_EQ(msg.HighestSeverity(), 3);
    EXPECT_EQ(d.statusWord, 1u);

    // 604800000 ms is exactly one week, just past the last valid value. The start time therefore
    // keeps the 1.0 s of the first decode, while the end time is still set. The status is 1 again
    // and is not reported a second time.
    d.Decode(msg, binary(Header{}, sitedefBody(604800000, 1)).data());
    EXPECT_EQ(texts(msg), std::vector<std::string>{"field 10 start time has an invalid week seconds"});
    EXPECT_DOUBLE_EQ(d.startTime.GetGPSSecondsOfWeek(), 1.0);
    EXPECT_DOUBLE_EQ(d.endTime.GetGPSSecondsOfWeek(), 515999.0);

    d.Decode(msg, ascii(std::string("SITEDEFA") + kLoggerHeader +
                        "0,ST01,North pier,7,1.5,X,1562,1562,1.0,2.0,1,0")
                      .data());
    // The first and last characters are dropped as if they were quotes, so ST01 leaves T0 and the
    // single X leaves nothing.
    EXPECT_EQ(d.siteId, "T0");
    EXPECT_EQ(d.siteName, "orth pie");
    EXPECT_EQ(d.antennaModel, "");

    // The body stops after two fields, which must show in the status.
    d.Decode(msg, ascii(std::string("SITEDEFA") + kLoggerHeader + "0,\"A\"").data());
    EXPECT_EQ(d.GetStatus(), N_NOT_ENOUGH_FIELDS);
}

Bytes filehdrBody(uint32_t status)
{
    Body b;
    b.text("LOG0001", 12).u32(1048576).u32(2).u32(1562).u32(1562).u32(515220000).u32(518820500);
    b.u32(3).f64(4).u32(5).u32(6).u32(status);
    // Each of the last eleven values is its index times 100, so a value read from the wrong place
    // shows at once.
    for (uint32_t v = 0; v < 11; ++v)
        b.u32(v * 100);
    return b.b;
}

TEST(NLogFILEHDR, FieldsInBothFormsAndTheFileStatus)
{
    NLogFILEHDR bin, asc;
    nDataMsg msg;
    bin.Decode(msg, binary(Header{}, filehdrBody(0)).data());
    EXPECT_EQ(msg.Count(), 0);
    asc.Decode(msg, ascii(std::string("FILEHDRA") + kLoggerHeader +
                          "\"LOG0001\",1048576,2,1562,1562,515220.000,518820.500,3,4,5,6,00000000,"
                          "0,100,200,300,400,500,600,700,800,900,1000")
                        .data());
    for (NLogFILEHDR* d : {&bin, &asc}) {
        EXPECT_EQ(d->GetStatus(), N_DECODED);
        EXPECT_EQ(d->fileText, "LOG0001");
        EXPECT_EQ(d->fileSize, 1048576);
        EXPECT_DOUBLE_EQ(d->firstTime.GetGPSSecondsOfWeek(), 515220.0);
        EXPECT_DOUBLE_EQ(d->secondTime.GetGPSSecondsOfWeek(), 518820.5);
        EXPECT_EQ(d->valueD, 4.0);
        EXPECT_EQ(d->fileValues[3], 300);  // the GROUPDEF log
        EXPECT_EQ(d->fileValues[4], 400);  // the first SITEDEF log
    }
    // The same decoder saw status 0 before, so the change to 1 is what gets reported.
    bin.Decode(msg, binary(Header{}, filehdrBody(1)).data());
    EXPECT_EQ(texts(msg),
              std::vector<std::string>{"field 1 Header: receiver status indicates file-access error"});
    EXPECT_EQ(msg.HighestSeverity(), 2);
}

// The original has already reported status 1. The copy must stay silent on another 1 and speak
// only when the status turns to 0, which shows that the reporter's memory was copied along with
// the values.
TEST(NLogFILEHDR, ACopyCarriesValuesAndReporterStates)
{
    NLogFILEHDR d;
    nDataMsg msg;
    d.Decode(msg, binary(Header{}, filehdrBody(1)).data());
    NLogFILEHDR copy(d);
    EXPECT_EQ(copy.fileValues[4], 400);
    EXPECT_EQ(copy.current, d.current);
    copy.Decode(msg, binary(Header{}, filehdrBody(1)).data());
    // The shared message object still held the original's report, so a count of 0 also shows that
    // Decode clears it.
    EXPECT_EQ(msg.Count(), 0);
    copy.Decode(msg, binary(Header{}, filehdrBody(0)).data());
    EXPECT_EQ(texts(msg),
              std::vector<std::string>{"field 1 Header: receiver status indicates file-access OK"});
}

// Announced and present counts are separate so that a test can build a message that promises more
// entries than it carries.
Bytes groupdefBody(uint32_t status, int announced, int present)
{
    Body b;
    b.text("GROUP1", 12).text("T2", 8).text("123", 16).text("ANT-702", 16).f32(1.25f).f32(10.0f);
    b.u32(4).u32(status).u32(1).f64(51.0).f64(-114.0).f64(1000.0).text("T3", 8).text("Site", 32);
    b.u32(2).text("T4", 5).u8(1).u16(2).u32(3).f64(0.5).u32(4).i32(announced);
    for (int i = 0; i < present; ++i)
        b.u32(43).u32(1).f32(1.0f).u32(32).f32(0.0f).u16(0).u8(0).u8(0);
    return b.b;
}

TEST(NLogGROUPDEF, StatusBitsAndEntries)
{
    NLogGROUPDEF d;
    nDataMsg msg;
    // 0x1F sets the five lowest bits, and each gives one message. The comparison covers their
    // order as well.
    d.Decode(msg, binary(Header{}, groupdefBody(0x1F, 2, 2)).data());
    const std::string f = "field 1 Header: receiver status indicates ";
    EXPECT_EQ(texts(msg), (std::vector<std::string>{
                              f + "position average disabled", f + "position fix disabled",
                              f + "survey type static", f + "DGPSTxId disabled",
                              f + "satlimit filter not set"}));
    EXPECT_EQ(d.antennaNumber, "123");
    EXPECT_EQ(d.antennaModel, "ANT-702");
    EXPECT_EQ(d.antennaHeight, 1.25f);
    EXPECT_EQ(d.elevationCutoff, 10.0f);
    EXPECT_EQ(d.minimumSatellites, 4);
    EXPECT_EQ(d.entryCount, 2);
    EXPECT_EQ(d.entries[1].log, 43u);
    EXPECT_EQ(d.entries[1].port, 32u);

    // With no entries announced the count drops to 0, but the old entries stay in the array, so
    // entryCount alone tells which ones are current.
    d.Decode(msg, binary(Header{}, groupdefBody(0x1F, 0, 0)).data());
    EXPECT_EQ(d.entryCount, 0);
    EXPECT_EQ(d.entries[1].log, 43u);

    // 25 entries exceed the 20 that are held: the count is reported and capped. The unchanged
    // status adds no message.
    d.Decode(msg, binary(Header{}, groupdefBody(0x1F, 25, 25)).data());
    EXPECT_EQ(texts(msg), std::vector<std::string>{"field 23 # logs has an invalid value of 25"});
    EXPECT_EQ(d.entryCount, 20);

    // Five entries are announced and one is present, so the count falls to what was really there.
    d.Decode(msg, binary(Header{}, groupdefBody(0x1F, 5, 1)).data());
    EXPECT_EQ(d.GetStatus(), N_NOT_ENOUGH_FIELDS);
    EXPECT_EQ(d.entryCount, 1);

    d.Decode(msg, ascii(std::string("GROUPDEFA") + kLoggerHeader +
                        "\"G\",\"\",\"9\",\"M\",2.0,15.0,5,00000003,0,1,2,3,\"\",\"S\",0,\"\",0,0,0,0,0,1,"
                        "RANGEB,ONTIME,1.0,COM1,0,0,0,0")
                      .data());
    EXPECT_EQ(d.GetStatus(), N_DECODED);
    EXPECT_EQ(d.antennaNumber, "9");
    EXPECT_EQ(d.minimumSatellites, 5);
    EXPECT_EQ(d.entryCount, 1);
    // The text form gives the log by name, and the number comes out as 0, replacing the 43 of the
    // earlier decodes.
    EXPECT_EQ(d.entries[0].log, 0u);
    EXPECT_EQ(d.entries[0].period, 1.0f);
}

}  // namespace
