// The binary messages: the CRC, building, reading and the log fields.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "nerabell/corvaleq/device.h"
#include "nerabell/corvaleq/message.h"

using namespace nerabell::corvaleq;

namespace {

// These checks build messages in memory and read them back, with no serial line or simulated
// receiver involved. LogOf assembles a complete message with the library's own BeginMessage,
// AppendBytes and FinishMessage, and Feed hands its bytes to ReadMessage one at a time. A passing
// read therefore shows that builder and reader agree with each other. The literal hex strings and
// the fixed CRC value pin the format itself, which that agreement alone could not do.
std::string Hex(const uint8_t* p, size_t n) {
    static const char* digits = "0123456789abcdef";
    std::string s;
    for (size_t i = 0; i < n; ++i) {
        s += digits[p[i] >> 4];
        s += digits[p[i] & 15];
    }
    return s;
}

// A byte source over a string; nothing once it runs out.
struct Feed {
    std::string bytes;
    // Position of the next byte. The readers get the feed through std::ref, so after a read this
    // shows how many bytes were taken.
    size_t at = 0;
    std::optional<uint8_t> operator()() {
        if (at >= bytes.size())
            return std::nullopt;
        return static_cast<uint8_t>(bytes[at++]);
    }
};

// The length is passed explicitly because messages contain zero bytes, at which a plain C string
// would end.
std::string Built(CorvaleQMessage& m, size_t n) { return std::string(reinterpret_cast<char*>(m.bytes), n); }

// A log message as a receiver sends it, with a payload of `length` bytes.
std::string LogOf(uint16_t id, std::vector<uint8_t> payload, uint16_t sequence = 0) {
    CorvaleQMessage m;
    BeginMessage(m, id);
    // The sequence has to go into the header before FinishMessage computes the CRC; patched in
    // afterwards, it would make the reader answer BadCrc.
    PutLe16(m.bytes + kOffSequence, sequence);
    AppendBytes(m, payload.data(), payload.size());
    return Built(m, FinishMessage(m));
}

}  // namespace

TEST(CorvaleQMessage, CrcStartsFromZeroAndAWholeMessageChecksToZero) {
    const char* check = "123456789";
    // With a starting value of zero and no final inversion the usual nine-digit check string gives
    // this value, not the 0xCBF43926 of the common CRC-32.
    EXPECT_EQ(Crc32(reinterpret_cast<const uint8_t*>(check), 9), 0x2DFD2D88u);

    CorvaleQMessage m;
    const size_t n = BuildLog(m, kRxStatus);
    // 28 header bytes, 32 payload bytes and 4 CRC bytes. The header dump below shows the same
    // numbers: 1c is 28, and the little-endian 2000 at its end is 32.
    ASSERT_EQ(n, 64u);
    EXPECT_EQ(Hex(m.bytes, 10), "aa44121c010000c02000");
    EXPECT_EQ(Hex(m.bytes + 60, 4), "d6421fd4");
    // Running the CRC over a message together with its own little-endian CRC leaves zero, so a
    // whole message can be checked without cutting off its last four bytes.
    EXPECT_EQ(Crc32(m.bytes, n), 0u);
    // 37 shares no factor with 8, so the flipped bit moves to another place within the byte from
    // step to step. Bit 37 is bit 5 of byte 4, and the last one, 481, is bit 1 of byte 60, inside
    // the stored CRC.
    for (size_t bit = 0; bit < n * 8; bit += 37) {
        m.bytes[bit / 8] ^= static_cast<uint8_t>(1u << (bit % 8));
        EXPECT_NE(Crc32(m.bytes, n), 0u) << "bit " << bit;
        // Flipping the same bit again restores the message, so the next round also tests a
        // single-bit error.
        m.bytes[bit / 8] ^= static_cast<uint8_t>(1u << (bit % 8));
    }
}

