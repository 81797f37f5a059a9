#include "indep/ncmc/ncmc.h"

#include <deque>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/os/clock.h"

namespace {

using Bytes = std::vector<uint8_t>;
using ncmc::NcmcReader;

Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

// A link that hands out a fixed byte stream, then fails every read.
struct Stream {
    std::deque<uint8_t> bytes;
    bool cancel = false;
    NcmcReader Reader() {
        return NcmcReader({[this](uint8_t* b) {
                               if (bytes.empty())
                                   return false;
                               *b = bytes.front();
                               bytes.pop_front();
                               return true;
                           },
                           [this] { return cancel; }});
    }
};

TEST(Ncmc, EncodesTheRequestFrameOfTheReceiverInformation) {
    EXPECT_EQ(ncmc::Encode(45, {}), (Bytes{0x01, 0x2D, 0xD2, 0x00, 0x00, 0x01}));
    const Bytes payload = {0x07};
    const Bytes f = ncmc::Encode(70, payload);
    EXPECT_EQ(f, (Bytes{0x01, 0x46, 0xB9, 0x01, 0x07, 0x08, 0x01}));
    EXPECT_EQ(ncmc::FrameAt(f), 5u);
    EXPECT_TRUE(ncmc::Encode(1, Bytes(256, 0)).empty());
    EXPECT_EQ(ncmc::Encode(1, Bytes(255, 0)).size(), ncmc::kMaxFrame + 2);
}

TEST(Ncmc, FrameAtRefusesDamagedOrShortFrames) {
    const Bytes good = ncmc::Encode(63, Bytes{'A', 'B'});
    struct Case {
        const char* what;
        size_t at;
        uint8_t value;
    } cases[] = {{"start", 0, 0x02}, {"complement", 2, 0x00}, {"length", 3, 3}, {"payload", 4, 'X'}, {"sum", 6, 0}};
    for (const Case& c : cases) {
        Bytes bad = good;
        bad[c.at] = c.value;
        EXPECT_EQ(ncmc::FrameAt(bad), 0u) << c.what;
    }
    EXPECT_EQ(ncmc::FrameAt(Bytes(good.begin(), good.end() - 1)), 0u);
}

TEST(Ncmc, ReaderResynchronisesOnDamagedFrames) {
    const Bytes a = ncmc::Encode(10, Bytes{1, 2, 3});
    const Bytes b = ncmc::Encode(11, Bytes{4});
    Bytes badSum = ncmc::Encode(12, Bytes{9, 9});
    badSum.back() ^= 0xFF;
    // A frame with a wrong sum that holds another frame after its start
    // byte: reading restarts at that byte.
    Bytes hidden = {0x01, 0x20, 0xDF, static_cast<uint8_t>(b.size())};
    hidden.insert(hidden.end(), b.begin(), b.end());
    hidden.push_back(0);
    hidden.push_back(0);
    // A header whose length byte was hit: what it takes for its sum is the
    // start of the next frame.
    const Bytes shortened = {0x01, 0x20, 0xDF, 0x00, 0x77};
    struct Case {
        const char* what;
        Bytes stream;
        std::vector<uint8_t> ids;
    } cases[] = {
        {"noise before", Cat({Bytes{0x55, 0xAA, 0x01, 0x05, 0x00}, a}), {10}},
        {"wrong complement skipped", Cat({Bytes{0x01, 0x10, 0x10}, a, b}), {10, 11}},
        {"bad sum", Cat({badSum, a}), {10}},
        {"frame inside a damaged one", Cat({hidden, a}), {11, 10}},
        {"frame starting in a damaged one's sum", Cat({shortened, b, a}), {11, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Stream s{{c.stream.begin(), c.stream.end()}};
        NcmcReader reader = s.Reader();
        Bytes frame;
        for (uint8_t id : c.ids) {
            ASSERT_EQ(reader.ReadFrame(frame, 259), NcmcReader::Status::kOk);
            EXPECT_EQ(frame[1], id);
            EXPECT_EQ(frame.size(), ncmc::kHeaderSize + frame[3]);
        }
        EXPECT_EQ(reader.ReadFrame(frame, 259), NcmcReader::Status::kReadFailed);
    }
}

TEST(Ncmc, ReaderEndsOnLongFramesTimeoutAndCancel) {
    os::ManualClock clock;
    os::Clock* old = os::SetClock(&clock);
    Bytes frame;
    {
        // Frames longer than the caller takes are read again from their next
        // start byte, and never keep more than one frame's bytes.
        Bytes stream;
        for (int i = 0; i < 4; ++i) {
            Bytes f = ncmc::Encode(70, Bytes(100, 0x01));
            stream.insert(stream.end(), f.begin(), f.end());
        }
        Stream s{{stream.begin(), stream.end()}};
        NcmcReader reader = s.Reader();
        EXPECT_EQ(reader.ReadFrame(frame, 20), NcmcReader::Status::kReadFailed);
        EXPECT_LE(reader.Pending(), ncmc::kPushbackSize);
    }
    {
        // A stream without start bytes: the sync bound is the clock's.
        Stream s;
        for (int i = 0; i < 10; ++i)
            s.bytes.push_back(0x55);
        NcmcReader reader({[&](uint8_t* b) {
                               clock.Advance(std::chrono::milliseconds(300));
                               *b = s.bytes.empty() ? 0x55 : s.bytes.front();
                               return true;
                           },
                           {}});
        EXPECT_EQ(reader.ReadFrame(frame, 259), NcmcReader::Status::kSyncTimeout);
    }
    {
        const Bytes a = ncmc::Encode(10, {});
        Stream s{{a.begin(), a.end()}, true};
        NcmcReader reader = s.Reader();
        EXPECT_EQ(reader.ReadFrame(frame, 259), NcmcReader::Status::kCancelled);
    }
    {
        // Clear forgets what was kept to read again: a damaged frame that
        // holds a whole one and the start of another (its sum is kept too).
        const Bytes inner = ncmc::Encode(11, Bytes{4});
        Bytes payload = inner;
        payload.push_back(0x01);
        payload.push_back(0x02);
        Bytes damaged = ncmc::Encode(12, payload);
        damaged.back() ^= 1;
        Stream s{{damaged.begin(), damaged.end()}};
        NcmcReader reader = s.Reader();
        ASSERT_EQ(reader.ReadFrame(frame, 259), NcmcReader::Status::kOk);
        EXPECT_EQ(frame[1], 11);
        EXPECT_EQ(reader.Pending(), 4u);  // 0x01, 0x02 and the sum
        reader.Clear();
        EXPECT_EQ(reader.Pending(), 0u);
    }
    os::SetClock(old);
}

}  // namespace
