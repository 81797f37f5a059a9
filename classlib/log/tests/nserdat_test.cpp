/*
 * Exercises the byte window nSerDat and the checksum tests of nTestXor. Bytes enter the window by
 * copy through Append, in place through Tail followed by Grow, or as a borrowed View. Read
 * advances through them and Commit marks what was read as consumed; the next Append or Tail drops
 * those bytes and raises the base offset, so stream positions don't shift. Each test builds its
 * own window, so the order of the tests doesn't matter.
 */
#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include "classlib/base/ncexception.h"
#include "classlib/log/nserdat.h"

namespace {

// Bytes 0, 1, ... n - 1.
std::vector<unsigned char> Counting(int n)
{
    std::vector<unsigned char> data(static_cast<size_t>(n));
    // Values wrap at 256, so index 1000 holds 232.
    for (int i = 0; i < n; ++i)
        data[static_cast<size_t>(i)] = static_cast<unsigned char>(i);
    return data;
}

TEST(nSerDat, CapacityIsExact)
{
    nSerDat b;
    std::vector<unsigned char> full(nSerDat::kSize, 7);
    EXPECT_EQ(b.Append(full.data(), nSerDat::kSize), 0);
    unsigned char one = 1;
    // Nothing has been consumed, so no room can be made: the byte is refused and the length stays
    // put.
    EXPECT_EQ(b.Append(&one, 1), 1);
    EXPECT_EQ(b.Length(), nSerDat::kSize);
}

TEST(nSerDat, AppendDropsConsumedBytesKeepingPositions)
{
    nSerDat b;
    const std::vector<unsigned char> data = Counting(20);
    b.Append(data.data(), 20);
    unsigned char out[10];
    EXPECT_EQ(b.Read(out, 10), 0);
    b.Commit();
    int64_t pos = b.GetStreamPos();
    b.Append(data.data(), 5);
    EXPECT_EQ(b.ReadIndex(), 0);
    EXPECT_EQ(b.BaseOffset(), 10);
    EXPECT_EQ(b.GetStreamPos(), pos);
    EXPECT_EQ(*b.At(0), 10);
}

TEST(nSerDat, ReadShortageChangesNothing)
{
    nSerDat b;
    unsigned char d[4] = {1, 2, 3, 4};
    b.Append(d, 4);
    EXPECT_EQ(b.Read(nullptr, 3), 0);  // skipped
    // One byte is left and two are asked for: the read index stays at 3 instead of moving to the
    // end.
    EXPECT_EQ(b.Read(nullptr, 2), 1);
    EXPECT_EQ(b.ReadIndex(), 3);
}

TEST(nSerDat, IndexChecks)
{
    nSerDat b;
    unsigned char d[4] = {1, 2, 3, 4};
    b.Append(d, 4);
    try {
        // Index 4 is one past the last of four bytes. The exception's line number tells which
        // check threw, so these numbers must match those the window reports.
        b.SetMark(4);
        FAIL();
    } catch (const NCException& e) {
        EXPECT_EQ(e.Code(), -1);
        EXPECT_EQ(e.Line(), 426);
    }
    try {
        b.At(-1);
        FAIL();
    } catch (const NCException& e) {
        EXPECT_EQ(e.Line(), 405);
    }
}

TEST(nTestXor, AsciiAndBinary)
{
    struct Case {
        const char* line;
        int want;
    } cases[] = {
        {"$X*58", 0}, {"$X*59", 1}, {"X*58", 3}, {"$X", 2}, {"$Z*5a", 0},
        // A checksum must be two hexadecimal digits.
        {"$X*5", 1}, {"$X*G8", 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(nTestXor::TestAscii(c.line), c.want) << c.line;
    // AA ^ 44 = EE, EE ^ 11 = FF and FF ^ FF = 0, so the whole frame cancels out.
    const unsigned char good[] = {0xAA, 0x44, 0x11, 0xFF};
    const unsigned char other[] = {0xAB, 0x44, 0x11, 0xFF};
    EXPECT_EQ(nTestXor::TestBinary(good, 4), 0);
    EXPECT_EQ(nTestXor::TestBinary(other, 4), 4);
}

// Bytes held elsewhere become the window's where they lie, after the
// consumed ones: stream positions run on, and bytes of the view not yet
// consumed move into the window's own memory when more are appended.
TEST(nSerDat, ViewTakesHeldBytesInPlaceAndAppendCopiesWhatIsLeft)
{
    nSerDat b;
    const std::vector<unsigned char> data = Counting(40);
    b.Append(data.data(), 12);
    EXPECT_THROW(b.View(data.data() + 12, 28), NCException);  // bytes of its own not consumed
    EXPECT_EQ(b.Read(nullptr, 12), 0);
    b.Commit();
    b.View(data.data() + 12, 28);
    EXPECT_TRUE(b.IsView());
    // The same pointer means nothing was copied, so the vector must outlive the view.
    EXPECT_EQ(b.Data(), data.data() + 12);
    EXPECT_EQ(b.Length(), 28);
    EXPECT_EQ(b.GetStreamPos(), 12);
    EXPECT_EQ(*b.At(0), 12);

    unsigned char out[8];
    EXPECT_EQ(b.Read(out, 8), 0);
    EXPECT_EQ(out[7], 19);
    b.Commit();
    EXPECT_EQ(b.GetStreamPos(), 20);
    // The 20 unread bytes are copied first and the two new ones follow, giving 22: index 19 is the
    // view's last byte, 21 the second new one.
    b.Append(data.data(), 2);
    EXPECT_FALSE(b.IsView());
    EXPECT_EQ(b.Length(), 22);
    EXPECT_EQ(b.GetStreamPos(), 20);
    EXPECT_EQ(*b.At(0), 20);
    EXPECT_EQ(*b.At(19), 39);
    EXPECT_EQ(*b.At(21), 1);
    b.Clear();
    EXPECT_FALSE(b.IsView());
    EXPECT_EQ(b.Length(), 0);
}

TEST(nSerDat, TailTakesBytesInPlace)
{
    nSerDat b;
    const std::vector<unsigned char> data = Counting(20);
    b.Append(data.data(), 20);
    b.Read(nullptr, 10);
    b.Commit();
    // The consumed bytes go first, as with Append.
    int room = 0;
    unsigned char* tail = b.Tail(1, room);
    EXPECT_EQ(room, 1);
    EXPECT_EQ(b.BaseOffset(), 10);
    EXPECT_EQ(b.Room(), nSerDat::kSize - 10);
    tail[0] = 99;
    // Bytes written at the tail count only after Grow: 10 kept plus 1 makes 11.
    b.Grow(1);
    EXPECT_EQ(b.Length(), 11);
    EXPECT_EQ(*b.At(0), 10);
    EXPECT_EQ(*b.At(10), 99);
    EXPECT_THROW(b.Grow(b.Room() + 1), NCException);
    EXPECT_THROW(b.Grow(-1), NCException);
    EXPECT_EQ(b.Length(), 11);
}

// The memory grows as bytes come, never beyond the window's size, and keeps
// what it holds through each growth and through Clear.
TEST(nSerDat, TailGrowsInStepsUpToTheWindowKeepingItsBytes)
{
    nSerDat b;
    const std::vector<unsigned char> data = Counting(nSerDat::kSize);
    int steps = 0;
    // Tail may grant less than was asked, so each pass fills only the granted room. The check for
    // at least one byte keeps the loop from running forever.
    for (int filled = 0; b.Room() > 0; ++steps) {
        int room = 0;
        unsigned char* tail = b.Tail(b.Room(), room);
        ASSERT_GE(room, 1);
        ASSERT_LE(room, b.Room());
        std::copy_n(data.begin() + filled, room, tail);
        b.Grow(room);
        filled += room;
        EXPECT_THROW(b.Grow(b.Room() + 1), NCException);
    }
    EXPECT_GT(steps, 2);
    EXPECT_EQ(b.Length(), nSerDat::kSize);
    for (int i : {0, nSerDat::kFirstSize - 1, nSerDat::kFirstSize, nSerDat::kSize - 1})
        EXPECT_EQ(*b.At(i), static_cast<unsigned char>(i)) << i;
    // Starting at -1 shows that Tail itself reports the zero.
    int room = -1;
    b.Tail(100, room);
    EXPECT_EQ(room, 0);

    // Consumed bytes make room again; after Clear the memory is reused.
    b.Read(nullptr, 1000);
    b.Commit();
    b.Tail(5000, room);
    EXPECT_EQ(room, 1000);
    EXPECT_EQ(*b.At(0), static_cast<unsigned char>(1000));
    b.Clear();
    // One call now grants the full size, which took several steps before Clear.
    b.Tail(nSerDat::kSize, room);
    EXPECT_EQ(room, nSerDat::kSize);
}

}  // namespace
