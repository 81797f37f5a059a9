#pragma once
// The Vexmor/31 collector's Z-Bin protocol object: a synchronisation
// exchange, a packet-size negotiation, acknowledged command blocks, the
// directory as acknowledged 41-byte entries, binary files moved by the
// library's ZModem class after an acknowledged file header, and VMX text
// files received as a VMX block.

#include <string>
#include <vector>

#include "nerabell/zbin/zbinblocks.h"
#include "nerabell/zbin/zbinlink.h"

namespace nerabell::zbin {

class BComms : public ZBinLink {
public:
    static constexpr uint16_t kPacketSize = 2199;

    explicit BComms(const SerialSettings* settings);
    ~BComms() override;

    // Connect: synchronisation and negotiation (1 at once when connected).
    int32_t PrepareLink() override;
    // Disconnect: the end command, not acknowledged.
    int32_t EndOperation() override;
    int32_t SendFiles(const LocalFileRecord* list) override;
    int32_t ReceiveFile(DeviceFileEntry* entry) override;
    int32_t ReceiveFile(DeviceFileEntry* entry, IProgress* progress) override;
    // Sends one .FCS or .XFM file (a header, then ZMODEM with the base name).
    int32_t SendFile(const char* path) override;
    // The listing; each entry keeps its 41-byte directory entry in the
    // listing's order (tag = index into Entries()).
    int32_t GetDirectory(DeviceFileEntry** list) override;

    const std::vector<DirectoryEntry>& Entries() const { return entries_; }
    uint16_t NegotiatedPacketSize() const { return packetSize_; }

    // Silent reads (of the read time-out each) the VMX receive waits for
    // the collector before it gives up.
    static constexpr int kVmxSilentReads = 15;

private:
    bool Negotiate();
    // A VMX text file into `path` (record count for the progress; the sink
    // is given the bytes so far); a wrong checksum fails with the warning
    // line as the file's last line.
    int32_t ReceiveVmxText(const std::string& path, uint32_t records, IProgress* progress);
    int32_t ReceiveByZModem(const std::string& destination, IProgress* progress);

    uint16_t packetSize_ = 0;
    std::vector<DirectoryEntry> entries_;
};

}  // namespace nerabell::zbin
