/*
 * Builds and parses the fixed-size blocks exchanged with the collector, and turns the names and
 * types it lists into PC file names, kind numbers and fetch commands. Builders start from a zeroed
 * string of the full block size and write fields at fixed offsets, so whatever they do not set
 * goes out as zero. Parsers check the block's size before they read, because the field readers
 * below do not check bounds. ZBinListing brings the naming functions together over a whole
 * directory. Nothing here keeps state between calls.
 */
#include "nerabell/zbin/zbinblocks.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "classlib/base/bytefield.h"
#include "platform/protocol/checksum.h"

namespace nerabell::zbin {

namespace {

using bytefield::GetLE;
using bytefield::PutLE;

std::string Zeros(size_t n) { return std::string(n, '\0'); }

// Writes without a bounds check: the string must already reach at + sizeof(T).
template <class T>
void Put(std::string& s, size_t at, T value) {
    PutLE<T>(s.data() + at, value);
}
// Reads without a bounds check, so the caller has to verify the block's size first.
template <class T>
T Get(std::string_view s, size_t at) {
    return GetLE<T>(s.data() + at);
}

// A NUL-padded text field: up to its first NUL.
std::string Field(std::string_view s, size_t at, size_t size) {
    // A field filled to its last byte has no NUL; find then gives npos and substr keeps the whole
    // field.
    std::string_view f = s.substr(at, size);
    return std::string(f.substr(0, f.find('\0')));
}

// The cast to unsigned char is needed because toupper is undefined for negative values other than
// EOF.
std::string Upper(std::string s) {
    for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

// For example, code 321 (0x0141) with parameter 0 gives the bytes 03 00 41 01 00 00.
std::string CommandBlock(uint16_t code, uint16_t parameter) {
    std::string b = Zeros(kCommandSize);
    Put<uint16_t>(b, 0, 3);
    Put<uint16_t>(b, 2, code);
    Put<uint16_t>(b, 4, parameter);
    return b;
}

std::string NegotiationBlock(const Negotiation& n) {
    std::string b = Zeros(kNegotiationSize);
    // Low byte first: 2199 is 0x0897 and goes out as 97 08.
    Put<uint16_t>(b, 4, n.packetSize);
    // The text may fill bytes 6 to 26, the end of the block, and then has no NUL; longer text is
    // cut.
    n.modelText.copy(b.data() + 6, std::min<size_t>(n.modelText.size(), 21));
    return b;
}

std::optional<Negotiation> ParseNegotiation(std::string_view block) {
    if (block.size() != kNegotiationSize) return std::nullopt;
    return Negotiation{Get<uint16_t>(block, 4), Field(block, 6, 21)};
}

std::string FileHeaderBlock(const FileHeader& h) {
    std::string b = Zeros(kHeaderSize);
    Put<uint16_t>(b, 0, 1);
    // At most 16 bytes, 2 to 17, so that byte 18 stays zero and ends the name before the size at
    // 19.
    h.name.copy(b.data() + 2, std::min<size_t>(h.name.size(), 16));
    Put<uint32_t>(b, 19, h.size);
    Put<uint16_t>(b, 27, h.type);
    return b;
}

std::optional<FileHeader> ParseFileHeader(std::string_view block) {
    if (block.size() != kHeaderSize) return std::nullopt;
    return FileHeader{Field(block, 2, 17), Get<uint32_t>(block, 19), Get<uint16_t>(block, 27)};
}

// Splits at the last dot; without one, the whole name is the stem and the extension is empty.
// "roads-local.fcs" becomes "roads-lo.fcs". The result has at most 12 characters and so fits the
// header's 16.
std::string HeaderNameOf(std::string_view baseName) {
    const size_t dot = baseName.rfind('.');
    std::string_view stem = baseName.substr(0, dot), ext = dot == std::string_view::npos ? "" : baseName.substr(dot);
    return std::string(stem.substr(0, 8)) + std::string(ext.substr(0, 4));
}

// Both entry sizes share the layout up to byte 30; the record count at 35 is read from the longer
// one only and stays 0 otherwise.
std::optional<DirectoryEntry> ParseDirectoryEntry(std::string_view block) {
    if (block.size() != kZBinEntrySize && block.size() != kFeatureEntrySize) return std::nullopt;
    DirectoryEntry e;
    e.name = Field(block, 2, 17);
    e.size = Get<uint32_t>(block, 19);
    e.type = Get<uint16_t>(block, 27);
    e.number = Get<uint16_t>(block, 29);
    if (block.size() == kZBinEntrySize) e.records = Get<uint32_t>(block, 35);
    return e;
}

// The size must be one that ParseDirectoryEntry accepts; the fields written for both kinds reach
// up to byte 30.
std::string DirectoryEntryBlock(const DirectoryEntry& e, size_t size) {
    std::string b = Zeros(size);
    e.name.copy(b.data() + 2, std::min<size_t>(e.name.size(), 16));
    Put<uint32_t>(b, 19, e.size);
    Put<uint16_t>(b, 27, e.type);
    Put<uint16_t>(b, 29, e.number);
    if (size == kZBinEntrySize) Put<uint32_t>(b, 35, e.records);
    return b;
}

std::optional<uint16_t> ParseReply(std::string_view block) {
    if (block.size() != kReplySize) return std::nullopt;
    return Get<uint16_t>(block, 4);
}

std::string ReplyBlock(uint16_t files) {
    std::string b = Zeros(kReplySize);
    Put<uint16_t>(b, 4, files);
    return b;
}

// "Job 12.vmx" gives "JOB12VMX": the blank and the dot are dropped, and the eighth kept character
// ends the loop. Dots and slashes are not in the allowed set, so no path or extension gets
// through.
std::string SanitisedName(std::string_view name) {
    static constexpr std::string_view kAllowed = "abcdefghijklmnopqrstuvwxyz0123456789_^$~!#%&-{}()@'`";
    std::string out;
    for (unsigned char c : name) {
        const char lower = static_cast<char>(std::tolower(c));
        if (c < 0x80 && kAllowed.find(lower) != std::string_view::npos) out += lower;
        if (out.size() == 8) break;
    }
    while (!out.empty() && std::isspace(static_cast<unsigned char>(out.back()))) out.pop_back();
    return out.empty() ? "FILE" : Upper(out);
}

// Text files and unknown types get an empty string, not null, so the result can be appended to a
// name directly.
const char* ExtensionOf(uint16_t type) {
    switch (type) {
    case kTypeDat: return ".DAT";
    case kTypeVmx2:
    case kTypeVmx4:
    case kTypeVmx64: return ".VMX";
    case kTypeFcs: return ".FCS";
    case kTypeRaw: return ".RAW";
    case kTypeQn3: return ".QN3";
    default: return "";
    }
}

// The kind is the position of the type's single bit, counted from 1: type 8 is the fourth bit, so
// kind 4. A value with several bits set is no known type and gives 0.
int32_t KindOf(uint16_t type) {
    switch (type) {
    case kTypeDat: return 1;
    case kTypeVmx2: return 2;
    case kTypeVmx4: return 3;
    case kTypeFcs: return 4;
    case kTypeText: return 5;
    case kTypeRaw: return 6;
    case kTypeVmx64: return 7;
    case kTypeQn3: return 8;
    default: return 0;
    }
}

// Separate from ExtensionOf because the two listings differ: type 1 is ".DAT" there and ".VMX"
// here, type 128 ".QN3" there and ".PS" here.
const char* FeatureExtensionOf(uint16_t type) {
    switch (type) {
    case kTypeDat:
    case kTypeVmx2:
    case kTypeVmx4: return ".VMX";
    case kTypeFcs: return ".FCS";
    case kTypeRaw: return ".RAW";
    case kTypeQn3: return ".PS";
    default: return "";
    }
}

// Type 64 maps to the VMX command, which is how the extra entry that ZBinListing adds for a DAT
// file is fetched in its other form.
uint16_t FetchCommandOf(uint16_t type) {
    switch (type) {
    case kTypeText:
    case kTypeRaw: return kCmdSendText;
    case kTypeDat: return kCmdSendDat;
    case kTypeFcs: return kCmdSendFeatureCodes;
    case kTypeVmx2:
    case kTypeVmx4:
    case kTypeVmx64: return kCmdSendVmx;
    case kTypeQn3: return kCmdSendQn3;
    default: return 0;
    }
}

std::vector<ListedFile> ZBinListing(const std::vector<DirectoryEntry>& entries) {
    std::vector<ListedFile> listed;
    std::set<std::string> stems;  // upper case, without extension
    for (const DirectoryEntry& e : entries) {
        if (e.type == 0) break;
        const std::string base = SanitisedName(e.name);
        std::string name = base;
        // Three entries "roads" become ROADS, ROADS1 and ROADS2. The number is added after the cut
        // to 8, so a stem can grow longer than that.
        for (int counter = 1; stems.count(Upper(name)); ++counter) name = base + std::to_string(counter);
        stems.insert(Upper(name));
        listed.push_back({name + ExtensionOf(e.type), KindOf(e.type), e});
        // The copy shares its DAT's stem, since only the extension differs, so it is not checked
        // against the set. It keeps number and size; the changed type selects the fetch command.
        if (e.type == kTypeDat) {
            DirectoryEntry copy = e;
            copy.type = kTypeVmx64;
            listed.push_back({name + ExtensionOf(kTypeVmx64), KindOf(kTypeVmx64), copy});
        }
    }
    return listed;
}

// The length field has 16 bits, so a block may carry at most 65535 bytes; 65536 would be announced
// as 0.
std::string DataHeaderBlock(std::string_view data) {
    std::string b = Zeros(kDataHeaderSize);
    Put<uint16_t>(b, 0, 2);
    Put<uint16_t>(b, 2, static_cast<uint16_t>(data.size()));
    Put<uint16_t>(b, 4, checksum::Crc16Xmodem(reinterpret_cast<const uint8_t*>(data.data()), data.size()));
    return b;
}

// Checks the leading word 2 as well as the size, so a block of another kind with the same 6 bytes
// is refused.
std::optional<DataHeader> ParseDataHeader(std::string_view block) {
    if (block.size() != kDataHeaderSize || Get<uint16_t>(block, 0) != 2) return std::nullopt;
    return DataHeader{Get<uint16_t>(block, 2), Get<uint16_t>(block, 4)};
}

// The length is compared first, so the CRC is computed only over data of the announced size.
bool DataMatches(const DataHeader& h, std::string_view data) {
    return data.size() == h.length &&
           checksum::Crc16Xmodem(reinterpret_cast<const uint8_t*>(data.data()), data.size()) == h.crc;
}

std::string FeatureCodeName(std::string_view firstBytes) {
    if (firstBytes.size() < 2 || static_cast<uint8_t>(firstBytes[0]) != 3) return {};
    // The sum is made in unsigned int and cannot wrap at 255. For "ROADS" byte 1 is 6, so end is
    // 10, the name is bytes 6 to 10, and at least 11 bytes are needed.
    const size_t end = static_cast<uint8_t>(firstBytes[1]) + 4u;  // the last byte of the name
    // A byte 1 below 2 would put the end before the name's start and make the length below wrap
    // around.
    if (end < 6 || end >= firstBytes.size()) return {};
    std::string name(firstBytes.substr(6, end - 6 + 1));
    while (!name.empty() && name.back() == ' ') name.pop_back();
    return name;
}

}  // namespace nerabell::zbin
