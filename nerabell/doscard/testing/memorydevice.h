/*
 * Backs a block device with one byte vector that tests can also inspect and alter directly. Block
 * writes land in it at once, so Commit has nothing to store and only counts.
 */
#pragma once
// A card in memory for the file-system tests: counts block reads, writes
// and commits, and can be told to refuse writes.

#include <cstring>
#include <vector>

#include "nerabell/doscard/blockdevice.h"

namespace doscardtest {

class MemoryDevice final : public doscard::BlockDevice {
public:
    explicit MemoryDevice(int32_t sizeK, bool fileFormat = true)
        : bytes(static_cast<size_t>(sizeK) * 1024, 0), sizeK_(sizeK), fileFormat_(fileFormat) {}

    // Sets three fields only; the others keep what the caller put there.
    int32_t Status(doscard::CardStatus* status) override {
        status->reader = "memory";
        status->sizeK = sizeK_;
        status->fileFormat = fileFormat_;
        return 0;
    }
    int32_t ReadBlock(uint32_t block, uint8_t* data) override {
        // Counted before the range test, so refused reads count too; WriteBlock does the same.
        ++reads;
        // An 8 K card has 32 blocks: block 31 ends exactly at 8192 and passes, block 32 is
        // refused.
        if ((block + 1) * doscard::kBlockSize > bytes.size())
            return 2000;
        std::memcpy(data, bytes.data() + block * doscard::kBlockSize, doscard::kBlockSize);
        return 0;
    }
    int32_t WriteBlock(uint32_t block, const uint8_t* data) override {
        ++writes;
        if (failWrites || (block + 1) * doscard::kBlockSize > bytes.size())
            return 2005;
        std::memcpy(bytes.data() + block * doscard::kBlockSize, data, doscard::kBlockSize);
        return 0;
    }
    int32_t Clear() override {
        if (failWrites)
            return 2005;
        std::fill(bytes.begin(), bytes.end(), 0);
        return 0;
    }
    int32_t SetWriteProtect(bool) override { return 0; }
    int32_t Commit() override {
        ++commits;
        return 0;
    }

    // Goes past the counters and failWrites, without a range check; the pointer holds until
    // `bytes` is resized.
    uint8_t* Block(uint32_t block) { return bytes.data() + block * doscard::kBlockSize; }

    std::vector<uint8_t> bytes;
    int reads = 0, writes = 0, commits = 0;
    bool failWrites = false;

private:
    int32_t sizeK_;
    bool fileFormat_;
};

}  // namespace doscardtest
