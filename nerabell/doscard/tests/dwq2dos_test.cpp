// The card image: geometry, the block cache and the allocation table.

#include "nerabell/doscard/dwq2dos.h"

#include <gtest/gtest.h>

#include <vector>

#include "nerabell/doscard/testing/memorydevice.h"

namespace {

using doscard::DWQ2DOS;
using doscardtest::MemoryDevice;

struct Reports {
    std::vector<int32_t> codes;
    DWQ2DOS::ReportFn Fn() {
        return [this](const char*, int32_t code) { codes.push_back(code); };
    }
};

TEST(CardGeometry, RowsBySize) {
    struct Case {
        int32_t sizeK;
        int descriptor;
        int fatBits, fatBlocks, rootBlocks, clusters;
    };
    const Case cases[] = {{8, 0xC0, 12, 1, 4, 24},     {15, 0xC0, 12, 1, 4, 24},      {16, 0xC1, 12, 1, 4, 56},
                          {64, 0xC3, 12, 2, 4, 247},    {1024, 0xC7, 12, 24, 32, 4037}, {2048, 0xC8, 16, 64, 32, 8093},
                          {4096, 0xC9, 16, 128, 32, 16221}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sizeK);
        const auto g = doscard::GeometryForSize(c.sizeK);
        ASSERT_TRUE(g);
        EXPECT_EQ(g->descriptor, c.descriptor);
        EXPECT_EQ(g->fatBits, c.fatBits);
        EXPECT_EQ(g->fatBlocks, c.fatBlocks);
        EXPECT_EQ(g->rootBlocks, c.rootBlocks);
        EXPECT_EQ(g->clusters, c.clusters);
        // The data clusters are the blocks less boot, FAT, root and 2.
        EXPECT_EQ(g->clusters, g->sizeK * 4 - 1 - c.fatBlocks - c.rootBlocks - 2);
    }
    EXPECT_FALSE(doscard::GeometryForSize(7));
    EXPECT_FALSE(doscard::GeometryForSize(8192));
}

