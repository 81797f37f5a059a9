// Framing rules of the scanner on small hand-made inputs.

#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "classlib/base/crc32.h"
#include "classlib/log/nout.h"
#include "testsupport/realdata.h"

namespace {

using Bytes = std::string;

std::string xorLine(const std::string& body)  // "$" + body + "*hh\r\n"
{
    unsigned char x = 0;
    for (char c : body)
        x ^= static_cast<unsigned char>(c);
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02X", x);
    return "$" + body + "*" + hex + "\r\n";
}

std::string crcLine(const std::string& body)  // "#" + body + "*xxxxxxxx\r\n"
{
    uint32_t c = nTestCrc32::Compute(reinterpret_cast<const unsigned char*>(body.data()),
                                     static_cast<int>(body.size()));
    char hex[9];
    std::snprintf(hex, sizeof hex, "%08x", c);
    return "#" + body + "*" + hex + "\r\n";
}

std::string oem3Binary(int32_t id, int bodyLength)
{
    std::string m(static_cast<size_t>(12 + bodyLength), '\0');
    m[0] = '\xAA';
    m[1] = 0x44;
    m[2] = 0x11;
    int32_t len = 12 + bodyLength;
    std::memcpy(&m[4], &id, 4);
    std::memcpy(&m[8], &len, 4);
    for (int i = 0; i < bodyLength; ++i)
        m[static_cast<size_t>(12 + i)] = static_cast<char>(i * 7);
    unsigned char x = 0;
    for (char c : m)
        x ^= static_cast<unsigned char>(c);
    m[3] = static_cast<char>(x);
    return m;
}

std::string oem4Binary(uint16_t id, int bodyLength, unsigned char type = 0, uint32_t firstWord = 0)
{
    std::string m(static_cast<size_t>(28 + bodyLength), '\0');
    m[0] = '\xAA';
    m[1] = 0x44;
    m[2] = 0x12;
    m[3] = 28;
    m[4] = static_cast<char>(id & 0xFF);
    m[5] = static_cast<char>(id >> 8);
    m[6] = static_cast<char>(type);
    m[8] = static_cast<char>(bodyLength & 0xFF);
    m[9] = static_cast<char>(bodyLength >> 8);
    if (bodyLength >= 4)
        std::memcpy(&m[28], &firstWord, 4);
    uint32_t c = nTestCrc32::Compute(reinterpret_cast<const unsigned char*>(m.data()),
                                     static_cast<int>(m.size()));
    m.append(reinterpret_cast<const char*>(&c), 4);
    return m;
}

struct Framed {
    int code;
    int cls;
    int length;
    bool operator==(const Framed&) const = default;
};

std::ostream& operator<<(std::ostream& o, const Framed& f)
{
    return o << "{" << f.code << "," << f.cls << "," << f.length << "}";
}

class Scanner : public ::testing::Test {
protected:
    std::vector<Framed> frame(const Bytes& content)
    {
        {
            std::ofstream out(dir / "in.log", std::ios::binary);
            out.write(content.data(), static_cast<std::streamsize>(content.size()));
        }
        file = std::make_unique<NCBinaryFile>((dir / "in.log").c_str(),
                                              NCFile::ModeOf(std::ios::in));
        std::vector<Framed> got;
        while (scanner.ReadNext(*file) == 1)
            got.push_back({scanner.GetLogCode(), scanner.GetMessageClass(),
                           scanner.GetMessageLength()});
        EXPECT_EQ(scanner.GetLogCode(), 0);
        return got;
    }
    testsupport::TempDir dir;
    std::unique_ptr<NCBinaryFile> file;
    NOut scanner;
};

TEST_F(Scanner, AsciiThenBinaryThenEnd)
{
    std::string line = xorLine("POSA,1,2");
    auto got = frame(line + oem3Binary(14, 96));
    std::vector<Framed> want = {{53, N_MSG_OEM3_ASCII, static_cast<int>(line.size())},
                                {157, N_MSG_OEM3_BINARY, 108}};
    EXPECT_EQ(got, want);
    EXPECT_EQ(scanner.ReadNext(*file), 2);
    EXPECT_EQ(scanner.ReadNext(*file), 2);
}

TEST_F(Scanner, BadChecksumResynchronises)
{
    std::string bad = xorLine("POSA,1,2");
    bad[bad.size() - 3] = bad[bad.size() - 3] == '0' ? '1' : '0';
    auto got = frame(bad + xorLine("GPGGA,1") + "$GPGGA,2\r\n" + "$POSA,3\r\n");
    // A line passed over byte by byte ends in its CR LF, which is a message
    // of its own.
    std::vector<int> codes;
    for (auto& f : got)
        codes.push_back(f.code);
    EXPECT_EQ(codes, (std::vector<int>{742, 198, 198, 742}));
    EXPECT_EQ(got[2].cls, N_MSG_NMEA);  // NMEA without a checksum still counts
    EXPECT_EQ(scanner.GetChecksumFailures(), 1);
}

TEST_F(Scanner, DamagedCrcLineLosesOnlyItself)
{
    // A truncated "#" line runs into a good "$" line: only the "#" is lost.
    std::string good = crcLine("RANGEA,COM1,0;1,2");
    std::string truncated = good.substr(0, 10);
    auto got = frame(truncated + xorLine("POSA,1") + good);
    std::vector<int> codes;
    for (auto& f : got)
        codes.push_back(f.code);
    EXPECT_EQ(codes, (std::vector<int>{53, 386}));
}

// Scanners that share the checked frames of one input take a message at an
// offset that passed once without checking it again, and check all others.
TEST(CheckedFrames, EachMessageOfAnInputIsCheckedOnce)
{
    const std::string line = crcLine("RANGEA,COM1,0;1,2");
    const std::string good = oem4Binary(43, 40) + line + oem4Binary(43, 20);
    auto scan = [](const std::string& bytes, const std::shared_ptr<NOutUnknown::CheckedFrames>& frames) {
        NOut scanner;
        scanner.ShareCheckedFrames(frames);
        std::istringstream in(bytes);
        std::vector<int> lengths;
        while (scanner.ReadNext(in) == 1)
            lengths.push_back(scanner.GetMessageLength());
        return std::pair(lengths, scanner.GetChecksumFailures());
    };
    const std::vector<int> all = {72, static_cast<int>(line.size()), 52};
    const auto frames = std::make_shared<NOutUnknown::CheckedFrames>();
    EXPECT_EQ(scan(good, frames), std::pair(all, int64_t{0}));

    // The same offsets with their CRCs spoilt: a scanner that shares the
    // first's frames takes them as they were checked; one alone refuses them.
    std::string spoilt = good;
    spoilt[71] ^= 1;
    char& digit = spoilt[72 + line.size() - 3];
    digit = digit == '0' ? '1' : '0';
    EXPECT_EQ(scan(spoilt, frames), std::pair(all, int64_t{0}));
    // (What stays of the refused line is its CR LF, a message of its own.)
    EXPECT_EQ(scan(spoilt, nullptr), std::pair(std::vector<int>{2, 52}, int64_t{2}));

    // A message where none passed before is checked.
    std::string more = good + oem4Binary(43, 8);
    more.back() ^= 1;
    EXPECT_EQ(scan(more, frames), std::pair(all, int64_t{1}));
}

TEST_F(Scanner, Oem4AsciiNames)
{
    auto got = frame(crcLine("RANGEA,COM1;1") + crcLine("FOOBARA,COM1;1") +
                     crcLine("LOGR,COM1;OK") + crcLine("LOGR,COM1;Invalid") +
                     crcLine("LOGR,COM1") + crcLine(",COM1;1"));
    std::vector<Framed> codes;
    for (auto& f : got)
        codes.push_back({f.code, f.cls, 0});
    std::vector<Framed> want = {{386, 3, 0}, {638, 3, 0}, {791, 11, 0},
                                {791, 12, 0}, {791, 12, 0}, {638, 3, 0}};
    EXPECT_EQ(codes, want);
}

TEST_F(Scanner, Oem3AsciiNames)
{
    auto got = frame(xorLine("COM1,1") + xorLine("COM1A,1") + xorLine("GLCA,1") +
                     xorLine("PASHR,POS,1") + xorLine("PASHR,SAT,1") + "$PASHR,POS,1\r\n" +
                     xorLine("TSTATTIME,1") + xorLine("PTNL,GGK,1"));
    std::vector<int> codes;
    for (auto& f : got)
        codes.push_back(f.code);
    EXPECT_EQ(codes, (std::vector<int>{13, 742, 28, 660, 742, 742, 261, 250}));
}

// A name (and an OEM3 log's second field) ends at the first field, checksum
// or line end, wherever that falls: names longer than eight bytes included.
TEST_F(Scanner, NamesEndAtTheFirstSeparator)
{
    struct Case {
        std::string line;
        int code;
    } cases[] = {
        {xorLine("TSTATTIME,1"), 261},
        {xorLine("TSTATTIME"), 261},
        {"$TSTATTIME\r\n", 261},
        {"$TSTATTIME\n", 261},
        {xorLine("PTNL,GGK,1"), 250},
        {xorLine("PTNL,GGK"), 250},
        {"$PTNL,GGK\r\n", 742},
        {xorLine("PTNL,GGKX,1"), 742},
        {crcLine("RANGEA,COM1;1"), 386},
        {crcLine("RANGEA;1"), 386},
        {crcLine("RANGEA"), 386},
        {crcLine("GPSEPHEMA,COM1;1"), 314},
        {crcLine("GPSEPHEMA;1"), 314},
        {crcLine("GPSEPHEMA"), 314},
        {crcLine("GPSEPHEMAB;1"), 638},
    };
    for (const Case& c : cases) {
        const auto got = frame(c.line);
        ASSERT_EQ(got.size(), 1u) << c.line;
        EXPECT_EQ(got[0].code, c.code) << c.line;
    }
}

TEST_F(Scanner, BinaryLengthLimits)
{
    std::string at12 = oem3Binary(14, 0);  // L = 12: not a message
    std::string max = oem3Binary(14, 8180);  // L = 8192: framed
    std::string badHeader = oem4Binary(43, 8);
    badHeader[3] = 27;
    auto got = frame(at12 + max + badHeader + oem4Binary(43, 8) + oem4Binary(43, 8, 0x80, 1) +
                     oem4Binary(43, 8, 0x80, 2) + oem3Binary(11, 4) + oem4Binary(999, 0));
    std::vector<Framed> want = {{157, 2, 8192},  {387, 4, 40}, {387, 11, 40},
                                {387, 12, 40},   {0, 2, 16},   {639, 4, 32}};
    EXPECT_EQ(got, want);
}

TEST_F(Scanner, MessageAcrossBlocks)
{
    std::string filler(8000, 'x');
    auto got = frame(filler + oem4Binary(43, 1000) + filler + oem3Binary(32, 3000));
    std::vector<Framed> want = {{387, 4, 1032}, {158, 2, 3012}};
    EXPECT_EQ(got, want);
}

TEST_F(Scanner, PromptsAndReplies)
{
    auto got = frame(std::string("Com1>\r\n") + "[COM2]" + "Console>\r\n" + "Com2>\n" +
                     "Com1>LOG\r\n" + "\r\n" + "Invalid Doppler Window\r\n" +
                     "Invalid Doppler 5\r\n" + "Invalid thing\r\n" + "<ERROR:x\r\n" + "<OK\r\n" +
                     "<what\r\n" + "FSU Tuned\r\n" + "NVM Error - Unable To Save\r\n" +
                     "$TRANSPARENTMODE ON\r\n" + "Com1>");
    std::vector<int> codes;
    for (auto& f : got)
        codes.push_back(f.code);
    EXPECT_EQ(codes, (std::vector<int>{729, 730, 741, 739, 738, 742, 742, 787, 786, 783, 783, 789,
                                       0, 725, 788, 727, 738}));
}

TEST_F(Scanner, LineLengthLimit)
{
    std::string longest = "$GPGGA," + std::string(8190 - 7, 'a') + "\n";  // 8191 with LF
    std::string tooLong = "$GPGGA," + std::string(8191 - 7, 'a') + "\n";
    auto got = frame(longest + tooLong + "$GPGGA,\x1F\n" + "$GPGGA,\t\n");
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].length, 8191);
    EXPECT_EQ(got[1].length, 9);
}

