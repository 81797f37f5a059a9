// Every decoder of this folder over damaged input, framed the way the
// scanner frames it (a binary message holds the bytes its header announces,
// an ASCII line ends in a NUL): no exception leaves a decode, and under the
// sanitizers no read leaves the message.

#include <memory>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "classlib/log/oem4hdr/tests/oem4testlog.h"
#include "classlib/log/posstat/nloglogger.h"
#include "classlib/log/posstat/nlogoem4pos.h"
#include "classlib/log/posstat/nlogpos.h"
#include "classlib/log/posstat/nlogrtk.h"
#include "classlib/log/posstat/nlogtime.h"
#include "classlib/log/posstat/nlogversion.h"
#include "classlib/log/posstat/nlogzeiss.h"
#include "classlib/log/posstat/nlogzeph.h"
#include "classlib/log/posstat/tests/oem3testlog.h"

namespace {

using oem4test::Bytes;

std::vector<std::unique_ptr<nData>> allDecoders()
{
    std::vector<std::unique_ptr<nData>> d;
    d.push_back(std::make_unique<NLogBESTPOS>());
    d.push_back(std::make_unique<NLogAVEPOS>());
    d.push_back(std::make_unique<NLogTIME>());
    d.push_back(std::make_unique<NLogVERSION>());
    d.push_back(std::make_unique<NLogFILEHDR>());
    d.push_back(std::make_unique<NLogSITEDEF>());
    d.push_back(std::make_unique<NLogGROUPDEF>());
    d.push_back(std::make_unique<nLogPOS>());
    d.push_back(std::make_unique<nLogMKP>());
    d.push_back(std::make_unique<NLogPXY>());
    d.push_back(std::make_unique<nLogPRTK>());
    d.push_back(std::make_unique<nLogRTK>());
    d.push_back(std::make_unique<nLogZPOS>());
    d.push_back(std::make_unique<NLogZCFG>());
    d.push_back(std::make_unique<NLogZSTN>());
    d.push_back(std::make_unique<nLogZEPH>());
    return d;
}

// A binary message of exactly `total` bytes (at least the header) whose
// header announces them; the body is random.
Bytes randomBinary(std::mt19937& rng, bool oem4, int total)
{
    Bytes body(static_cast<size_t>(total - (oem4 ? 32 : 12)));
    for (unsigned char& c : body)
        c = static_cast<unsigned char>(rng());
    oem4test::Header h;
    h.timeStatus = rng() % 256;
    h.milliseconds = static_cast<uint32_t>(rng());
    h.week = rng() % 65536;
    return oem4 ? oem4test::binary(h, body) : oem3test::binary(static_cast<int32_t>(rng() % 300), body);
}

// Lines of separators, numbers, keywords and quotes in random order.
Bytes randomLine(std::mt19937& rng)
{
    static const char* const pieces[] = {",", ";", "*", "\"", "#", "$", "1", "-7", "1e308", "nan",
                                         "0x1p3", "FINESTEERING", "COM1_", "SOL_COMPUTED", "WAAS",
                                         "GPSCARD", "VALID", " ", "12345678901234567890", "."};
    std::string s = rng() % 2 ? "#" : "$";
    const int n = static_cast<int>(rng() % 80);
    for (int i = 0; i < n; ++i)
        s += pieces[rng() % std::size(pieces)];
    s += "\r\n";
    Bytes b(s.begin(), s.end());
    b.push_back(0);
    return b;
}

TEST(PositionAndStatusDecoders, DamagedInputStaysInsideDecode)
{
    std::mt19937 rng(20091218);
    auto decoders = allDecoders();
    for (int round = 0; round < 400; ++round) {
        std::vector<Bytes> inputs;
        inputs.push_back(randomLine(rng));
        inputs.push_back(randomBinary(rng, true, 32 + static_cast<int>(rng() % 300)));
        inputs.push_back(randomBinary(rng, false, 12 + static_cast<int>(rng() % 300)));
        for (const Bytes& in : inputs)
            for (auto& d : decoders) {
                nDataMsg msg;
                EXPECT_NO_THROW(d->Decode(msg, in.data()));
            }
    }
    // The ASCII forms of the OEM4 logs whose name is empty.
    for (auto& d : decoders) {
        nDataMsg msg;
        EXPECT_NO_THROW(d->Decode(msg, oem4test::ascii(",COM1,0,80,FINE,1562,1.0,0,0,1;1,2,3").data()));
    }
}

}  // namespace
