// The protocol base against the scripted instrument: sending blocks until
// they are acknowledged, receiving blocks, opening the port.

#include <gtest/gtest.h>

#include "nerabell/objects/cancelflag.h"
#include "nerabell/objects/testing/ackframe.h"
#include "nerabell/objects/testing/ackprotocol.h"
#include "nerabell/objects/testing/simdevice.h"
#include "nerabell/objects/tests/simport.h"

using namespace nerabell;
using simdev::SimDevice;

namespace {

constexpr int32_t kWaitMs = 200;  // the read time-out of these tests

// Gives each test an instrument, a mapped port and a protocol object whose port is still closed; a
// test opens it when its script is ready.
class CommBaseTest : public simdev::testing::SimPortTest {
protected:
    void SetUp() override {
        SimPortTest::SetUp();
        MapPort(sim_.PortPath());
        settings_.port = kCom;
        // The cancel flag is shared beyond this object, so it is cleared before and after each
        // test; one left set would make the next test's sends fail.
        ClearCancel();
    }
    void TearDown() override {
        protocol_.ClosePort();
        ClearCancel();
        SimPortTest::TearDown();
    }
    // Sends one valid block, always number 1, and returns SendBlock's result: 1 once acknowledged,
    // 0 when given up or cancelled.
    int32_t Send() {
        const std::string block = simdev::EncodeBlock(1, "payload");
        return protocol_.SendBlock(reinterpret_cast<const uint8_t*>(block.data()), static_cast<int32_t>(block.size()));
    }

    // The order matters: protocol_ is built with the address of settings_, so settings_ comes
    // first, and protocol_ is destroyed before both of the others.
    SimDevice sim_;
    SerialSettings settings_;
    simdev::AckNakProtocol protocol_{&settings_, kWaitMs};
};

}  // namespace

TEST_F(CommBaseTest, SendBlockRepeatsUntilAcknowledgedAndStopsOnCancelOrAfterThreeTries) {
    struct Case {
        const char* what;
        std::vector<int> replies;  // the instrument's answer to each block; -1 none
        int32_t result;
        size_t blocks;
        const char* error;
    };
    // Each block sent uses up one reply, so `blocks` is the number of tries. With EOT then ACK the
    // first try fails without leaving a text and the second succeeds. With noise then ACK the send
    // also succeeds on the second try, but the text from the first one stays.
    const Case cases[] = {
        {"NAK, NAK, ACK", {kNak, kNak, kAck}, 1, 3, "Comms data error"},  // kept from the NAKs
        {"NAK, NAK, NAK", {kNak, kNak, kNak}, 0, 3, "Comms data error"},
        {"CAN", {kCan}, 0, 1, "Transfer aborted."},
        {"EOT is no acknowledgement for a block", {kEot, kAck}, 1, 2, ""},
        {"noise, then ACK", {'x', kAck}, 1, 2, "Error getting response"},
        {"silence", {-1, -1, -1}, 0, 3, "Error getting response"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new instrument for each case, mapped over the fixture's, so that block counts start at
        // 0 and no unread bytes carry over.
        SimDevice sim;
        MapPort(sim.PortPath());
        sim.ScriptReplies(c.replies);
        // The error text outlasts a send, so it is emptied here or a case that expects "" would
        // see the one before.
        protocol_.StoreError("");
        ASSERT_EQ(protocol_.OpenPort(), 1) << protocol_.ErrorText();
        EXPECT_EQ(Send(), c.result);
        // Waits for bytes, not blocks, hence the multiplication: three tries are three times
        // kBlockSize.
        ASSERT_TRUE(sim.WaitHeard(c.blocks * simdev::kBlockSize));
        EXPECT_EQ(sim.BlocksHeard(), c.blocks);
        EXPECT_EQ(protocol_.ErrorText(), c.error);
        protocol_.ClosePort();
    }
}

TEST_F(CommBaseTest, WaitAckTakesEotAndSkipsNoise) {
    ASSERT_EQ(protocol_.OpenPort(), 1);
    // The empty script keeps the instrument quiet, so the bytes sent by hand below are all that
    // the PC reads.
    sim_.ScriptReplies({});
    sim_.SendRaw("\x04");
    EXPECT_EQ(protocol_.WaitAck(), 1);
    EXPECT_EQ(protocol_.ReplyByte(), kEot);
    // The two letters use up two of the three tries and the ACK arrives on the last.
    sim_.SendRaw("ab\x06");
    EXPECT_EQ(protocol_.WaitAck(), 1);
    sim_.SendRaw("abc\x06");  // three other bytes use up the tries
    EXPECT_EQ(protocol_.WaitAck(), 0);
    EXPECT_EQ(protocol_.ErrorText(), "Error getting response");
}

TEST_F(CommBaseTest, ReceiveBlockAcknowledgesOnlyAWholeSoundBlock) {
    const std::string sound = simdev::EncodeBlock(3, "data");
    std::string damaged = sound;
    // Flips one bit and keeps the length, so only the check function can tell this block from the
    // sound one.
    damaged[10] ^= 0x40;
    struct Case {
        const char* what;
        std::string sent;
        int32_t result;
        char answer;
        const char* error;
    };
    // A short block and a damaged one leave the same text; only complete silence gives "Error
    // receiving buffer". A failure of either kind is answered with NAK.
    const Case cases[] = {
        {"a whole sound block", sound, 1, kAck, ""},
        {"10 bytes of a block", sound.substr(0, 10), 0, kNak, "Comms data error"},
        {"a damaged block", damaged, 0, kNak, "Comms data error"},
        {"nothing", "", 0, kNak, "Error receiving buffer"},
    };
    ASSERT_EQ(protocol_.OpenPort(), 1);
    sim_.ScriptReplies({});
    // Adapts DecodeBlock to the pointer and length that ReceiveBlock hands to its check.
    const auto check = [](const uint8_t* b, int32_t n) {
        return simdev::DecodeBlock(std::string_view(reinterpret_cast<const char*>(b), static_cast<size_t>(n)))
            .has_value();
    };
    size_t heard = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        protocol_.StoreError("");
        sim_.SendRaw(c.sent);
        std::string buffer(simdev::kBlockSize, '\0');
        EXPECT_EQ(protocol_.ReceiveBlock(reinterpret_cast<uint8_t*>(buffer.data()),
                                         static_cast<int32_t>(simdev::kBlockSize), check),
                  c.result);
        // The PC writes one answer byte for each call, so the count heard grows by one a case and
        // the last byte is this case's answer.
        ASSERT_TRUE(sim_.WaitHeard(++heard));
        EXPECT_EQ(sim_.Heard().back(), c.answer);
        EXPECT_EQ(protocol_.ErrorText(), c.error);
        if (c.result) {
            EXPECT_EQ(buffer, sound);
        }
    }
    // A set cancel flag turns a sound block into a failure; its ACK is queued.
    SetCancel();
    sim_.SendRaw(sound);
    std::string buffer(simdev::kBlockSize, '\0');
    EXPECT_EQ(protocol_.ReceiveBlock(reinterpret_cast<uint8_t*>(buffer.data()),
                                     static_cast<int32_t>(simdev::kBlockSize), check),
              0);
    // The cancelled call still adds one byte, and it is ACK: the result is 0 although the
    // instrument was told that the block arrived.
    ASSERT_TRUE(sim_.WaitHeard(++heard));
    EXPECT_EQ(sim_.Heard().back(), kAck);
}