TEST_F(Scanner, ReadPreviousFromTheEnd)
{
    std::string content = xorLine("POSA,1") + oem3Binary(14, 96) + crcLine("RANGEA,X;1") +
                          oem4Binary(43, 8).substr(0, 20);  // truncated last message
    frame(content);
    std::vector<int> codes;
    while (scanner.ReadPrevious(*file) == 1)
        codes.push_back(scanner.GetLogCode());
    EXPECT_EQ(codes, (std::vector<int>{386, 157, 53}));
    EXPECT_EQ(scanner.ReadNext(*file), 1);  // starts again at the first message
    EXPECT_EQ(scanner.GetLogCode(), 53);

    scanner.Reset();
    file->clear();
    file->seekg(0, std::ios::end);
    ASSERT_EQ(scanner.ReadPrevious(*file), 1);
    EXPECT_EQ(scanner.GetLogCode(), 386);
}

// Bytes that may start a message inside a long text run are candidates whose
// line runs to the same end; whatever the run's length against the longest
// line, the messages behind and inside it are still framed.
TEST_F(Scanner, MessagesAfterLongRunsOfCandidateBytes)
{
    const std::string posa = xorLine("POSA,1");
    for (int run : {10, NOutUnknown::kMaxLine - 20, NOutUnknown::kMaxLine + 5, 3 * NOutUnknown::kMaxLine}) {
        const std::string text(static_cast<size_t>(run), 'N');
        auto got = frame(text + posa + "CFI[<" + text + "\n" + oem3Binary(14, 96) + text + posa);
        std::vector<int> codes;
        for (auto& f : got)
            if (f.code != N_LOG_UNKNOWN)
                codes.push_back(f.code);
        EXPECT_EQ(codes, (std::vector<int>{53, 157, 53})) << run;
        scanner.Reset();
    }
}