TEST(CardImage, TellsACardWithTheFileSystem) {
    struct Case {
        const char* what;
        int32_t sizeK;
        bool fileFormat;
        uint8_t fatByte;
        bool dos;
    };
    const Case cases[] = {
        {"formatted 64 K", 64, true, 0xC3, true},
        {"descriptor of another size", 64, true, 0xC2, false},
        {"blank", 64, true, 0x00, false},
        {"sequential card", 64, false, 0xC3, false},
        {"too small", 4, true, 0xC0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MemoryDevice device(c.sizeK, c.fileFormat);
        if (device.bytes.size() > 256)
            device.bytes[256] = c.fatByte;
        Reports reports;
        DWQ2DOS image(device, reports.Fn());
        EXPECT_EQ(image.Init(), c.dos);
        EXPECT_EQ(image.IsDos(), c.dos);
        EXPECT_EQ(reports.codes, c.dos ? std::vector<int32_t>{} : std::vector<int32_t>{doscard::kNotFormatted});
    }
}

TEST(CardImage, CachePlacesPinsAndEvicts) {
    MemoryDevice device(4096);
    Reports reports;
    DWQ2DOS image(device, reports.Fn());
    // A block is read from the card once.
    ASSERT_TRUE(image.GetBlock(1, false, 0));
    ASSERT_TRUE(image.GetBlock(1, false, 2));
    EXPECT_EQ(device.reads, 1);
    EXPECT_EQ(image.PinnedCount(), 1u);
    // Directory blocks go to the front of the unpinned slots.
    ASSERT_TRUE(image.GetBlock(300, false, 2));
    ASSERT_TRUE(image.GetBlock(301, false, 1));
    EXPECT_EQ(image.SlotOf(301), 1);
    EXPECT_EQ(image.SlotOf(300), 2);
    // A whole-block write does not read the block first.
    const std::vector<uint8_t> data(256, 0xAB);
    ASSERT_TRUE(image.Write(302 * 256, data.data(), 256, 2));
    EXPECT_EQ(device.reads, 3);
    // Fill all 500 slots; the next new block takes the last slot, whose
    // dirty block is written back first.
    for (uint32_t b = 1000; image.CachedBlocks() < doscard::kCacheSlots; ++b)
        ASSERT_TRUE(image.GetBlock(b, true, 2));
    const int lastSlotBlock = 1000 + static_cast<int>(doscard::kCacheSlots) - 5;
    ASSERT_EQ(image.SlotOf(static_cast<uint32_t>(lastSlotBlock)), 499);
    image.GetBlock(static_cast<uint32_t>(lastSlotBlock), true, 2)->dirty = true;
    const int writes = device.writes;
    ASSERT_TRUE(image.GetBlock(4000, false, 2));
    EXPECT_EQ(device.writes, writes + 1);
    EXPECT_EQ(image.SlotOf(4000), 499);
    EXPECT_EQ(image.SlotOf(static_cast<uint32_t>(lastSlotBlock)), -1);
    EXPECT_EQ(image.SlotOf(1), 0);  // the pinned block stays
    // A block the card refuses evicts nothing; one past any card is refused
    // before the card is asked.
    const int reads = device.reads;
    for (uint32_t refused : {20000u, doscard::kMaxBlocks}) {
        SCOPED_TRACE(refused);
        EXPECT_EQ(image.GetBlock(refused, false, 2), nullptr);
        EXPECT_EQ(image.CachedBlocks(), doscard::kCacheSlots);
        EXPECT_EQ(image.SlotOf(4000), 499);
    }
    EXPECT_EQ(device.reads, reads + 1);
}

TEST(CardImage, AFailedWriteBackIsReportedAndKept) {
    MemoryDevice device(64);
    Reports reports;
    DWQ2DOS image(device, reports.Fn());
    const std::vector<uint8_t> data(10, 0x5A);
    ASSERT_TRUE(image.Write(20 * 256 + 100, data.data(), data.size(), 2));
    device.failWrites = true;
    EXPECT_FALSE(image.FlushAll());
    EXPECT_EQ(reports.codes, std::vector<int32_t>{2005});
    EXPECT_TRUE(image.ErrorState());
    // Still dirty: written once the card takes writes again.
    device.failWrites = false;
    EXPECT_TRUE(image.FlushAll());
    EXPECT_EQ(device.bytes[20 * 256 + 100], 0x5A);
    EXPECT_FALSE(image.FlushOne());  // nothing dirty is left
}

TEST(CardImage, ReadsAndWritesCrossBlocks) {
    MemoryDevice device(64);
    for (size_t i = 0; i < device.bytes.size(); ++i)
        device.bytes[i] = static_cast<uint8_t>(i * 13);
    DWQ2DOS image(device, nullptr);
    std::vector<uint8_t> got(600);
    ASSERT_TRUE(image.Read(250, got.data(), 600, 2));
    for (size_t i = 0; i < 600; ++i)
        ASSERT_EQ(got[i], static_cast<uint8_t>((250 + i) * 13));
    std::vector<uint8_t> put(300, 0xEE);
    ASSERT_TRUE(image.Write(1000, put.data(), 300, 2));
    ASSERT_TRUE(image.FlushAll());
    EXPECT_EQ(device.bytes[999], static_cast<uint8_t>(999 * 13));
    EXPECT_EQ(device.bytes[1000], 0xEE);
    EXPECT_EQ(device.bytes[1299], 0xEE);
    EXPECT_EQ(device.bytes[1300], static_cast<uint8_t>(1300 * 13));
}

TEST(CardFat, TwelveAndSixteenBitEntries) {
    MemoryDevice small(64);
    small.bytes[256] = 0xC3;
    DWQ2DOS image(small, nullptr);
    ASSERT_TRUE(image.Init());
    doscard::FAT fat(image);
    fat.Set(2, 0x123);
    fat.Set(3, 0xABC);
    ASSERT_TRUE(image.FlushAll());
    // Cluster 3: the high nibble of byte 4 and byte 5 of the FAT (card bytes 260, 261).
    EXPECT_EQ(small.bytes[259], 0x23);
    EXPECT_EQ(small.bytes[260], 0xC1);
    EXPECT_EQ(small.bytes[261], 0xAB);
    EXPECT_EQ(fat.Get(2), 0x123);
    EXPECT_EQ(fat.Get(3), 0xABC);
    EXPECT_TRUE(fat.EndOfChain(0xFF8));
    EXPECT_FALSE(fat.EndOfChain(0xFEF));

    MemoryDevice big(2048);
    big.bytes[256] = 0xC8;
    DWQ2DOS image16(big, nullptr);
    ASSERT_TRUE(image16.Init());
    doscard::FAT fat16(image16);
    fat16.Set(300, 0xBEEF);
    ASSERT_TRUE(image16.FlushAll());
    EXPECT_EQ(big.bytes[256 + 600], 0xEF);
    EXPECT_EQ(big.bytes[256 + 601], 0xBE);
    EXPECT_EQ(fat16.Get(300), 0xBEEF);
    // Entries past the table read as 0 and are never written.
    fat16.Set(64 * 128, 1);
    EXPECT_EQ(fat16.Get(64 * 128), 0);
}

}  // namespace
