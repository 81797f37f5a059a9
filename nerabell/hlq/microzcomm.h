#pragma once
// The HLQ model's second protocol object, for receivers with a file system:
// files are found with $PASHQ,FIL FIRST/NEXT and fetched by XMODEM. A "UF"
// receiver (variant 1) holds plain files, copied one to one; a "UE" receiver
// (variant 2) records each series as several files in a DAY directory,
// joined on the PC into one .hlq file:
//   0, 2300 (4 bytes each, least significant first), the Y file, the
//   ionosphere block, the day's almanac (2240 bytes, zeros when missing),
//   the E file's size and bytes (only a 0 when there is none), the V file.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "nerabell/hlq/z12comm.h"

namespace nerabell::hlq {

// Where a variant-2 entry's receiver name and DAY directory are kept in a
// listing entry (the model data bytes: 13 each, zero-terminated).
std::string EntryReceiverName(const DeviceFileEntry& entry);
std::string EntryDirectory(const DeviceFileEntry& entry);
bool SetEntryReceiverName(DeviceFileEntry* entry, const std::string& name);
bool SetEntryDirectory(DeviceFileEntry* entry, const std::string& directory);

class MicroZComm : public Z12Comm {
public:
    enum Variant : int32_t { kUnknown = 0, kPlainFiles = 1, kSeries = 2 };

    explicit MicroZComm(const SerialSettings* settings, int32_t replyTimeoutMs = kReplyTimeoutMs);

    // The link set-up, run at every call.
    int32_t PrepareLink() override;
    using Z12Comm::ReceiveFile;
    int32_t ReceiveFile(DeviceFileEntry* entry, IProgress* progress) override;
    int32_t GetDirectory(DeviceFileEntry** list) override;
    int32_t DeleteFile(const char* name) override;
    int32_t ClearMemory() override;

    int32_t ReceiverVariant();

    // Takes the received bytes; false when they could not be kept.
    using Sink = std::function<bool(const uint8_t* data, size_t n)>;
    // The XMODEM step of a download: asks the sender for CRC-checked blocks
    // and hands exactly `size` bytes to `sink`. 1 on a complete file.
    int32_t ReceiveXmodem(uint32_t size, const Sink& sink, const std::function<void(uint32_t)>& progress);

    static constexpr size_t kMaxReply = 256;

private:
    // Queries `name` in the current directory: its size, or nullopt with the
    // reason kept (missing: `*missing` set when given).
    std::optional<uint32_t> QueryFile(const std::string& name, bool* missing = nullptr);
    // Fetches one receiver file of the current directory into `sink`.
    bool DownloadFile(const std::string& name, const Sink& sink, const std::function<void(uint32_t)>& progress);
    bool ChangeDirectory(const std::string& directory);
    int32_t ReceiveComposite(DeviceFileEntry* entry, IProgress* progress);
    int32_t ReceivePlain(DeviceFileEntry* entry, IProgress* progress);
    int32_t ListFiles(DeviceFileEntry** list);
    int32_t ListDayDirectories(DeviceFileEntry** list);
    bool DeleteReceiverFile(const std::string& name);
    bool DeleteEntry(const DeviceFileEntry& entry);

    Variant variant_ = kUnknown;
};

}  // namespace nerabell::hlq