// The fuzz target and in-memory callers hand the scanner a string stream, a
// conversion the bytes it holds of its input (scanned where they lie): every
// message, its offset and its bytes, forward and backward and forward again
// from wherever a backward search stopped, must be the file's, also across
// the forward reads and backward blocks.
TEST_F(Scanner, BytesInMemoryScanAsTheFileBothWays)
{
    std::string content = "noise" + xorLine("POSA,1") + oem3Binary(14, 96) + crcLine("RANGEA,X;1");
    while (content.size() < 3 * NOutUnknown::kForwardRead)
        content += oem4Binary(43, 5000) + "\xAA\x44" + xorLine("GPGGA,2");
    content += oem4Binary(43, 8).substr(0, 20);
    frame(content);
    using Seen = std::tuple<int, int64_t, std::string>;
    const auto seen = [](const NOut& s) {
        return Seen{s.GetLogCode(), s.GetMessageOffset(),
                    std::string(reinterpret_cast<const char*>(s.GetMessage()), static_cast<size_t>(s.GetMessageLength()))};
    };
    std::istringstream text(content);
    NCFile held(NCFileSource(std::make_shared<const std::vector<unsigned char>>(content.begin(), content.end()),
                             NString("held.log")),
                NCFile::ModeOf(std::ios::in | std::ios::binary));
    ASSERT_TRUE(held.Memory());
    for (std::istream* memory : {static_cast<std::istream*>(&text), static_cast<std::istream*>(&held)}) {
        file->clear();
        file->seekg(0);
        scanner.Reset();
        NOut inMemory;
        // Steps: messages forward (0: to the end), then backward (0: to the start).
        size_t forward = 0, backward = 0;
        for (const auto& [ahead, back] : {std::pair{40, 7}, {0, 12}, {25, 0}, {0, 0}}) {
            for (int n = 0; ahead == 0 || n < ahead; ++n) {
                const int r = scanner.ReadNext(*file);
                ASSERT_EQ(inMemory.ReadNext(*memory), r) << forward;
                if (r != 1)
                    break;
                ASSERT_EQ(seen(inMemory), seen(scanner)) << forward;
                ++forward;
            }
            for (int n = 0; back == 0 || n < back; ++n) {
                const int r = scanner.ReadPrevious(*file);
                ASSERT_EQ(inMemory.ReadPrevious(*memory), r) << backward;
                if (r != 1)
                    break;
                ASSERT_EQ(seen(inMemory), seen(scanner)) << backward;
                ++backward;
            }
        }
        EXPECT_GT(forward, 200u);
        EXPECT_GT(backward, 100u);
    }
}

