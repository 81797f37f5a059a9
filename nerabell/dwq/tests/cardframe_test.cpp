/*
 * Checks the host's side of the reader protocol: framing a command, parsing a reply byte by byte,
 * and reading a reply from a line that delivers it in pieces. MakeReply() builds reply bytes with
 * its own escaping and checksum, apart from the code under test, and Feed() runs them through a
 * new ReplyReader. The last test goes through CardReadReply() instead, with a scripted link and a
 * manual clock.
 */
#include "nerabell/dwq/cardframe.h"

#include <gtest/gtest.h>

#include <string>

#include "nerabell/dwq/cardbase.h"
#include "platform/os/clock.h"
#include "testsupport/pieceslink.h"

namespace {

using dwq::ReplyReader;

// A reply as a reader sends it: the echo, ",Y,", the status, the escaped
// data, ETX and a checksum (right unless `check` is given).
std::string MakeReply(const std::string& command, int status, const std::string& data, int check = -1) {
    static const char* hex = "0123456789ABCDEF";
    std::string body = command.substr(0, 19) + ",Y," + hex[status >> 4] + hex[status & 15];
    std::string out = "\x02" + body;
    // Starts with STX and ETX, which count in the checksum though neither loop sees them.
    uint8_t sum = 0x02 + 0x03;
    for (char c : body)
        sum = static_cast<uint8_t>(sum + static_cast<uint8_t>(c));
    for (char c : data) {
        // Added before escaping, so a data byte 03 counts as 3 and not as 0F 83.
        sum = static_cast<uint8_t>(sum + static_cast<uint8_t>(c));
        const auto b = static_cast<uint8_t>(c);
        if (b == 2 || b == 3 || b == 0x0F) {
            out += '\x0F';
            out += static_cast<char>(b | 0x80);
        } else {
            out += c;
        }
    }
    // The negated sum brings the frame to zero modulo 256; a given check replaces it, so that a
    // case can send a bad one.
    const auto value = static_cast<uint8_t>(check >= 0 ? check : -sum);
    out += '\x03';
    out += hex[value >> 4];
    out += hex[value & 15];
    return out + "\r\n";
}

// Copies of what the reader ended with, since the reader itself is gone when Feed() returns.
struct Fed {
    ReplyReader::State state;
    int32_t result;
    std::string data;
};

Fed Feed(const std::string& command, const std::string& bytes, size_t capacity = 256, bool want = true) {
    ReplyReader reader(command, capacity, want);
    // Stops at the byte that settles the reply and feeds nothing after it. If the bytes run out
    // first, the state is still More.
    for (char c : bytes)
        if (reader.Feed(static_cast<uint8_t>(c)) != ReplyReader::State::More)
            break;
    return {reader.state(), reader.Result(), reader.Data()};
}

TEST(CardFrame, CommandFramesMatchTheReaderFormat) {
    // 19 plain characters: STX, the command, ETX, the checksum, CR LF.
    EXPECT_EQ(dwq::EncodeFrame("0100MR,SME,00000000"), std::string("\x02") + "0100MR,SME,00000000" + "\x03" + "DE\r\n");
    // STX, 19 characters, ETX, two check digits, CR and LF.
    EXPECT_EQ(dwq::EncodeFrame("0100MR,SME,00000000").size(), 25u);
    // A payload 0x03 goes as 0F 83 and counts as 0x03 in the checksum;
    // 0x02 and 0x0F are escaped the same way.
    const std::string frame = dwq::EncodeFrame(std::string("A\x03" "B\x02\x0F", 5));
    // The literals break off before B because a hex escape would take B as one more digit. These
    // nine bytes put ETX at index 9 and the check digits at 10.
    EXPECT_EQ(frame.substr(0, 9), std::string("\x02" "A\x0F\x83" "B\x0F\x82\x0F\x8F", 9));
    // 2 + 65 + 3 + 66 + 2 + 15 + 3 = 156, so the check is 256 - 156 = 100, or 64 in hex.
    const uint8_t sum = static_cast<uint8_t>(2 + 'A' + 3 + 'B' + 2 + 0x0F + 3);
    char check[3];
    std::snprintf(check, sizeof check, "%02X", static_cast<uint8_t>(-sum));
    EXPECT_EQ(frame.substr(10, 2), check);
    // A command that cannot fit the 1024-byte frame is not sent at all.
    EXPECT_TRUE(dwq::EncodeFrame(std::string(600, '\x03')).empty());
}

TEST(CardFrame, RepliesAreCheckedToTheByte) {
    const std::string sme = "0100MR,SME,00000000";
    // Both blk and this file read ask for 256 bytes. The cases accept four bytes from fil with
    // status 1, while 255 bytes from blk with status 0 are a count mismatch.
    const std::string blk = "0100MR,BLK,00700,00";
    const std::string fil = "0100MR,FIL,00000,00";
    const std::string block(256, 'x');
    std::string lowerCheck = MakeReply(sme, 0, "00FE0A00");
    for (size_t i = lowerCheck.size() - 4; i < lowerCheck.size() - 2; ++i)
        lowerCheck[i] = static_cast<char>(std::tolower(lowerCheck[i]));
    std::string wrongEcho = MakeReply(sme, 0, "");
    // Index 0 is STX, so this turns the M of MR into W and the echo no longer matches the command.
    wrongEcho[5] = 'W';
    struct Case {
        const char* what;
        std::string command, bytes;
        ReplyReader::State state;
        int32_t result;
        std::string data;
    };
    // The case with a non-hex checksum keeps the first 26 bytes of its reply, STX through ETX, and
    // appends its own digits.
    const Case cases[] = {
        {"status and data", sme, MakeReply(sme, 0, "00FE0A00F000"), ReplyReader::State::Done, 0, "00FE0A00F000"},
        {"noise before STX", sme, "zz\r\n" + MakeReply(sme, 0x11, ""), ReplyReader::State::Done, 0x11, ""},
        {"lower-case checksum", sme, lowerCheck, ReplyReader::State::Done, 0, "00FE0A00"},
        {"escaped data", fil, MakeReply(fil, 1, std::string("a\x03\x02\x0F", 4)), ReplyReader::State::Done, 1,
         std::string("a\x03\x02\x0F", 4)},
        {"full block", blk, MakeReply(blk, 0, block), ReplyReader::State::Done, 0, block},
        {"wrong echo", sme, wrongEcho, ReplyReader::State::Failed, dwq::kCommFailure, ""},
        {"checksum off by one", sme, MakeReply(sme, 0, "00FE", 0x00), ReplyReader::State::Failed,
         dwq::kChecksumMismatch, "00FE"},
        {"checksum not hex", sme, MakeReply(sme, 0, "").substr(0, 26) + "G0\r\n", ReplyReader::State::Failed,
         dwq::kChecksumMismatch, ""},
        {"short block", blk, MakeReply(blk, 0, block.substr(0, 255)), ReplyReader::State::Failed,
         dwq::kCountMismatch, block.substr(0, 255)},
        // An empty block is not a block of 256 bytes (00 counts as 256).
        {"empty block", blk, MakeReply(blk, 0, ""), ReplyReader::State::Failed, dwq::kCountMismatch, ""},
        {"end status without data", fil, MakeReply(fil, 0x52, ""), ReplyReader::State::Done, 0x52, ""},
        {"status not hex", sme, "\x02" + sme + ",Y,Z0\x03" "00\r\n", ReplyReader::State::Failed,
         dwq::kCommFailure, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Fed fed = Feed(c.command, c.bytes);
        EXPECT_EQ(fed.state, c.state);
        EXPECT_EQ(fed.result, c.result);
        // Data are compared only for finished replies; what a failed reader has kept is left open
        // here.
        if (c.state == ReplyReader::State::Done) {
            EXPECT_EQ(fed.data, c.data);
        }
    }
}

// The first reply overruns the caller's 256 bytes. The second is given room for 1 << 20, so
// capacity cannot be what stops its 5000 bytes: the reader needs a limit of its own.
TEST(CardFrame, ARunawayReplyEndsWithinItsBounds) {
    const std::string sme = "0100MR,SME,00000000";
    // More data than the caller keeps.
    EXPECT_EQ(Feed(sme, MakeReply(sme, 0, std::string(300, 'd')), 256).result, dwq::kCommFailure);
    // Data that never end, and noise that never starts a frame.
    EXPECT_EQ(Feed(sme, "\x02" + sme + ",Y,00" + std::string(5000, 'd'), 1 << 20, false).state,
              ReplyReader::State::Failed);
    EXPECT_EQ(Feed(sme, std::string(5000, 'n')).state, ReplyReader::State::Failed);
}

}  // namespace

// A reply as a line delivers it: split anywhere, after noise, with the
// next one left queued; a wait a cancel ends, and silence.
TEST(CardFrame, RepliesAreReadWhereverTheLineSplitsThem) {
    using transport::Io;
    const std::string sme = "0100MR,SME,00000000";
    // The ETX in the noise must not end a frame that has not begun.
    const std::string bytes = "zz\r\n\x03" + MakeReply(sme, 0, "00FE0A00") + "NEXT";
    os::ManualClock clock;
    // Both ends are included, so the 47 bytes give 48 splits, among them cuts inside the echo,
    // between the check digits and between CR and LF.
    for (size_t at = 0; at <= bytes.size(); ++at) {
        SCOPED_TRACE(testing::Message() << "split at " << at);
        transport::WaitContext waits(&clock);
        auto link = testsupport::PiecesLink::SplitAt(bytes, at);
        ReplyReader reader(sme, 256, true);
        EXPECT_EQ(dwq::CardReadReply(link, waits, std::chrono::milliseconds(500), &reader), Io::Ok);
        EXPECT_EQ(reader.state(), ReplyReader::State::Done);
        EXPECT_EQ(reader.Data(), "00FE0A00");
        // The four bytes of NEXT: reading must stop right after the reply's own LF.
        EXPECT_EQ(link.Left(), 4u);
    }
    // Both rounds get the same broken-off reply, STX and nine characters. A cancel made before the
    // read must come back as Stopped, so that a caller can tell it from a silent line.
    for (bool cancel : {false, true}) {
        transport::WaitContext waits(&clock);
        if (cancel)
            waits.Cancel();
        testsupport::PiecesLink link({MakeReply(sme, 0, "00FE0A00").substr(0, 10)});
        ReplyReader reader(sme, 256, true);
        EXPECT_EQ(dwq::CardReadReply(link, waits, std::chrono::milliseconds(500), &reader),
                  cancel ? Io::Stopped : Io::Timeout);
    }
}
