/*
 * Checks VByteSource against plain models of the same data: the string itself, a list of offsets
 * worked out beforehand, and a reader that takes one byte at a time. Inputs place line feeds,
 * start bytes and seeks around offsets such as 4096 and 65536, so a byte lost, doubled or
 * misplaced at a refill shows up as a wrong value or offset.
 */
#include "indep/parser/parlogab/bytesrc.h"

#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Makes bytes that tell offsets apart. k * 7 alone would repeat every 256 bytes; the k / 251 term
// shifts each repeat, so offsets 0, 65536 and 131072 hold 0, 5 and 10, and a refill from the wrong
// block is noticed.
std::string Pattern(size_t size) {
    std::string s(size, '\0');
    for (size_t k = 0; k < size; ++k)
        s[k] = static_cast<char>((k * 7 + k / 251) & 0xFF);
    return s;
}

TEST(ByteSource, KeepsItsOffsetAcrossBufferRefillsAndSeeks) {
    const std::string data = Pattern(200000);  // several buffer fills
    std::istringstream stream(data, std::ios::binary);
    VByteSource in;
    in.Attach(&stream);
    EXPECT_EQ(in.Size(), 200000);
    for (size_t k = 0; k < data.size(); ++k) {
        ASSERT_EQ(in.Get(), static_cast<unsigned char>(data[k])) << k;
        ASSERT_EQ(in.Position(), static_cast<int64_t>(k + 1));
    }
    // Reading at the end again must give kEnd again, and the seeks below must still work from
    // there.
    EXPECT_EQ(in.Get(), VByteSource::kEnd);
    EXPECT_EQ(in.Get(), VByteSource::kEnd);

    // The order mixes steps back and forth, with offsets just before and on multiples of 65536,
    // and the last byte.
    for (int64_t at : {int64_t{65535}, int64_t{5}, int64_t{131072}, int64_t{199999}, int64_t{65536}}) {
        ASSERT_TRUE(in.Seek(at));
        EXPECT_EQ(in.Position(), at);
        EXPECT_EQ(in.Get(), static_cast<unsigned char>(data[static_cast<size_t>(at)])) << at;
    }
    ASSERT_TRUE(in.Seek(65530));
    char block[20];
    // Bytes 65530 to 65549, so the block runs across offset 65536.
    EXPECT_EQ(in.Read(block, 20), 20);
    EXPECT_EQ(std::string(block, 20), data.substr(65530, 20));
    ASSERT_TRUE(in.Seek(199990));
    EXPECT_EQ(in.Read(block, 20), 10);  // only what is there
    EXPECT_EQ(in.Remaining(), 0);
    EXPECT_FALSE(in.Seek(-1));
}

// Skipping passes over no byte of the set and none at or behind the given
// offset: a scan that skips and then takes a byte sees all of those.
TEST(ByteSource, SkipsNoStartAndNothingFromTheOffsetOn) {
    std::string large(70000, 'x');  // starts behind several buffer fills
    large[4095] = '$';
    large[4096] = '\xAA';
    large[69000] = '\xAA';
    const struct {
        std::string data;
        std::string_view starts;
        int64_t before;
    } cases[] = {
        {"", "$", 100},
        {"abc$def$$", "$", 100},
        {"abc$def", "$#", 2},
        {"abc$def", "$", -5},
        {"ab#c$d", "$#", 100},
        {"ab\xAA$d", "\xAA$", 100},
        {std::string("a\0b$\0", 5), std::string_view("\0$", 2), 100},
        {"nothing here", "$#", 100},
        {large, "$\xAA", 100000},
        {large, "$\xAA", 5000},
        {large, "#", 68000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.data.size() << " bytes before " << c.before);
        std::vector<int64_t> want;  // offsets the scan must look at
        // With before 2, "abc$def" gives offsets 2 to 6: bytes from there on count whether or not
        // they are starts. With before -5 every offset counts.
        for (size_t k = 0; k < c.data.size(); ++k)
            if (c.starts.find(c.data[k]) != std::string_view::npos || static_cast<int64_t>(k) >= c.before)
                want.push_back(static_cast<int64_t>(k));
        std::istringstream stream(c.data, std::ios::binary);
        VByteSource in;
        in.Attach(&stream);
        std::vector<int64_t> seen;
        for (;;) {
            in.SkipToAny(c.starts, c.before);
            const int64_t at = in.Position();
            const int byte = in.Get();
            if (byte == VByteSource::kEnd)
                break;
            ASSERT_EQ(byte, static_cast<unsigned char>(c.data[static_cast<size_t>(at)]));
            // SkipToAny may stop early on a byte that is not wanted, so such bytes are left out;
            // passing over a wanted one leaves a gap in seen.
            if (c.starts.find(static_cast<char>(byte)) != std::string_view::npos || at >= c.before)
                seen.push_back(at);
        }
        EXPECT_EQ(seen, want);
        EXPECT_EQ(in.Position(), static_cast<int64_t>(c.data.size()));
    }
}

