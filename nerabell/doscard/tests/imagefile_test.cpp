// A card image file changes all at once: a program that dies in the middle
// of an operation leaves the image as it was.

#include "nerabell/doscard/imagefile.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <vector>

#include "nerabell/doscard/dosmanager.h"
#include "nerabell/doscard/testing/mtools.h"
#include "testsupport/realdata.h"

namespace {

// An image file whose program dies after `writes` block writes.
class DyingDevice final : public doscard::BlockDevice {
public:
    DyingDevice(std::unique_ptr<doscard::ImageFile> image, int writes) : image_(std::move(image)), left_(writes) {}
    int32_t Status(doscard::CardStatus* status) override { return image_->Status(status); }
    int32_t ReadBlock(uint32_t block, uint8_t* data) override { return image_->ReadBlock(block, data); }
    int32_t WriteBlock(uint32_t block, const uint8_t* data) override {
        if (left_-- == 0)
            ::_exit(3);
        return image_->WriteBlock(block, data);
    }
    int32_t Clear() override { return image_->Clear(); }
    int32_t SetWriteProtect(bool on) override { return image_->SetWriteProtect(on); }
    int32_t Commit() override { return image_->Commit(); }


private:
    std::unique_ptr<doscard::ImageFile> image_;
    int left_;
};

TEST(CardImageFile, AProgramThatDiesLeavesTheOldImage) {
    testsupport::TempDir dir;
    const std::string image = (dir / "card.img").string(), local = (dir / "BIG.CRD").string();
    {
        doscard::DOSCardManager manager(doscard::ImageFile::Create(image, 512), nullptr);
        ASSERT_TRUE(manager.Format());
        std::ofstream(local, std::ios::binary) << "first";
        ASSERT_EQ(manager.SendFile(local.c_str()), 1);
    }
    const std::string before = doscardtest::Slurp(image);
    // Larger than the cache, so blocks go to the device before the end.
    std::ofstream(local, std::ios::binary) << doscardtest::MtoolsPattern(300 * 1024, 1);
    for (int writes : {1, 600, 1100}) {
        SCOPED_TRACE(writes);
        EXPECT_EXIT(
            {
                doscard::DOSCardManager manager(
                    std::make_unique<DyingDevice>(doscard::ImageFile::Open(image), writes), nullptr);
                manager.SendFile(local.c_str());
                ::_exit(0);
            },
            ::testing::ExitedWithCode(3), "");
        EXPECT_TRUE(doscardtest::Slurp(image) == before);
    }
    // Left to finish, the operation lands whole.
    doscard::DOSCardManager manager(std::make_unique<DyingDevice>(doscard::ImageFile::Open(image), 1 << 20), nullptr);
    ASSERT_EQ(manager.SendFile(local.c_str()), 1);
    EXPECT_NE(doscardtest::Slurp(image), before);
}

TEST(CardImageFile, WrittenBackByteForByte) {
    // Zero pages are left out of the write: the bytes around them, a last
    // page shorter than the others and an image of zeros all come back.
    struct Case {
        const char* what;
        int32_t sizeK;
        std::vector<uint32_t> nonZero;  // byte offsets set to 0x5A
    };
    const Case cases[] = {
        {"all zeros", 9, {}},
        {"first byte", 9, {0}},
        {"last byte of a short last page", 9, {9 * 1024 - 1}},
        {"either side of a page edge", 12, {4095, 4096}},
        {"pages apart", 16, {100, 12 * 1024 + 7}},
    };
    testsupport::TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = (dir / "card.img").string();
        std::string expected(static_cast<size_t>(c.sizeK) * 1024, '\0');
        {
            auto image = doscard::ImageFile::Create(path, c.sizeK);
            ASSERT_TRUE(image);
            // Old bytes in the file must not survive where the image has zeros.
            std::ofstream(path, std::ios::binary) << std::string(expected.size(), '\x77');
            uint8_t block[doscard::kBlockSize] = {};
            ASSERT_EQ(image->WriteBlock(0, block), 0);
            for (uint32_t at : c.nonZero) {
                expected[at] = 0x5A;
                ASSERT_EQ(image->ReadBlock(at / doscard::kBlockSize, block), 0);
                block[at % doscard::kBlockSize] = 0x5A;
                ASSERT_EQ(image->WriteBlock(at / doscard::kBlockSize, block), 0);
            }
            ASSERT_EQ(image->Commit(), 0);
        }
        EXPECT_TRUE(doscardtest::Slurp(path) == expected);
    }
}

}  // namespace
