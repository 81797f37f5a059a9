#pragma once
// The Vexmor/31 collector's feature-code transfer: the Z-Bin mode's
// synchronisation, negotiation (block size and model text), commands and
// headers, with files carried in acknowledged data blocks that hold their
// own CRC-16 instead of ZMODEM. Only data whose CRC matches is written.

#include <cstdio>
#include <vector>

#include "nerabell/zbin/zbinblocks.h"
#include "nerabell/zbin/zbinlink.h"

namespace nerabell::zbin {

class FComms : public ZBinLink {
public:
    // Headers sent after a complete file before the collector must have
    // stopped acknowledging them.
    static constexpr int kMaxTrailingHeaders = 3;

    explicit FComms(const SerialSettings* settings);
    ~FComms() override;

    int32_t PrepareLink() override;
    int32_t EndOperation() override;
    int32_t SendFiles(const LocalFileRecord* list) override;
    int32_t ReceiveFile(DeviceFileEntry* entry) override;
    int32_t ReceiveFile(DeviceFileEntry* entry, IProgress* progress) override;
    int32_t SendFile(const char* path) override;
    // Entries keep their 37-byte directory entry (tag = index into Entries()).
    int32_t GetDirectory(DeviceFileEntry** list) override;

    const std::vector<DirectoryEntry>& Entries() const { return entries_; }
    uint16_t BlockSize() const { return blockSize_; }

private:
    bool Negotiate();
    // One file of a receive, appended to `out`; false when it did not
    // arrive whole (the error text says why).
    bool ReceiveOne(std::FILE* out, IProgress* progress, uint32_t* received);

    uint16_t blockSize_ = 0;
    std::vector<DirectoryEntry> entries_;
};

}  // namespace nerabell::zbin
