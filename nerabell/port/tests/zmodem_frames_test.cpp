// The ZModem class's framing and its answers to a scripted peer, on a link
// in memory.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "nerabell/port/testing/memoryzmodem.h"
#include "nerabell/port/zmodem.h"
#include "testsupport/realdata.h"

namespace nerabell::port {
namespace {

namespace fs = std::filesystem;
using testing::MemoryZModem;
namespace fr = testing::frames;


std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The subpackets after the first binary header of `type` in a stream:
// each as its data and its end character.
struct Sub {
    std::string data;
    char end;
};
std::vector<Sub> SubpacketsAfter(const std::string& s, int type, size_t crcBytes) {
    std::vector<Sub> subs;
    size_t i = s.find(std::string("*\x18") + (crcBytes == 4 ? 'C' : 'A') + static_cast<char>(type));
    if (i == std::string::npos) return subs;
    i += 4;
    auto next = [&](bool* end) {
        unsigned char c = static_cast<unsigned char>(s[i++]);
        *end = false;
        if (c != 0x18) return c;
        c = static_cast<unsigned char>(s[i++]);
        if (c >= 'h' && c <= 'k') {
            *end = true;
            return c;
        }
        return static_cast<unsigned char>(c == 'l' ? 0x7F : c == 'm' ? 0xFF : c ^ 0x40);
    };
    bool end;
    for (size_t k = 0; k < 4 + crcBytes; ++k) next(&end);  // the header's data and CRC
    while (i < s.size()) {
        Sub sub;
        for (;;) {
            unsigned char c = next(&end);
            if (end) {
                sub.end = static_cast<char>(c);
                break;
            }
            sub.data += static_cast<char>(c);
        }
        for (size_t k = 0; k < crcBytes; ++k) next(&end);
        subs.push_back(sub);
        if (sub.end == 'h' || sub.end == 'k') break;
    }
    return subs;
}

class ZModemFrames : public ::testing::Test {
protected:
    fs::path Dst() const { return dir_.path() / "dst"; }
    void SetUp() override { fs::create_directories(Dst()); }
    fs::path Source(const std::string& name, const std::string& bytes) {
        fs::path p = dir_.path() / name;
        std::ofstream(p, std::ios::binary) << bytes;
        return p;
    }
    // A receiver that takes one file and then ends the batch.
    static void ScriptReceiver(MemoryZModem& z, uint32_t flags, bool crc32) {
        const std::string zfile = std::string("*\x18") + (crc32 ? 'C' : 'A') + '\x04';
        const std::string zeof = std::string("*\x18") + (crc32 ? 'C' : 'A') + '\x0b';
        z.Feed(fr::Hex(ZRINIT, flags));
        z.FeedAfter(zfile, fr::Hex(ZRPOS, 0));
        z.FeedAfter(zeof, fr::Hex(ZRINIT, flags));
        z.FeedAfter("**\x18" "B08", fr::Hex(ZFIN));
    }