// Lines read as Get reads them byte by byte: up to the line feed (taken, not
// kept) or `most` bytes (the byte behind left), across buffer refills.
TEST(ByteSource, LinesReadAsTheBytesOneByOne) {
    // The model the other two readers are held to. It breaks before taking another byte once the
    // line is full, so 23 digits and a line feed with most 10 give lines of 10, 10 and 3 bytes.
    auto byBytes = [](VByteSource& in, std::string& line, size_t most) {
        line.clear();
        int c = in.Get();
        if (c == VByteSource::kEnd)
            return false;
        for (; c != VByteSource::kEnd && c != '\n'; c = in.Get()) {
            line.push_back(static_cast<char>(c));
            if (line.size() == most)
                break;
        }
        return true;
    };
    std::string longLines;  // lines of 1 to 1100 bytes over several refills
    for (size_t n = 0; longLines.size() < 150000; n = (n * 37 + 11) % 1100)
        longLines += std::string(n, 'x') + (n % 3 == 0 ? "\r\n" : "\n");
    const struct {
        std::string data;
        size_t most;
    } cases[] = {
        {"", 10},
        {"\n", 10},
        {"\n\n\nab", 10},
        {"abc", 10},
        {"0123456789\nx", 10},  // the line feed behind a full line is a line of its own
        {"01234567890123456789012\n", 10},
        {std::string(4095, 'a') + "\n" + std::string(3, 'b'), 1023},
        {std::string(4096, 'a') + "\nb", 5000},  // a line feed just behind the first fill
        {std::string(4094, 'a') + "\n\n", 1023},
        {std::string("\0a\0\n\0", 5), 10},
        {longLines, 1023},
    };
    for (const auto& c : cases) {
        std::istringstream a(c.data, std::ios::binary), b(c.data, std::ios::binary);
        std::istringstream t(c.data, std::ios::binary);
        VByteSource lines, bytes, taker;
        lines.Attach(&a);
        bytes.Attach(&b);
        taker.Attach(&t);
        std::string x, y;
        std::vector<char> z(c.most);
        for (int n = 0;; ++n) {
            const int64_t before = taker.Position();
            const bool more = lines.GetLine(x, c.most);
            ASSERT_EQ(more, byBytes(bytes, y, c.most)) << c.data.size() << " bytes, line " << n;
            ASSERT_EQ(x, y) << c.data.size() << " bytes, line " << n;
            ASSERT_EQ(lines.Position(), bytes.Position()) << c.data.size() << " bytes, line " << n;
            // Starts at -1 so that a call that leaves it unset cannot pass for an empty line.
            int copied = -1;
            const int taken = taker.TakeLine(z.data(), static_cast<int>(c.most), &copied);
            ASSERT_EQ(std::string(z.data(), static_cast<size_t>(copied)), y) << c.data.size() << " bytes, line " << n;
            ASSERT_EQ(taker.Position(), bytes.Position()) << c.data.size() << " bytes, line " << n;
            // taken counts the line feed and copied does not: for "\n" they are 1 and 0.
            ASSERT_EQ(taken, bytes.Position() - before) << c.data.size() << " bytes, line " << n;
            // Tested after the comparisons, so the call that meets the end is compared too: an
            // empty line and nothing taken.
            if (!more)
                break;
        }
    }
}

TEST(ByteSource, StartsAtTheStreamsPosition) {
    const std::string data = Pattern(300);
    std::istringstream stream(data, std::ios::binary);
    stream.seekg(130);
    VByteSource in;
    in.Attach(&stream);
    // Offsets count from the beginning of the stream, not from where Attach found it; the 169
    // below is 300 less the 131 bytes up to there.
    EXPECT_EQ(in.Position(), 130);
    EXPECT_EQ(in.Get(), static_cast<unsigned char>(data[130]));
    EXPECT_EQ(in.Remaining(), 169);
}

}  // namespace
