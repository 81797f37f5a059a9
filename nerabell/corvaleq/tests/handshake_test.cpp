// The receiver's answer to the handshake as a line delivers it: split
// anywhere, after logs still on their way, with each port prompt, cut
// short, and cancelled.

#include <gtest/gtest.h>

#include <string>

#include "nerabell/corvaleq/device.h"
#include "platform/os/clock.h"
#include "testsupport/pieceslink.h"

namespace nerabell::corvaleq {
namespace {

using namespace std::chrono_literals;
using namespace std::string_literals;

// Each answer is tried with a split at every position, both ends included: the ten bytes of the
// cut-short case give eleven runs. The stale answer is an OK with no prompt behind it, which must
// be passed over for the complete one that follows.
TEST(CorvaleQHandshake, AnswerIsReadWhereverTheLineSplitsItAndAfterNoise) {
    struct Case {
        const char* what;
        // Held as a string because the log fragment contains a zero byte; its literal needs the s
        // suffix, or it would end there.
        std::string bytes;
        HandshakeAnswer answer;
    } cases[] = {
        {"serial port", "\r\n<OK\r\n[COM2]", HandshakeAnswer::Ok},
        {"USB port", "\r\n<OK\r\n[USB1]", HandshakeAnswer::Ok},
        {"extra port", "\r\n<OK\r\n[XCOM1]", HandshakeAnswer::Ok},
        {"after a log and a stale answer", "\xaa\x44\x12\x1c\x01\x00\r\n<OK\r\n\r\n<OK\r\n[COM1]"s, HandshakeAnswer::Ok},
        {"after a lower-case answer", "\r\n<ok\r\n[\r\n<OK\r\n[USB3]", HandshakeAnswer::Ok},
        {"unknown prompt", "\r\n<OK\r\n[AUX1]", HandshakeAnswer::UnknownPrompt},
        {"prompt that differs", "\r\n<OK\r\n[CAM1]", HandshakeAnswer::UnknownPrompt},
        {"cut short", "\r\n<OK\r\n[US", HandshakeAnswer::Missing},
        {"no answer, only noise", "\r\n<ERROR\r\n[COM1]", HandshakeAnswer::Missing},
    };
    os::ManualClock clock;
    for (const Case& c : cases) {
        for (size_t at = 0; at <= c.bytes.size(); ++at) {
            SCOPED_TRACE(testing::Message() << c.what << " split at " << at);
            // Wait state and link are made anew for each split, so no run inherits what another
            // consumed.
            transport::WaitContext waits(&clock);
            auto link = testsupport::PiecesLink::SplitAt(c.bytes, at);
            EXPECT_EQ(ReadHandshakeAnswer(link, waits, 150ms), c.answer);
        }
    }
}

// The cancel is set before reading starts, and the incomplete answers, which would otherwise count
// as Missing, must come back as Cancelled.
TEST(CorvaleQHandshake, ACancelEndsTheWaitAsACancel) {
    for (const std::string& bytes : {""s, "\r\n<OK\r\n"s, "\r\n<OK\r\n[CO"s}) {
        SCOPED_TRACE(bytes.size());
        os::ManualClock clock;
        transport::WaitContext waits(&clock);
        waits.Cancel();
        testsupport::PiecesLink link({bytes});
        EXPECT_EQ(ReadHandshakeAnswer(link, waits, 150ms), HandshakeAnswer::Cancelled);
    }
}

}  // namespace
}  // namespace nerabell::corvaleq