// The framing passes over runs several bytes at a time: wherever a byte
// falls against those steps, a line takes exactly the text bytes (0x1F to
// 0x7E and CR), and a message after bytes that start none is found at its
// first byte.
TEST(ScannerRuns, EveryByteIsJudgedWhereverItFalls)
{
    struct Case {
        unsigned char byte;
        bool text;
    } cases[] = {
        {0x1F, true},  {0x7E, true},  {0x0D, true},  {'a', true},   {0x1E, false}, {0x7F, false},
        {0x0C, false}, {0x0A, false}, {0x00, false}, {0x8D, false}, {0x9F, false}, {0xFF, false},
    };
    for (const Case& c : cases) {
        for (int at = 0; at < 20; ++at) {
            const std::string line = crcLine("RANGEA,COM1;" + std::string(static_cast<size_t>(at), 'a') +
                                             static_cast<char>(c.byte) + "1");
            std::istringstream in(line);
            NOut scanner;
            bool framed = false;
            while (scanner.ReadNext(in) == 1)
                framed = framed || scanner.GetLogCode() == 386;
            EXPECT_EQ(framed, c.text) << int(c.byte) << " at " << at;
        }
    }
    // Bytes one bit away from those that start messages.
    const unsigned char filler[] = {0x0B, 0x0C, 0x8A, 0x8D, '"', '%', 0xAB, 0x2A, 'D', 'O', 'Z', 0x09, 0xA3, 'B'};
    const std::string messages[] = {crcLine("RANGEA,X;1"), xorLine("POSA,1"), oem4Binary(43, 8), oem3Binary(14, 4),
                                    "[COM1]", "Com2>\r\n", "<OK\r\n", "\r\n"};
    for (const std::string& message : messages) {
        for (size_t at = 0; at < 18; ++at) {
            std::string noise;
            for (size_t i = 0; i < at; ++i)
                noise += static_cast<char>(filler[i % sizeof filler]);
            std::istringstream in(noise + message);
            NOut scanner;
            ASSERT_EQ(scanner.ReadNext(in), 1) << at;
            EXPECT_EQ(scanner.GetMessageOffset(), static_cast<int64_t>(at)) << message << " after " << at;
            EXPECT_EQ(scanner.GetMessageLength(), static_cast<int>(message.size())) << at;
        }
    }
}

