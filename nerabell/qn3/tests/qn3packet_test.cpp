// QN3 packets as bytes: requests, the delete packet, replies as they arrive
// and the directory records.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "nerabell/qn3/qn3packet.h"

using namespace nerabell::qn3;

namespace {

std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

}  // namespace

TEST(Qn3Packet, RequestAndDeleteBytes) {
    const auto connect = BuildRequest(0x83, 0, 0, 0);
    // The length 0x0A counts type, two length bytes, six payload bytes and check. The check runs
    // from the type on: 0x10 ^ 0x0A ^ 0x83 ^ 0x04 = 0x9D, without 0x02 and the two bytes after it.
    EXPECT_EQ(std::vector<uint8_t>(connect.begin(), connect.end()),
              (std::vector<uint8_t>{0x02, 0x66, 0x99, 0x10, 0x0A, 0x00, 0x83, 0x04, 0x00, 0x00, 0x00, 0x00, 0x9D, 0x03}));
    // Arguments go second first; the counter least significant byte first.
    const auto read = BuildRequest(0x82, 32, 7, 0x0102);
    EXPECT_EQ(read[8], 7);
    EXPECT_EQ(read[9], 32);
    EXPECT_EQ(read[10], 0x02);
    EXPECT_EQ(read[11], 0x01);
    // The zero high byte of the length is left out, as it does not change an XOR.
    EXPECT_EQ(read[12], 0x10 ^ 0x0A ^ 0x82 ^ 0x04 ^ 7 ^ 32 ^ 0x02 ^ 0x01);
    const auto del = BuildDelete(4);
    // Position 4 stands second in the payload, after 0x05; four payload bytes make the length 8.
    EXPECT_EQ(std::vector<uint8_t>(del.begin(), del.end()),
              (std::vector<uint8_t>{0x02, 0x66, 0x99, 0x49, 0x08, 0x00, 0x05, 0x04, 0x03, 0x00,
                                    0x49 ^ 0x08 ^ 0x05 ^ 0x04 ^ 0x03, 0x03}));
}

// Checks how far `used` moves as well as the verdict, since a reader goes on from there. An
// incomplete frame keeps its bytes, a failed check drops the whole frame, and an impossible length
// drops only the 0x02, because the frame's end is then unknown.
TEST(Qn3Packet, RepliesAreFramedCheckedAndBounded) {
    const std::string ack = FramePacket(0x06, std::string(2, '\0'));
    struct Case {
        const char* what;
        std::string bytes;
        Parse parse;
        size_t used;
    };
    std::string badCheck = ack;
    // The check is the last byte but one, before the end byte.
    badCheck[badCheck.size() - 2] ^= 1;
    std::string tooLong = FramePacket(0x10, std::string(kMaxPayload + 1, 'x'));
    std::string tooShort = ack;
    // Index 4 is the low length byte; 4 is the least a frame can have, with an empty payload.
    tooShort[4] = 3;
    const Case cases[] = {
        {"whole", ack, Parse::Ok, ack.size()},
        {"after noise", "\x55\xAA" + ack, Parse::Ok, ack.size() + 2},
        {"cut short", ack.substr(0, ack.size() - 1), Parse::Incomplete, 0},
        {"only noise", "\x55\xAA", Parse::Incomplete, 2},
        {"failed check", badCheck, Parse::Refused, ack.size()},
        {"longer than any reply", tooLong, Parse::Refused, 1},
        {"shorter than its own frame", tooShort, Parse::Refused, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<uint8_t> b = Bytes(c.bytes);
        Packet p;
        // A start value no case expects, so a parser that leaves `used` unset is noticed.
        size_t used = 99;
        EXPECT_EQ(ParsePacket(b.data(), b.size(), &p, &used), c.parse);
        EXPECT_EQ(used, c.used);
    }
    Packet p;
    size_t used = 0;
    const std::vector<uint8_t> b = Bytes(ack);
    ASSERT_EQ(ParsePacket(b.data(), b.size(), &p, &used), Parse::Ok);
    EXPECT_TRUE(IsAcknowledgement(p));
    // The payload is that of an acknowledgement, so only the type can tell them apart.
    EXPECT_FALSE(IsAcknowledgement(Packet{kRefusal, {0, 0}}));
}

namespace {

// Builds a data reply with its eight-byte header: the `more` flag at 4, the count at 6, low byte
// first. A negative `announced` means the true length; other values let the count disagree with
// the data.
Packet Data(bool more, const std::string& data, int announced = -1, bool pad = false) {
    std::string p{'\1', '\2', '\3', '\4', static_cast<char>(more), '\0'};
    const int n = announced >= 0 ? announced : static_cast<int>(data.size());
    p.push_back(static_cast<char>(n));
    p.push_back(static_cast<char>(n >> 8));
    p += data;
    if (pad)
        p.push_back('\0');
    return Packet{0x10, {p.begin(), p.end()}};
}

}  // namespace

TEST(Qn3Packet, DataRepliesHoldExactlyWhatTheyAnnounce) {
    EXPECT_EQ(DecodeDataReply(Data(true, "abc"))->data, Bytes("abc"));
    EXPECT_TRUE(DecodeDataReply(Data(true, "abc"))->more);
    EXPECT_FALSE(DecodeDataReply(Data(false, "abc", -1, true))->more);
    EXPECT_EQ(DecodeDataReply(Data(false, std::string(256, 'z')))->data.size(), 256u);
    // Announced truthfully and still refused, as 257 is above kMaxData.
    EXPECT_FALSE(DecodeDataReply(Data(false, std::string(257, 'z'))));
    EXPECT_FALSE(DecodeDataReply(Data(false, "abc", 300)));
    // Leaves two bytes over where one pad byte is allowed; the next case is one byte short.
    EXPECT_FALSE(DecodeDataReply(Data(false, "abc", 1)));
    EXPECT_FALSE(DecodeDataReply(Data(false, "abc", 4)));
    Packet refused = Data(false, "abc");
    // The payload stays sound, so the type alone must refuse it.
    refused.type = kRefusal;
    EXPECT_FALSE(DecodeDataReply(refused));
}

TEST(Qn3Packet, DirectoryRecords) {
    std::string data;
    auto record = [&](uint32_t number, uint32_t kb, const char name[9]) {
        for (int i = 0; i < 4; ++i)
            data.push_back(static_cast<char>(number >> (8 * i)));
        for (int i = 0; i < 4; ++i)
            data.push_back(static_cast<char>(kb >> (8 * i)));
        data.append(name, 8);
        // The filler is not blank or zero, so a decoder that read past an eight-character name
        // such as SITE0001 would show it.
        data.append(8, '\x7F');
    };
    record(0x0102, 3, "AB      ");
    record(8, 1, "SITE0001");
    record(9, 0, "X  Y    ");
    // Seven bytes, less than the 24 of a record, must add no fourth entry.
    data += "partial";
    const std::vector<DirectoryRecord> r = DecodeDirectory(Bytes(data));
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0].name, "AB.QN3");
    EXPECT_EQ(r[0].number, 0x0102u);
    EXPECT_EQ(r[0].sizeKb, 3u);
    EXPECT_EQ(r[1].name, "SITE0001.QN3");
    // Only trailing blanks are cut; those inside a name stay.
    EXPECT_EQ(r[2].name, "X  Y.QN3");
}