TEST(CorvaleQMessage, CommandsCarryTheirPayloads) {
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas capture nothing; their arguments
        // are written into the bodies.
        size_t (*build)(CorvaleQMessage&);
        uint16_t id;
        uint16_t length;
        std::string payloadStart;  // hex of the first payload bytes
    };
    // File names fill fixed 12-byte fields padded with zeros, and numbers are little-endian 32-bit
    // words. FILEDELETE is thus 4 + 12 = 16 bytes and a rename 12 + 12 = 24. In the COM row
    // 00c20100 reads as 0x1C200, which is 115200.
    const Case cases[] = {
        {"FILEDELETE one", [](CorvaleQMessage& m) { return BuildFileDelete(m, "A.PDC"); }, kFileDelete, 16,
         "01000000412e50444300"},
        {"FILEDELETE all", [](CorvaleQMessage& m) { return BuildFileDelete(m, nullptr); }, kFileDelete, 16,
         "00000000000000000000000000000000"},
        {"FILEPREPARE", [](CorvaleQMessage& m) { return BuildFilePrepare(m, ""); }, kFilePrepare, 20,
         "010000000700000000"},
        {"12-character name keeps no zero",
         [](CorvaleQMessage& m) { return BuildFileSelect(m, "ABCDEFGH.PDC"); }, kFileSelect, 20,
         "41424344454647482e50444300000000"},
        {"longer name cut to 12",
         [](CorvaleQMessage& m) { return BuildFileRename(m, "OLD.PDC", "ABCDEFGHIJKLMNO"); }, kFileRename, 24,
         "4f4c442e5044430000000000414243444546474849"},
        {"FILEWRITE", [](CorvaleQMessage& m) {
             const uint8_t data[3] = {1, 2, 3};
             // The length is 12 name bytes, 4 count bytes and 3 data bytes, 19 in all, with no
             // padding after the data.
             return BuildFileWrite(m, "X.DAT", data, 3);
         }, kFileWrite, 19, "582e4441540000000000000003000000010203"},
        {"DUMPMODE after", [](CorvaleQMessage& m) { return BuildDumpMode(m, 1); }, kDumpMode, 12,
         "000000000100000000000000"},
        {"COM", [](CorvaleQMessage& m) { return BuildCom(m, {115200, 0, 8, 1}); }, kCom, 32,
         "0600000000c20100000000000800000001000000000000000000000001000000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CorvaleQMessage m;
        const size_t n = c.build(m);
        EXPECT_EQ(n, kHeaderSize + c.length + kCrcSize);
        EXPECT_EQ(m.Id(), c.id);
        EXPECT_EQ(m.Length(), c.length);
        // The expected hex may stop early, so the payload is cut to the same length before
        // comparing; the rest of it is covered only by the length and the CRC.
        EXPECT_EQ(Hex(m.Payload(), c.length).substr(0, c.payloadStart.size()), c.payloadStart);
        EXPECT_EQ(Crc32(m.bytes, n), 0u);
    }
}

TEST(CorvaleQMessage, ReaderFindsTheStartAfterNoiseAndARepeatedFirstSyncByte) {
    const std::string log = LogOf(kDirEnt, std::vector<uint8_t>(28, 0x41), 2);
    // A byte that breaks a partial match may itself be the start. After the prefix AA 44 the log's
    // own AA arrives where 12 was due, and a search that threw it away would miss the message.
    const std::string prefixes[] = {"", "\r\n<OK\r\n[COM1]", "\xAA", "\xAA\xAA", "\xAA\x44\xAA", "\xAA\x44"};
    for (const std::string& prefix : prefixes) {
        SCOPED_TRACE(prefix.size());
        Feed feed{prefix + log};
        CorvaleQMessage m;
        ASSERT_EQ(ReadMessage(std::ref(feed), &m), ReadResult::Ok);
        EXPECT_EQ(m.Id(), kDirEnt);
        EXPECT_EQ(m.Sequence(), 2);
        // The reader stops exactly behind the CRC; a byte taken too many would be lost to the
        // following message.
        EXPECT_EQ(feed.at, feed.bytes.size());
    }
}

TEST(CorvaleQMessage, ReaderRefusesWhatTheBufferCannotHoldOrTheCrcDenies) {
    struct Case {
        const char* what;
        std::string bytes;
        ReadResult expected;
    };
    std::string longest = LogOf(kFileDump, std::vector<uint8_t>(1467, 7));
    std::string tooLong = LogOf(kFileDump, std::vector<uint8_t>(1467, 7));
    // Just the announced length changes, neither the payload nor the CRC. TooLong rather than
    // BadCrc shows that the length is judged before the CRC. The longest message that fits is 28 +
    // 1467 + 4 = 1499 bytes.
    PutLe16(reinterpret_cast<uint8_t*>(tooLong.data()) + kOffLength, 1468);
    std::string shortHeader = LogOf(kDirEnt, std::vector<uint8_t>(28, 0));
    shortHeader[kOffHeaderLength] = 8;
    std::string damaged = LogOf(kDirEnt, std::vector<uint8_t>(28, 0));
    // Byte 40 is payload byte 12, behind the 28-byte header, so sync, length and header are intact
    // and the CRC has to catch it.
    damaged[40] ^= 0x10;
    const Case cases[] = {
        {"1467 payload bytes fit", longest, ReadResult::Ok},
        {"1468 announced", tooLong, ReadResult::TooLong},
        {"header shorter than its fields", shortHeader, ReadResult::BadHeader},
        {"damaged byte", damaged, ReadResult::BadCrc},
        {"cut short", longest.substr(0, 100), ReadResult::Silence},
        {"noise only", std::string(100, '\x55'), ReadResult::Silence},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Feed feed{c.bytes};
        CorvaleQMessage m;
        EXPECT_EQ(ReadMessage(std::ref(feed), &m), c.expected);
    }
    // The 100 noise bytes above ran out and gave Silence. Here far more noise is on offer than the
    // limit of 1000 passed in, so the search gives up by itself with NoSync.
    Feed endless{std::string(5000, '\x55')};
    CorvaleQMessage m;
    EXPECT_EQ(ReadMessage(std::ref(endless), &m, 1000), ReadResult::NoSync);
}