TEST_F(Scanner, RandomBytesNeverEscape)
{
    std::string noise;
    uint32_t s = 12345;
    for (int i = 0; i < 200000; ++i) {
        s = s * 1103515245u + 12345u;
        noise.push_back(static_cast<char>(s >> 24));
        if (i % 997 == 0)
            noise += "\xAA\x44\x12\x1C";
        if (i % 1499 == 0)
            noise += "\xAA\x44\x11";
    }
    std::string content = noise + oem4Binary(43, 100) + xorLine("POSA,1") + noise;
    auto got = frame(content);
    int found = 0;
    for (auto& f : got)
        found += f.code == 387;
    EXPECT_GE(found, 1);

    // Backward through the same noise: offsets fall strictly to the start.
    int64_t last = static_cast<int64_t>(content.size()) + 1;
    int backward = 0;
    while (scanner.ReadPrevious(*file) == 1) {
        EXPECT_LT(scanner.GetMessageOffset(), last);
        last = scanner.GetMessageOffset();
        backward += scanner.GetLogCode() == 387 || scanner.GetLogCode() == 53;
    }
    EXPECT_GE(backward, 2);
}

}  // namespace

TEST(LogTable, RowsCanBeSetAndEveryScannerRestoresThem)
{
    const struct {
        int code;
        const char* name;
    } documented[] = {{0, "UNKNOWN"}, {386, "RANGEA"}, {791, "ASCII_RESPONSE"}, {1, "NOTSET"}, {793, "NOTSET"}};
    for (const auto& d : documented)
        EXPECT_STREQ(nGetLogTableEntry(d.code).name, d.name) << d.code;
    EXPECT_EQ(nGetLogTableEntry(1).code, 0);
    EXPECT_STREQ(nGetLogTableEntry(794).name, "NOTSET");

    nSetLogTableEntry(1, "MINE", "a log of our own");
    nSetLogTableEntry(794, "OUTSIDE", "ignored");
    nSetLogTableEntry(-1, "OUTSIDE", "ignored");
    EXPECT_EQ(nGetLogTableEntry(1).code, 1);
    EXPECT_STREQ(nGetLogTableEntry(1).description, "a log of our own");
    EXPECT_STREQ(nGetLogTableEntry(794).name, "NOTSET");

    // A set row changes no classifier: codes are compared as numbers.
    NOut scanner;
    EXPECT_STREQ(nGetLogTableEntry(1).name, "NOTSET");
    nSetLogTableEntry(386, "RENAMED", "x");
    int cls = 0;
    EXPECT_EQ(nOem3AsciiCode("RANGEA", "", cls), 0);
    EXPECT_EQ(nOem4AsciiCode("RANGEA"), 386);
    nFillLogTable();
    EXPECT_STREQ(nGetLogTableEntry(386).name, "RANGEA");
}
