// Reply lines of the $PASH dialect as a line delivers them: split anywhere,
// after noise, with the receiver's ACK and NAK bytes, and cancelled.

#include <gtest/gtest.h>

#include <string>

#include "nerabell/hlq/z12comm.h"
#include "platform/os/clock.h"
#include "testsupport/pieceslink.h"

namespace nerabell::hlq {
namespace {

using namespace std::chrono_literals;
using namespace std::string_literals;
using transport::Io;

// Each case is cut at every position, both ends included, so no split may change the reply.
TEST(PashReply, ReadWhereverTheLineSplitsItAndAfterNoise) {
    struct Case {
        const char* what;
        std::string bytes;
        // Text replies end at the line break. Binary ones have no end mark and stop at max:
        // "$PASHR,ION," is 11 bytes and 4 data bytes make 15.
        size_t max;
        bool binary;
        std::string reply;
    } cases[] = {
        {"text", "$PASHR,PRT,A,9600*5C\r\n$PASHR,X\r\n", 80, false, "$PASHR,PRT,A,9600*5C"},
        {"text after noise", "\xff\x80$PASH$PASHQ,RID\r\n$PASHR,RID,ZM\r\n", 80, false, "$PASHR,RID,ZM"},
        {"control bytes dropped", "\x06$PASHR,\x15\x06" "ACK*3D\r\n", 80, false, "$PASHR,ACK*3D"},
        {"binary keeps control bytes", "\x15$PASHR,ION,\x06\x15zz", 15, true, "$PASHR,ION,\x06\x15zz"},
        {"binary after noise", "Q$PAS$PASHR,ION,1234", 15, true, "$PASHR,ION,1234"},
    };
    os::ManualClock clock;
    for (const Case& c : cases) {
        for (size_t at = 0; at <= c.bytes.size(); ++at) {
            SCOPED_TRACE(testing::Message() << c.what << " split at " << at);
            transport::WaitContext waits(&clock);
            auto link = testsupport::PiecesLink::SplitAt(c.bytes, at);
            // Starts as Failed, so the Ok below must have been written by the call.
            Io io = Io::Failed;
            EXPECT_EQ(ReadPashReply(link, waits, c.max, c.binary, 500ms, &io), c.reply);
            EXPECT_EQ(io, Io::Ok);
        }
    }
}

TEST(PashReply, SilenceAndCancelSayWhyNothingWasRead) {
    // The manual clock lets the 500 ms run out without a real wait.
    os::ManualClock clock;
    for (bool cancel : {false, true}) {
        transport::WaitContext waits(&clock);
        if (cancel)
            waits.Cancel();
        // Half a reply with no line end: it must not be returned as a reply, whether the read
        // times out or is cancelled.
        testsupport::PiecesLink link({"$PASHR,PR"});
        Io io = Io::Ok;
        EXPECT_FALSE(ReadPashReply(link, waits, 80, false, 500ms, &io));
        EXPECT_EQ(io, cancel ? Io::Stopped : Io::Timeout);
    }
}

}  // namespace
}  // namespace nerabell::hlq