TEST_F(CommBaseTest, ACancelledSendWritesNothing) {
    ASSERT_EQ(protocol_.OpenPort(), 1);
    // The script holds a single ACK. Had the cancelled send written its block, that block would
    // have used the ACK up, and the second send would fail with more than one block heard.
    sim_.ScriptReplies({kAck});
    SetCancel();
    EXPECT_EQ(Send(), 0);
    ClearCancel();
    EXPECT_EQ(Send(), 1);  // the first block the instrument hears is this one
    EXPECT_EQ(sim_.BlocksHeard(), 1u);
}

TEST_F(CommBaseTest, OpenPortRefusesPortsOutOfRangeAndReportsAFailedOpen) {
    struct Case {
        uint8_t port;
        const char* prefix;
        int32_t errorId;
    };
    // 0 and 51 lie just outside the range and leave the error id at 0. 50 passes the range check
    // and fails in the open itself, which shows in the id and in the space after the full stop,
    // where more text may follow.
    for (const Case& c : {Case{51, "Error opening port.", 0}, Case{0, "Error opening port.", 0},
                          Case{50, "Error opening port. ", kErrOpenPort}}) {
        SCOPED_TRACE(int(c.port));
        SerialSettings s;
        s.port = c.port;
        simdev::AckNakProtocol p(&s, kWaitMs);
        EXPECT_EQ(p.OpenPort(), 0);
        EXPECT_EQ(p.ErrorText().rfind(c.prefix, 0), 0u) << p.ErrorText();
        EXPECT_EQ(p.ErrorId(), c.errorId);
        EXPECT_EQ(p.Port(), nullptr);
    }
    // Missing settings make the open fail with 0 as well, and a null text is stored as "Unknown
    // Error".
    simdev::AckNakProtocol none(nullptr, kWaitMs);
    EXPECT_EQ(none.OpenPort(), 0);
    none.StoreError(nullptr);
    EXPECT_EQ(none.ErrorText(), "Unknown Error");
}