TEST(CorvaleQMessage, OnlyTheOkResponseToTheSameCommandIsAccepted) {
    CorvaleQMessage sent;
    BuildFileSelect(sent, "A.PDC");
    const auto response = [&](uint16_t id, uint8_t type, uint32_t responseId, const char* text, size_t textLength) {
        CorvaleQMessage r;
        BeginMessage(r, id);
        // Type and port are patched before FinishMessage, so a refusal cannot come from a stale
        // CRC.
        r.bytes[kOffType] = type;
        r.bytes[kOffPort] = 0x20;
        AppendU32(r, responseId);
        AppendBytes(r, reinterpret_cast<const uint8_t*>(text), textLength);
        FinishMessage(r);
        return r;
    };
    struct Case {
        const char* what;
        CorvaleQMessage reply;
        bool ok;
    };
    // The refused replies depart from the accepted one in a single respect. "OK!" shows that the
    // text must match in its whole length, not just begin with OK.
    const Case cases[] = {
        {"OK", response(kFileSelect, kTypeResponse, 1, "OK", 2), true},
        {"response id 2", response(kFileSelect, kTypeResponse, 2, "OK", 2), false},
        {"other text", response(kFileSelect, kTypeResponse, 1, "NO", 2), false},
        {"other command", response(kFileRename, kTypeResponse, 1, "OK", 2), false},
        {"not a response", response(kFileSelect, 0, 1, "OK", 2), false},
        {"longer", response(kFileSelect, kTypeResponse, 1, "OK!", 3), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(IsOkResponse(sent, c.reply), c.ok);
    }
}

TEST(CorvaleQMessage, LogFieldsAreReadOnlyWhereTheMessageHoldsThem) {
    std::vector<uint8_t> entry(28, 0);
    // Twelve bytes fill the name field and leave out the terminating zero, so the parser has to
    // stop at the field's end. The size follows at 12, the date at 20 and the time at 24.
    std::memcpy(entry.data(), "ABCDEFGH.PDC", 12);
    PutLe32(entry.data() + 12, 4096);
    // Date and time are decimal digits packed into integers: 20260315 is 15 March 2026 and 134501
    // is 13:45:01.
    PutLe32(entry.data() + 20, 20260315);
    PutLe32(entry.data() + 24, 134501);
    Feed feed{LogOf(kDirEnt, entry, 5)};
    CorvaleQMessage m;
    ASSERT_EQ(ReadMessage(std::ref(feed), &m), ReadResult::Ok);
    auto e = ParseDirEntry(m);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->name, "ABCDEFGH.PDC");
    EXPECT_EQ(e->size, 4096u);
    EXPECT_EQ(e->date, 20260315u);
    EXPECT_EQ(e->time, 134501u);
    EXPECT_EQ(e->sequence, 5);

    struct Block {
        const char* what;
        uint32_t announced;
        size_t carried;
        bool ok;
    };
    // The payload is an 8-byte head, with the announced count in its second word, followed by the
    // data. Even 8 + 1025 = 1033 bytes fit a message, so ReadMessage accepts all four rows and the
    // refusals come from ParseDumpBlock.
    const Block blocks[] = {
        {"whole block", 1024, 1024, true},
        {"short last block", 10, 10, true},
        {"more than 1024", 1025, 1025, false},
        {"more than the message holds", 200, 100, false},
    };
    for (const Block& b : blocks) {
        SCOPED_TRACE(b.what);
        std::vector<uint8_t> payload(8 + b.carried, 0x33);
        PutLe32(payload.data(), 0);
        PutLe32(payload.data() + 4, b.announced);
        Feed f{LogOf(kFileDump, payload)};
        ASSERT_EQ(ReadMessage(std::ref(f), &m), ReadResult::Ok);
        auto block = ParseDumpBlock(m, kFileDump);
        EXPECT_EQ(block.has_value(), b.ok);
        if (block) {
            EXPECT_EQ(block->count, b.announced);
        }
        // The message is a FILEDUMP, so asking for the other log id gives nothing even where the
        // block itself is good.
        EXPECT_FALSE(ParseDumpBlock(m, kFileTransfer));
    }
    Feed status{LogOf(kRxStatus, std::vector<uint8_t>(40, 0))};
    ASSERT_EQ(ReadMessage(std::ref(status), &m), ReadResult::Ok);
    EXPECT_FALSE(ParseRxStatus(m)) << "a status log without its auxiliary word";
}

TEST(CorvaleQMessage, PcNamesBecomeEightThreeNames) {
    // The name is cut to eight characters and the extension to three, with upper and lower case
    // kept. A name without an extension still gets its dot, and an empty name part stays empty.
    const std::pair<const char*, const char*> cases[] = {
        {"Survey01.data", "Survey01.dat"},
        {"verylongname.txt", "verylong.txt"},
        {"README", "README."},
        {"a.b.c", "a.b.c"},
        {".hidden", ".hid"},
    };
    for (const auto& [pc, receiver] : cases)
        EXPECT_EQ(ReceiverName(pc), receiver) << pc;
}