    testsupport::TempDir dir_;
};

TEST_F(ZModemFrames, ATwoBlockFileIsAStreamedSubpacketAnEndSubpacketAndZeof) {
    std::string data(2048, 'x');
    data.replace(100, 4, "@\rx\r");  // CR after an at sign is escaped, after anything else not
    MemoryZModem z;
    ScriptReceiver(z, fr::kCrc32Flags, true);
    z.Begin(nullptr, {});
    ASSERT_EQ(z.SendFiles({Source("Two Blocks.BIN", data)}), ZModem::kDone);
    auto subs = SubpacketsAfter(z.output, ZDATA, 4);
    ASSERT_EQ(subs.size(), 2u);
    EXPECT_EQ(subs[0].end, 'j');
    EXPECT_EQ(subs[1].end, 'h');
    EXPECT_EQ(subs[0].data.size(), 1024u);
    EXPECT_EQ(subs[0].data + subs[1].data, data);
    EXPECT_NE(z.output.find("@\x18\x4dx\r"), std::string::npos);
    EXPECT_NE(z.output.find("*\x18" "C\x0b"), z.output.npos);  // ZEOF
    // The file's header carries the base name only.
    auto info = SubpacketsAfter(z.output, ZFILE, 4);
    ASSERT_EQ(info.size(), 1u);
    EXPECT_EQ(info[0].end, 'k');
    EXPECT_EQ(info[0].data.substr(0, info[0].data.find('\0')), "Two Blocks.BIN");
    EXPECT_EQ(info[0].data.substr(info[0].data.find('\0') + 1, 5), "2048 ");
    EXPECT_EQ(z.output.substr(z.output.size() - 2), "OO");
}

// The data bytes of the subpackets after the ZDATA header as they went out:
// each decoded, whether it was escaped, and the byte sent before it.
struct WireByte {
    unsigned char value;
    bool escaped;
    unsigned char before;
};
std::vector<WireByte> DataOnTheWire(const std::string& s, const std::string& zdata) {
    std::vector<WireByte> bytes;
    size_t i = s.find(zdata);
    if (i == std::string::npos) return bytes;
    i += zdata.size();
    auto raw = [&] { return static_cast<unsigned char>(s[i++]); };
    for (int k = 0; k < 8; ++k)  // the header's position and CRC
        if (raw() == 0x18) raw();
    while (i < s.size()) {
        const unsigned char before = static_cast<unsigned char>(s[i - 1]);
        unsigned char c = raw();
        if (c != 0x18) {
            bytes.push_back({c, false, before});
            continue;
        }
        c = raw();
        if (c >= 'h' && c <= 'k') {
            for (int k = 0; k < 4; ++k)  // the CRC
                if (raw() == 0x18) raw();
            if (c == 'h') break;
            continue;
        }
        bytes.push_back({static_cast<unsigned char>(c == 'l' ? 0x7F : c == 'm' ? 0xFF : c ^ 0x40), true, before});
    }
    return bytes;
}

// Every byte value goes out escaped exactly where the line needs it: ZDLE,
// DLE, XON and XOFF with either parity always, CR with either parity after
// an at sign as sent (ZDLE '@' included), and every control character, DEL
// and 0xFF when the receiver asks for that. Twenty 1 KiB subpackets cross the
// points where the output is handed on.
TEST_F(ZModemFrames, EachByteValueIsEscapedExactlyWhereTheLineNeedsIt) {
    std::string block;
    for (int c = 0; c < 256; ++c) block += {static_cast<char>(c), '\r', static_cast<char>(c), '\x8d'};
    std::string data;
    for (int k = 0; k < 20; ++k) data += block;
    for (bool controls : {false, true}) {
        SCOPED_TRACE(controls ? "every control character" : "the usual few");
        // Header types are control characters too.
        auto header = [&](char type) {
            return std::string("*\x18" "C") + (controls ? std::string{'\x18', static_cast<char>(type ^ 0x40)}
                                                         : std::string(1, type));
        };
        const uint32_t flags = fr::kCrc32Flags | (controls ? 0x40u << 24 : 0);
        MemoryZModem z;
        z.Feed(fr::Hex(ZRINIT, flags));
        if (controls) z.FeedAfter("**\x18" "B02", fr::Hex(ZACK));  // ZSINIT: we escape them
        z.FeedAfter(header(ZFILE), fr::Hex(ZRPOS, 0));
        z.FeedAfter(header(ZEOF), fr::Hex(ZRINIT, flags));
        z.FeedAfter("**\x18" "B08", fr::Hex(ZFIN));
        z.Begin(nullptr, {});
        ASSERT_EQ(z.SendFiles({Source("all.bin", data)}), ZModem::kDone);
        auto wire = DataOnTheWire(z.output, header(ZDATA));
        ASSERT_EQ(wire.size(), data.size());
        for (size_t i = 0; i < wire.size(); ++i) {
            const auto c = static_cast<unsigned char>(data[i]);
            const int low = c & 0x7F;
            bool expected = low == 0x10 || low == 0x11 || low == 0x13 || low == 0x18 ||
                            (low == 0x0D && (wire[i].before & 0x7F) == '@') ||
                            (controls && ((c & 0x60) == 0 || c == 0x7F || c == 0xFF));
            ASSERT_EQ(wire[i].value, c) << i;
            ASSERT_EQ(wire[i].escaped, expected) << "byte " << int(c) << " at " << i;
        }
    }
}

TEST_F(ZModemFrames, AReceiverWithoutCrc32GetsCrc16HeadersAndSubpackets) {
    const std::string data = "short file";
    MemoryZModem z;
    ScriptReceiver(z, 0, false);
    z.Begin(nullptr, {});
    ASSERT_EQ(z.SendFiles({Source("s.txt", data)}), ZModem::kDone);
    EXPECT_EQ(z.output.find("*\x18" "C"), std::string::npos);
    auto subs = SubpacketsAfter(z.output, ZDATA, 2);
    ASSERT_EQ(subs.size(), 1u);
    EXPECT_EQ(subs[0].data, data);
    // The CRC-16 of data and end follows the end.
    std::string covered = data + 'h';
    uint16_t crc = ZModem::Crc16Of(reinterpret_cast<const uint8_t*>(covered.data()), covered.size());
    std::string tail = std::string("\x18h") + static_cast<char>(crc >> 8) + static_cast<char>(crc & 0xFF);
    EXPECT_NE(z.output.find(tail), std::string::npos);
}

TEST_F(ZModemFrames, ACrcRequestIsAnsweredOverThePositionsBytes) {
    const std::string data = "0123456789abcdef";
    MemoryZModem z;
    z.Feed(fr::Hex(ZRINIT, fr::kCrc32Flags));
    z.FeedAfter("*\x18" "C\x04", fr::Hex(ZCRC, 10));
    const std::string answer = fr::Hex(ZCRC, ZModem::Crc32Of(reinterpret_cast<const uint8_t*>(data.data()), 10));
    z.FeedAfter(answer.substr(0, 18), fr::Hex(ZSKIP));
    z.FeedAfter("**\x18" "B08", fr::Hex(ZFIN));
    z.Begin(nullptr, {});
    ASSERT_EQ(z.SendFiles({Source("c.txt", data)}), ZModem::kDone);
    EXPECT_NE(z.output.find(answer.substr(0, 18)), std::string::npos);
}

TEST_F(ZModemFrames, ReceivedNamesStayInsideTheDestination) {
    struct Case {
        const char* sent;
        const char* stored;
    } cases[] = {
        {"../../escape.txt", ".._.._escape.txt"},
        {"/etc/passwd", "_etc_passwd"},
        {"C:\\DATA\\ALM 1.TXT", "c__data_alm_1.txt"},
        {"..", "zmodem.000"},
        {"", "zmodem.000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sent);
        fs::remove_all(Dst());
        fs::create_directories(Dst());
        MemoryZModem z;
        z.Feed(fr::WholeFile(c.sent, "payload") + fr::Hex(ZFIN) + "OO");
        z.Begin(nullptr, Dst());
        ASSERT_EQ(z.ReceiveFiles(), ZModem::kDone);
        ASSERT_EQ(z.Received().size(), 1u);
        EXPECT_EQ(z.Received()[0], Dst() / c.stored);
        EXPECT_EQ(Slurp(Dst() / c.stored), "payload");
        size_t beside = 0;
        for (const auto& e : fs::directory_iterator(dir_.path())) beside += e.path() != Dst();
        EXPECT_EQ(beside, 0u) << "a file was written outside the destination";
    }
}

TEST_F(ZModemFrames, EachFileOfABatchGetsItsOwnName) {
    MemoryZModem z;
    z.Feed(fr::WholeFile("one.txt", "first") + fr::WholeFile("two.txt", "second") + fr::Hex(ZFIN) + "OO");
    z.Begin(nullptr, Dst());
    ASSERT_EQ(z.ReceiveFiles(), ZModem::kDone);
    EXPECT_EQ(Slurp(Dst() / "one.txt"), "first");
    EXPECT_EQ(Slurp(Dst() / "two.txt"), "second");
}

TEST_F(ZModemFrames, DamagedAndOverlongSubpacketsAreAskedForAgain) {
    struct Case {
        const char* what;
        std::string bad;
        uint32_t askedAt;  // where the receiver asks the sender to go on
        std::string kept;
    } cases[] = {
        {"over 8192 bytes after a streamed one",
         fr::Subpacket("lead", 'i') + fr::Subpacket(std::string(8200, 'B'), 'i'), 4, "lead"},
        {"over 8192 bytes first", fr::Subpacket(std::string(8200, 'B'), 'h'), 0, ""},
        {"one byte over 8192", fr::Subpacket(std::string(8193, 'B'), 'h'), 0, ""},
        {"8193 bytes, every one escaped", fr::Subpacket(std::string(8193, '\x18'), 'h'), 0, ""},
        {"a wrong CRC", fr::Subpacket("good", 'h').replace(0, 1, "X"), 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(Dst());
        fs::create_directories(Dst());
        MemoryZModem z;
        // The bad data first; the sender then goes on from where it is asked.
        z.Feed(fr::Binary(ZFILE) + fr::Subpacket(fr::FileInfo("f.bin", 8), 'k') + fr::Binary(ZDATA, 0) + c.bad);
        const uint32_t end = c.askedAt + 4;
        if (c.askedAt == 0) z.FeedAfter(fr::Hex(ZRPOS, 0).substr(0, 18), "");  // the first one, before the data
        z.FeedAfter(fr::Hex(ZRPOS, c.askedAt).substr(0, 18),
                    fr::Binary(ZDATA, c.askedAt) + fr::Subpacket("good", 'h') + fr::Binary(ZEOF, end) +
                        fr::Hex(ZFIN) + "OO");
        z.Begin(nullptr, Dst());
        ASSERT_EQ(z.ReceiveFiles(), ZModem::kDone);
        EXPECT_EQ(Slurp(Dst() / "f.bin"), c.kept + "good");
    }
}

// Received data is taken in runs between the bytes that need decoding: a
// subpacket of the full 8192 bytes, every byte value escaped and line flow
// bytes (which are dropped) scattered over it, also between ZDLE and its
// byte and where one read of 4 KiB ends, arrives whole.
TEST_F(ZModemFrames, AFullSizeSubpacketWithEscapesAndFlowBytesArrivesWhole) {
    std::string data;
    for (int k = 0; k < 32; ++k)
        for (int c = 0; c < 256; ++c) data += static_cast<char>(c);
    std::string wire = fr::Subpacket(data, 'h');
    const char flow[] = {'\x11', '\x13', '\x91', '\x93'};
    for (size_t at = wire.size() - 8, k = 0; at > 0; at = at > 61 ? at - 61 : 0, ++k)
        wire.insert(at, 1, flow[k % 4]);
    MemoryZModem z;
    z.Feed(fr::Binary(ZFILE) + fr::Subpacket(fr::FileInfo("full.bin", data.size()), 'k') + fr::Binary(ZDATA, 0) + wire +
           fr::Binary(ZEOF, static_cast<uint32_t>(data.size())) + fr::Hex(ZFIN) + "OO");
    z.Begin(nullptr, Dst());
    ASSERT_EQ(z.ReceiveFiles(), ZModem::kDone);
    EXPECT_TRUE(Slurp(Dst() / "full.bin") == data);
    // Asked for once at the start, never again.
    EXPECT_EQ(z.output.find(fr::Hex(ZRPOS, 0).substr(0, 18), z.output.find(fr::Hex(ZRPOS, 0).substr(0, 18)) + 1),
              std::string::npos);
}

TEST_F(ZModemFrames, EndsThatAreNoTransfer) {
    const std::string cans(5, '\x18');
    struct Case {
        const char* what;
        std::string input;
        bool receive;
    } cases[] = {
        {"sixteen unanswered invitations", "", true},
        {"five CANs to a receiver", cans, true},
        {"five CANs in the data", fr::Binary(ZFILE) + fr::Subpacket(fr::FileInfo("f", 9), 'k') + fr::Binary(ZDATA, 0) +
                                      "abc" + cans,
         true},
        {"five CANs to a sender", cans, false},
        {"a receiver that never answers", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(Dst());
        fs::create_directories(Dst());
        MemoryZModem z;
        z.Feed(c.input);
        z.Begin(nullptr, Dst());
        int result = c.receive ? z.ReceiveFiles() : z.SendFiles({Source("s.txt", "x")});
        EXPECT_EQ(result, ZModem::kFailed);
        EXPECT_TRUE(fs::is_empty(Dst()));
    }
    MemoryZModem silent;
    silent.Begin(nullptr, Dst());
    silent.ReceiveFiles();
    size_t invitations = 0;
    for (size_t at = 0; (at = silent.output.find(fr::Hex(ZRINIT, 0x27u << 24).substr(0, 18), at)) != std::string::npos;
         ++at)
        ++invitations;
    EXPECT_EQ(invitations, 16u);
}

TEST_F(ZModemFrames, AnUnknownSizeReportsAnUnknownTotal) {
    class Recording : public MemoryZModem {
    public:
        std::vector<std::pair<int64_t, int64_t>> reports;

    protected:
        void Progress(int64_t total, int64_t sofar) override { reports.emplace_back(total, sofar); }
    } z;
    z.Feed(fr::Binary(ZFILE) + fr::Subpacket(std::string("u.bin") + '\0' + "0", 'k') + fr::Binary(ZDATA, 0) +
           fr::Subpacket("abc", 'j') + fr::Subpacket("de", 'h') + fr::Binary(ZEOF, 5) + fr::Hex(ZFIN) + "OO");
    z.Begin(nullptr, Dst());
    std::vector<int64_t> acknowledged;
    ASSERT_EQ(z.ReceiveFiles([&](int64_t n) { acknowledged.push_back(n); }), ZModem::kDone);
    EXPECT_EQ(z.reports, (std::vector<std::pair<int64_t, int64_t>>{{-1, 3}, {-1, 5}}));
    EXPECT_TRUE(acknowledged.empty());  // no ZCRCW came
    EXPECT_EQ(Slurp(Dst() / "u.bin"), "abcde");
}

}  // namespace
}  // namespace nerabell::port
