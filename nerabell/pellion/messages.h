#pragma once
// The messages of the Pellion receivers' link, laid out and read back. Every
// frame here is an NCMC frame (indep/ncmc/ncmc.h) without its sum;
// readers take such a frame and refuse one too short for what they read.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "indep/ncmc/ncmc.h"

namespace nerabell::pellion {

using Frame = std::vector<uint8_t>;

// Message ids; those the configuration link shares are the frame's.
inline constexpr uint8_t kMsgEraseDone = 1;
using ncmc::kMsgAck;
using ncmc::kMsgFileSystem;
using ncmc::kMsgIdentify;
using ncmc::kMsgInformation;
inline constexpr uint8_t kMsgRate = 110;

// Sub-messages of the file system message (frame byte 4).
inline constexpr uint8_t kSubDelete = 1;
inline constexpr uint8_t kSubDirectory = 2;
inline constexpr uint8_t kSubPowerOff = 5;
inline constexpr uint8_t kSubTransfer = 6;
inline constexpr uint8_t kSubSummary = 7;
inline constexpr uint8_t kSubDescription = 8;

// Transfer-control modes.
enum class Mode : uint8_t { kStop = 0, kStart = 1, kOpen = 2, kClose = 3, kBlock = 4, kKeepAlive = 5 };

// Longest replies the PC takes (frame length without the sum).
inline constexpr size_t kEraseReplyLimit = 60;
inline constexpr size_t kInformationLimit = 99;
inline constexpr size_t kIdentifyLimit = 12;
inline constexpr size_t kDirectoryLimit = 72;
inline constexpr size_t kSummaryLimit = 22;
inline constexpr size_t kDataLimit = 259;
inline constexpr size_t kAckLimit = 9;

// The receiver family's identification text, echoed by the receiver.
inline constexpr std::string_view kIdentText = "PELLIONR";
inline constexpr std::string_view kEraseAllName = "ERASEALL";

// A frame of `length` bytes with bytes 0..2 set for `id`, byte 3 zero.
Frame NewFrame(uint8_t id, size_t length);

// The rate byte of the rate-change message: (rate / 300) | 0x80. Rates that
// are no multiple of 300 or above 38100 have no byte (the encoding would
// wrap onto another rate).
std::optional<uint8_t> RateByte(uint32_t rate);

Frame RateFrame(uint8_t rateByte);
Frame IdentifyFrame(std::string_view text);
Frame InformationRequest();
// Delete (sub 1; "ERASEALL" erases the memory) and directory query (sub 2;
// empty: every file). Names are cut to 8 bytes and padded with zeros.
Frame DeleteFrame(std::string_view name);
Frame DirectoryQuery(std::string_view name);
Frame SummaryRequest();
Frame PowerOffFrame();
Frame TransferFrame(Mode mode, std::string_view name, uint32_t block, uint32_t rate);

// The name of a delete: the first 8 characters, cut at the first '.'.
std::string DeviceName(std::string_view displayName);

struct DirectoryEntry {
    std::string name;  // up to 8 characters
    uint32_t size = 0;
    uint8_t flags = 0;
    uint16_t week1 = 0, week2 = 0;
    uint32_t seconds1 = 0, seconds2 = 0;
    uint8_t raw[56] = {};  // frame bytes 16..71, kept for the local file's header
};
std::optional<DirectoryEntry> ReadDirectoryEntry(std::span<const uint8_t> frame);

struct MemorySummary {
    uint32_t used = 0, free = 0;
    uint8_t files = 0;
};
std::optional<MemorySummary> ReadSummary(std::span<const uint8_t> frame);

struct Identity {
    std::string productId, serialNumber, firmware;
};
std::optional<Identity> ReadIdentity(std::span<const uint8_t> frame);

// The reply to the open command: block count and block size.
struct TransferInfo {
    uint32_t blocks = 0;
    uint8_t blockSize = 0;
};
std::optional<TransferInfo> ReadTransferInfo(std::span<const uint8_t> frame);

// A data block: its number (from 1) and the bytes the frame really holds.
struct DataBlock {
    uint32_t number = 0;
    std::span<const uint8_t> data;
};
std::optional<DataBlock> ReadDataBlock(std::span<const uint8_t> frame);

// Whether an acknowledgement lists `id`.
bool AckLists(std::span<const uint8_t> frame, uint8_t id);

// Frame builders of the receiver side (the simulator uses them).
Frame DirectoryEntryFrame(const DirectoryEntry& entry);
Frame SummaryFrame(const MemorySummary& summary);
Frame InformationFrame(std::string_view product, uint32_t serialBcd, std::string_view firmware);
Frame TransferInfoFrame(const TransferInfo& info);
Frame DataBlockFrame(uint32_t number, std::span<const uint8_t> data);
Frame AckFrame(std::span<const uint8_t> ids);

}  // namespace nerabell::pellion
