// The collector's answers to the connection as a line delivers them: split
// anywhere, after noise (the late answer of an operation given up, a
// synchronisation answered twice), silent, and cancelled.

#include <gtest/gtest.h>

#include <string>

#include "nerabell/zbin/zbinblocks.h"
#include "nerabell/zbin/zbinlink.h"
#include "platform/os/clock.h"
#include "testsupport/pieceslink.h"

namespace nerabell::zbin {
namespace {

using namespace std::chrono_literals;
using namespace std::string_literals;
using transport::Io;

// Cuts each byte sequence in two at every position, so a reader that takes one piece for a whole
// answer, or forgets what came before the cut, fails at some split.
TEST(ZBinReplies, SyncAndNegotiationAreReadWhereverTheLineSplitsThemAndAfterNoise) {
    const std::string sync(kCollectorSync);
    const std::string negotiation = NegotiationBlock({2199, "Vexmor/31 (FCodes)"});
    struct Case {
        const char* what;
        bool negotiating;
        std::string bytes;
        size_t left;  // bytes after the answer, for the next read
    } cases[] = {
        {"sync", false, sync + "\x06", 1},
        {"sync after the tail of a block and a part of itself", false, "\x06\x15\x80<VXZ\r\n"s + sync, 0},
        {"negotiation", true, negotiation + "\x06", 1},
        {"negotiation after a second sync", true, sync + negotiation, 0},
        {"negotiation after noise", true, "\xff\x7f\x01"s + negotiation + "x", 1},
    };
    os::ManualClock clock;
    for (const Case& c : cases) {
        // Both ends are included: the 11 bytes of the first case give 12 splits, and the outermost
        // two leave the whole answer on one side of the cut.
        for (size_t at = 0; at <= c.bytes.size(); ++at) {
            SCOPED_TRACE(testing::Message() << c.what << " split at " << at);
            transport::WaitContext waits(&clock);
            auto link = testsupport::PiecesLink::SplitAt(c.bytes, at);
            if (c.negotiating) {
                std::string block;
                ASSERT_EQ(ReadNegotiation(link, waits, 500ms, &block), Io::Ok);
                // The block holds the 27 bytes of the answer alone, without the sync or noise
                // before it.
                EXPECT_EQ(block, negotiation);
                EXPECT_EQ(ParseNegotiation(block)->packetSize, 2199);
            } else {
                ASSERT_EQ(ReadCollectorSync(link, waits, 500ms), Io::Ok);
            }
            // A reader must stop at the answer's last byte, because what follows belongs to the
            // next read.
            EXPECT_EQ(link.Left(), c.left);
        }
    }
}

TEST(ZBinReplies, SilenceNoiseAloneAndCancelSayWhyNothingWasRead) {
    // The case cut short joins a sync without its LF, 9 bytes, to 20 of the 27 negotiation bytes.
    // That makes 29, so counting bytes alone would wrongly accept it.
    const std::string negotiation = NegotiationBlock({2048, {}});
    struct Case {
        const char* what;
        std::string bytes;
        bool cancel;
        Io io;
    } cases[] = {
        {"silence", "", false, Io::Timeout},
        {"an answer cut short", "<VXZBOK>\r"s + negotiation.substr(0, 20), false, Io::Timeout},
        {"only noise", std::string(2000, '\x55'), false, Io::Timeout},
        {"cancelled", "<VXZB"s, true, Io::Stopped},
    };
    os::ManualClock clock;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (bool negotiating : {false, true}) {
            transport::WaitContext waits(&clock);
            // Cancelled before the read begins: the result has to be Stopped rather than Timeout,
            // even with bytes waiting.
            if (c.cancel)
                waits.Cancel();
            testsupport::PiecesLink link({c.bytes});
            // Filled beforehand to show that a failed ReadNegotiation empties the block instead of
            // leaving old content.
            std::string block = "kept";
            EXPECT_EQ(negotiating ? ReadNegotiation(link, waits, 500ms, &block) : ReadCollectorSync(link, waits, 500ms),
                      c.io);
            if (negotiating) {
                EXPECT_EQ(block, "");
            }
        }
    }
}

}  // namespace
}  // namespace nerabell::zbin
