#pragma once
// The binary blocks of the Vexmor/31 collector's Z-Bin mode and of its
// feature-code transfer, all little-endian: the 6-byte command block, the
// 27-byte negotiation block, the 29-byte file header, the 41-byte (Z-Bin) or
// 37-byte (feature codes) directory entry, the 6-byte reply, and the
// feature codes' 6-byte data block header {2, length, CRC-16/XMODEM}.
// Names the collector gives are made safe here before they become names on
// the PC.

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace nerabell::zbin {

// The synchronisation texts of the protocol: eight printable characters in
// angle brackets, then CR LF.
inline constexpr std::string_view kPcSync = "<ORBZB1>\r\n";
inline constexpr std::string_view kCollectorSync = "<VXZBOK>\r\n";

inline constexpr size_t kCommandSize = 6;
inline constexpr size_t kNegotiationSize = 27;
inline constexpr size_t kHeaderSize = 29;
inline constexpr size_t kZBinEntrySize = 41;
inline constexpr size_t kFeatureEntrySize = 37;
inline constexpr size_t kReplySize = 6;
inline constexpr size_t kDataHeaderSize = 6;

// Command codes.
enum : uint16_t {
    kCmdDirectory = 321,
    kCmdReceiveFiles = 322,
    kCmdSendText = 323,
    kCmdSendDat = 324,
    kCmdSendFeatureCodes = 325,
    kCmdFeatureEnd = 327,
    kCmdEnd = 328,
    kCmdSendVmx = 330,
    kCmdSendQn3 = 331,
};

// File types (bit values).
enum : uint16_t {
    kTypeDat = 1,
    kTypeVmx2 = 2,
    kTypeVmx4 = 4,
    kTypeFcs = 8,
    kTypeText = 16,
    kTypeRaw = 32,
    kTypeVmx64 = 64,
    kTypeQn3 = 128,
};

std::string CommandBlock(uint16_t code, uint16_t parameter);

struct Negotiation {
    uint16_t packetSize = 0;
    std::string modelText;  // at most 21 bytes on the wire
};
std::string NegotiationBlock(const Negotiation& n);
std::optional<Negotiation> ParseNegotiation(std::string_view block);

struct FileHeader {
    std::string name;  // at most 16 bytes on the wire (17 with its NUL)
    uint32_t size = 0;
    uint16_t type = 0;
};
std::string FileHeaderBlock(const FileHeader& h);
std::optional<FileHeader> ParseFileHeader(std::string_view block);
// The name the PC gives a file it sends: up to 8 characters of the base
// name followed by its extension (4 characters with the dot).
std::string HeaderNameOf(std::string_view baseName);

struct DirectoryEntry {
    std::string name;  // as the collector sent it, up to its NUL
    uint32_t size = 0;
    uint16_t type = 0;  // 0 ends the list
    uint16_t number = 0;
    uint32_t records = 0;  // Z-Bin: a VMX file's record count
};
// A 41-byte (Z-Bin) or 37-byte (feature codes) entry; nullopt for another size.
std::optional<DirectoryEntry> ParseDirectoryEntry(std::string_view block);
std::string DirectoryEntryBlock(const DirectoryEntry& e, size_t size);

// The number of files a reply announces.
std::optional<uint16_t> ParseReply(std::string_view block);
std::string ReplyBlock(uint16_t files);

// A collector's name made safe: lower-cased, every character outside
// "a-z 0-9 _^$~!#%&-{}()@'`" removed, cut to 8, upper-cased, trailing blanks
// removed. Never empty (a name with nothing left becomes "FILE"), never a
// path. Every type is sanitised.
std::string SanitisedName(std::string_view name);

// Z-Bin listing: the extension and kind number of a type.
const char* ExtensionOf(uint16_t type);
int32_t KindOf(uint16_t type);
// Feature-code listing extensions (1, 2, 4 ".VMX", 8 ".FCS", 32 ".RAW",
// 128 ".PS", others none).
const char* FeatureExtensionOf(uint16_t type);
// The command that fetches a file of `type` (0 for none).
uint16_t FetchCommandOf(uint16_t type);

// One listed file of the Z-Bin directory.
struct ListedFile {
    std::string name;  // sanitised, unique, with extension
    int32_t kind = 0;
    DirectoryEntry entry;  // type 64 for the VMX copy of a DAT file
};
// Builds the listing from the entries in order (the list ends at type 0):
// names sanitised and made unique among the names before them (comparing
// without extension, case-insensitively, by appending 1, 2, …), a DAT file
// followed by its VMX copy (same name, entry type 64, ".VMX", kind 7).
std::vector<ListedFile> ZBinListing(const std::vector<DirectoryEntry>& entries);

// Feature codes: the 6-byte block header of a data block.
struct DataHeader {
    uint16_t length = 0;
    uint16_t crc = 0;
};
std::string DataHeaderBlock(std::string_view data);
std::optional<DataHeader> ParseDataHeader(std::string_view block);
// True when `data` is what the header announced (length and CRC).
bool DataMatches(const DataHeader& h, std::string_view data);

// The name in a feature-code stack file's first record: byte 0 is 3, byte
// 1 gives the name's end; the name is bytes 6 to byte 1 + 4, trailing blanks
// removed. Empty for another first byte or a record too short.
std::string FeatureCodeName(std::string_view firstBytes);

}  // namespace nerabell::zbin
