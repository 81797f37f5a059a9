// Headers of a real OEM4-family binary log, checked against the bytes read by
// the published header layout.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "classlib/io/ncfile.h"
#include "classlib/log/nout.h"
#include "classlib/log/oem4hdr/noem4hdr.h"
#include "testsupport/realdata.h"

namespace {

// Little-endian value of n bytes, built from the highest byte down: 34 12 gives 0x1234. The
// expected values thus come from the raw bytes and not from the decoder.
uint32_t le(const unsigned char* p, int n)
{
    uint32_t v = 0;
    for (int i = n - 1; i >= 0; --i)
        v = v << 8 | p[i];
    return v;
}

TEST(NOem4HdrRealData, EveryHeaderOfTheFileDecodes)
{
    ORBELLE_REAL_DATA(path, "rcvraw/oemv_200911218.gps");
    NCBinaryFile f(path.c_str(), NCFile::ModeOf(std::ios::in));
    NOut out;
    // One header object for the whole file, so its monitors carry their state from log to log.
    NOem4Hdr hdr;
    int logs = 0;
    std::vector<std::string> firstMessages;
    while (out.ReadNext(f) == 1) {
        const unsigned char* m = out.GetMessage();
        // Passes over messages whose sync bytes are not those of an OEM4 binary log.
        if (m[0] != 0xAA || m[2] != 0x12)
            continue;
        nDataMsg msg;
        ASSERT_EQ(hdr.Decode(msg, m), 28);
        // Keeps the first log's texts. Its status word 0x4C0020 has bits 5, 18, 19 and 22 set, one
        // for each of the four texts expected at the end.
        if (logs++ == 0)
            for (const nDataMsg::Node* n = msg.First(); n; n = n->next)
                firstMessages.push_back(n->text);
        EXPECT_EQ(hdr.GetStatus(), N_DECODED);
        EXPECT_EQ(hdr.current.GetGPSWeek(), static_cast<int>(le(m + 14, 2)));
        // The header holds milliseconds.
        EXPECT_DOUBLE_EQ(hdr.current.GetGPSSecondsOfWeek(), le(m + 16, 4) * 0.001);
        EXPECT_EQ(hdr.sequenceNumber, le(m + 10, 2));
        EXPECT_EQ(hdr.messageLength, le(m + 8, 2));
        EXPECT_EQ(hdr.portCode, static_cast<int>(m[7]));
        // The idle byte counts half percents.
        EXPECT_DOUBLE_EQ(hdr.idleTime, m[12] / 2.0);
        EXPECT_EQ(hdr.timeStatus, static_cast<int>(m[13]));  // 20, 180 and 200 here
        EXPECT_EQ(hdr.GetStatusWord(), le(m + 20, 4));
        EXPECT_EQ(hdr.softwareVersion, le(m + 26, 2));
    }
    // Without this count the test would also pass on a file that yields no logs.
    EXPECT_EQ(logs, 317);
    // The receiver starts with status word 0x4C0020 and a busy CPU.
    EXPECT_EQ(firstMessages,
              (std::vector<std::string>{
                  "field 1 Header: receiver status indicates antenna open",
                  "field 1 Header: receiver status indicates no almanac",
                  "field 1 Header: receiver status indicates no position calculated",
                  "field 1 Header: receiver status indicates clock model invalid"}));
}

}  // namespace
