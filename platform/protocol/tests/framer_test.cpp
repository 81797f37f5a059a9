/*
 * Feeds byte streams to a Framer and checks which frames come out, how many candidates it rejects
 * and how many bytes it asks for next. Rules() and Frame() describe one format from the reading
 * and the writing side, so they must change together. Cut() drives the framer for the table tests:
 * feed a piece, then take frames until none is left.
 */
#include "platform/protocol/framer.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/protocol/checksum.h"

namespace {

using namespace std::string_literals;
using protocol::Framer;

// A small frame: AA 44, a payload length, the payload and the XOR of all
// bytes before it.
Framer::Rules Rules() {
    Framer::Rules r;
    r.sync = "\xAA\x44";
    r.headerLength = 3;
    r.frameLength = [](const uint8_t* h) -> std::optional<size_t> {
        // Refused from the header alone, before any payload arrives: a length byte of 0x7F (127)
        // counts as one rejection.
        if (h[2] > 32)
            return std::nullopt;
        // Three header bytes, the payload and one check byte, so "one" makes a frame of 7.
        return size_t{3} + h[2] + 1;
    };
    r.check = [](const uint8_t* f, size_t n) { return checksum::Xor8(f, n - 1) == f[n - 1]; };
    return r;
}

std::string Frame(const std::string& payload) {
    std::string f = "\xAA\x44"s + static_cast<char>(payload.size()) + payload;
    return f + static_cast<char>(checksum::Xor8(reinterpret_cast<const uint8_t*>(f.data()), f.size()));
}

// `piece` must not be 0, or the loop would never advance. The caller keeps the framer and can read
// its counts afterwards.
std::vector<std::string> Cut(const std::string& stream, size_t piece, Framer* framer) {
    std::vector<std::string> frames;
    for (size_t at = 0; at < stream.size(); at += piece) {
        std::string part = stream.substr(at, piece);
        framer->Feed(reinterpret_cast<const uint8_t*>(part.data()), part.size());
        // One piece can complete several frames, so the framer is drained before the next is fed.
        while (auto f = framer->Next())
            frames.emplace_back(f->begin(), f->end());
    }
    return frames;
}

TEST(Framer, FindsFramesAndResynchronisesAfterDamage) {
    std::string damaged = Frame("LOST");
    // Byte 4 is the second payload byte; the check byte still belongs to the old text, so the XOR
    // no longer matches.
    damaged[4] ^= 0x01;
    // A frame that begins inside the payload of one whose check fails.
    std::string hiding = "\xAA\x44\x08"s + Frame("in") + "xx";
    // The length 8 covers the inner frame's 6 bytes and "xx". Flipping one bit of the right check
    // makes the outer frame fail.
    hiding += static_cast<char>(checksum::Xor8(reinterpret_cast<const uint8_t*>(hiding.data()), hiding.size()) ^ 1);
    struct Case {
        const char* what;
        std::string stream;
        std::vector<std::string> frames;
        uint64_t rejected;
    } cases[] = {
        {"clean", Frame("one") + Frame("two"), {Frame("one"), Frame("two")}, 0},
        {"noise before and between", "\x01\xAA\x13"s + Frame("one") + "zz\xAA" + Frame("two"),
         {Frame("one"), Frame("two")}, 0},
        {"damaged check", damaged + Frame("next"), {Frame("next")}, 1},
        {"length out of range", "\xAA\x44\x7F"s + Frame("ok"), {Frame("ok")}, 1},
        {"frame inside a damaged one", hiding, {Frame("in")}, 1},
        {"empty payload", Frame(""), {Frame("")}, 0},
    };
    for (const Case& c : cases) {
        // The result must not depend on where the stream is split.
        for (size_t piece : {size_t{1}, size_t{3}, c.stream.size()}) {
            SCOPED_TRACE(std::string(c.what) + " in pieces of " + std::to_string(piece));
            Framer framer(Rules());
            EXPECT_EQ(Cut(c.stream, piece, &framer), c.frames);
            EXPECT_EQ(framer.Rejected(), c.rejected);
        }
    }
}

// Read as a link reader does, never more than Missing(): no frame is found
// later, and none is read past (nothing is held once a frame is out).
TEST(Framer, ReadingWhatIsMissingNeverTakesABytePastAFrame) {
    std::string damaged = Frame("LOST");
    damaged[4] ^= 0x01;
    for (const std::string& stream : {Frame("one") + Frame("two"), "\x01\xAA\x13"s + Frame("a") + "\xAA" + Frame(""),
                                      damaged + Frame("next"), "\xAA\x44\x7F"s + Frame("ok")}) {
        SCOPED_TRACE(stream);
        Framer whole(Rules()), reader(Rules());
        const std::vector<std::string> expected = Cut(stream, stream.size(), &whole);
        std::vector<std::string> frames;
        for (size_t at = 0; at < stream.size();) {
            const size_t n = std::min(reader.Missing(), stream.size() - at);
            // With nothing to feed, `at` would stand still and the loop would not end.
            ASSERT_GT(n, 0u);
            reader.Feed(reinterpret_cast<const uint8_t*>(stream.data() + at), n);
            at += n;
            while (auto f = reader.Next()) {
                frames.emplace_back(f->begin(), f->end());
                EXPECT_EQ(reader.Pending(), 0u);
            }
        }
        EXPECT_EQ(frames, expected);
    }
}

// Without a sync pattern frames follow one another; a damaged one is left a
// byte at a time.
TEST(Framer, FixedFramesWithoutSync) {
    Framer::Rules r;
    r.frameLength = [](const uint8_t*) { return size_t{4}; };
    r.check = [](const uint8_t* f, size_t n) { return checksum::Sum8(f, n - 1) == f[n - 1]; };
    Framer framer(r);
    EXPECT_EQ(framer.Missing(), 4u);
    // 0x61 + 0x62 + 0x01 = 0xC4, so the first block is sound. The pieces are separate literals
    // because "\x07cd" would read as one long hex escape.
    const std::string stream = "ab\x01\xC4"s + "ab\x01\x07" + "cd\x01\xC8";
    EXPECT_EQ(Cut(stream, 1, &framer), (std::vector<std::string>{"ab\x01\xC4"s, "cd\x01\xC8"s}));
    // The windows starting at each of the damaged block's four bytes fail before "cd" lines up.
    EXPECT_EQ(framer.Rejected(), 4u);
}

TEST(Framer, RulesWithoutALengthCoveringTheSyncAreRefused) {
    Framer::Rules r = Rules();
    r.frameLength = nullptr;
    EXPECT_THROW(Framer{r}, std::invalid_argument);
    // Starts again from valid rules, so only the header length, shorter than the two sync bytes,
    // can cause the refusal.
    r = Rules();
    r.headerLength = 1;
    EXPECT_THROW(Framer{r}, std::invalid_argument);
}

}  // namespace
