/*
 * Builds and reads the receiver's messages as plain byte vectors at fixed offsets, with multi-byte
 * numbers stored low byte first. Builders start from NewFrame, which sets the header and zeroes
 * the rest, and then fill in their fields. Readers check length, message id and, for file system
 * messages, the sub-message before touching a field, and return nullopt on a mismatch. Byte 3 and
 * the sum are not set here, so a built frame is incomplete until it is sent.
 */
#include "nerabell/pellion/messages.h"

#include <algorithm>
#include <cstring>

#include "classlib/base/bytefield.h"

namespace nerabell::pellion {
namespace {

// Relies on the field being zero already, as NewFrame leaves it, for the padding of short names. A
// name of 8 bytes fills the field with no closing zero. The frame must reach at least to `at` + 8,
// which is not checked here.
void PutName(Frame& f, size_t at, std::string_view name)
{
    const size_t n = std::min<size_t>(8, name.size());
    std::memcpy(f.data() + at, name.data(), n);
}

void Put32(Frame& f, size_t at, uint32_t v) { bytefield::PutLE<uint32_t>(f.data() + at, v); }
void Put16(Frame& f, size_t at, uint16_t v) { bytefield::PutLE<uint16_t>(f.data() + at, v); }
uint32_t Get32(std::span<const uint8_t> f, size_t at) { return bytefield::GetLE<uint32_t>(f.data() + at); }
uint16_t Get16(std::span<const uint8_t> f, size_t at) { return bytefield::GetLE<uint16_t>(f.data() + at); }

// The length is tested first so that bytes 1 and 4 are read only when they exist; `minimum` must
// therefore be at least 5.
bool IsFileSystem(std::span<const uint8_t> f, uint8_t sub, size_t minimum)
{
    return f.size() >= minimum && f[1] == kMsgFileSystem && f[4] == sub;
}

// Cuts at the first zero byte, or keeps all `n` bytes when there is none, which is how a full
// 8-byte name comes back whole.
std::string Text(std::span<const uint8_t> f, size_t at, size_t n)
{
    std::string s(reinterpret_cast<const char*>(f.data() + at), n);
    return s.substr(0, s.find('\0'));
}

}  // namespace

Frame NewFrame(uint8_t id, size_t length)
{
    Frame f(std::max<size_t>(4, length), 0);
    f[0] = 0x01;
    f[1] = id;
    f[2] = static_cast<uint8_t>(255 - id);
    return f;
}

// 9600 / 300 is 32, or 0x20, which gives 0xA0. 38100 gives 127 and so 0xFF, the highest; 38400
// would need 128 and is refused, as is 0.
std::optional<uint8_t> RateByte(uint32_t rate)
{
    if (rate == 0 || rate % 300 != 0 || rate / 300 > 0x7F)
        return std::nullopt;
    return static_cast<uint8_t>(rate / 300 | 0x80);
}

Frame RateFrame(uint8_t rateByte)
{
    Frame f = NewFrame(kMsgRate, 5);
    f[4] = rateByte;
    return f;
}

Frame IdentifyFrame(std::string_view text)
{
    Frame f = NewFrame(kMsgIdentify, 12);
    std::memcpy(f.data() + 4, text.data(), std::min<size_t>(8, text.size()));
    return f;
}

Frame InformationRequest() { return NewFrame(kMsgInformation, 4); }

Frame DeleteFrame(std::string_view name)
{
    Frame f = NewFrame(kMsgFileSystem, 60);
    f[4] = kSubDelete;
    f[5] = 2;
    // The name starts at byte 6 here because byte 5 is taken, whereas DirectoryQuery puts it at
    // byte 5.
    PutName(f, 6, name);
    return f;
}

Frame DirectoryQuery(std::string_view name)
{
    Frame f = NewFrame(kMsgFileSystem, 13);
    f[4] = kSubDirectory;
    PutName(f, 5, name);
    return f;
}

Frame SummaryRequest()
{
    Frame f = NewFrame(kMsgFileSystem, 5);
    f[4] = kSubSummary;
    return f;
}

Frame PowerOffFrame()
{
    Frame f = NewFrame(kMsgFileSystem, 12);
    f[4] = kSubPowerOff;
    std::memcpy(f.data() + 5, "P_OFF", 5);
    return f;
}

// Bytes 6 to 9 hold the block, 12 to 19 the name and 20 to 23 the rate; 10, 11, 24 and 25 stay
// zero.
Frame TransferFrame(Mode mode, std::string_view name, uint32_t block, uint32_t rate)
{
    Frame f = NewFrame(kMsgFileSystem, 26);
    f[4] = kSubTransfer;
    f[5] = static_cast<uint8_t>(mode);
    Put32(f, 6, block);
    PutName(f, 12, name);
    Put32(f, 20, rate);
    return f;
}

// The cut to 8 comes before the search for the dot: "TRACK.PLQ" gives "TRACK", and "LONGTRACK.PLQ"
// gives "LONGTRAC".
std::string DeviceName(std::string_view displayName)
{
    std::string name(displayName.substr(0, 8));
    return name.substr(0, name.find('.'));
}

std::optional<DirectoryEntry> ReadDirectoryEntry(std::span<const uint8_t> f)
{
    if (!IsFileSystem(f, kSubDirectory, 72))
        return std::nullopt;
    DirectoryEntry e;
    e.name = Text(f, 8, 8);
    e.size = Get32(f, 16);
    e.flags = f[55];
    e.week1 = Get16(f, 60);
    e.seconds1 = Get32(f, 62);
    e.week2 = Get16(f, 66);
    e.seconds2 = Get32(f, 68);
    // The raw copy covers bytes 16 to 71 and so holds the size, flags, weeks and seconds a second
    // time. Its end is why 72 bytes are required.
    std::memcpy(e.raw, f.data() + 16, sizeof e.raw);
    return e;
}

std::optional<MemorySummary> ReadSummary(std::span<const uint8_t> f)
{
    if (!IsFileSystem(f, kSubSummary, 14))
        return std::nullopt;
    return MemorySummary{Get32(f, 5), Get32(f, 9), f[13]};
}

std::optional<Identity> ReadIdentity(std::span<const uint8_t> f)
{
    if (f.size() < 84 || f[1] != kMsgInformation)
        return std::nullopt;
    Identity id;
    id.productId = Text(f, 81, 3);
    id.firmware = Text(f, 15, 3);
    id.serialNumber = id.productId;
    // The serial number is packed two digits to a byte with the lowest pair first, so the bytes
    // are walked backwards, high half first. Bytes 77 to 80 holding 78 56 34 12 (hex) give
    // "12345678", appended to the product id.
    for (size_t at : {80u, 79u, 78u, 77u}) {
        id.serialNumber += static_cast<char>('0' + (f[at] >> 4));
        id.serialNumber += static_cast<char>('0' + (f[at] & 0xF));
    }
    return id;
}

// Data blocks carry the same sub-message, so one with at least one data byte passes this check
// too. The caller must know from the exchange which of the two it expects.
std::optional<TransferInfo> ReadTransferInfo(std::span<const uint8_t> f)
{
    if (!IsFileSystem(f, kSubTransfer, 11))
        return std::nullopt;
    return TransferInfo{Get32(f, 6), f[10]};
}

std::optional<DataBlock> ReadDataBlock(std::span<const uint8_t> f)
{
    if (!IsFileSystem(f, kSubTransfer, 10))
        return std::nullopt;
    // The data is a view into the caller's frame, valid only as long as that frame is neither
    // changed nor freed. A frame of exactly 10 bytes gives an empty view.
    return DataBlock{Get32(f, 6), f.subspan(10)};
}

bool AckLists(std::span<const uint8_t> f, uint8_t id)
{
    if (f.size() < 4 || f[1] != kMsgAck)
        return false;
    // Only bytes 4 to 8 are searched, so at most five ids count; a bare 4-byte acknowledgement
    // lists none.
    for (size_t i = 4; i < std::min<size_t>(f.size(), 9); ++i)
        if (f[i] == id)
            return true;
    return false;
}

Frame DirectoryEntryFrame(const DirectoryEntry& e)
{
    Frame f = NewFrame(kMsgFileSystem, 72);
    f[4] = kSubDirectory;
    PutName(f, 8, e.name);
    // The raw bytes go in first because the separate fields lie inside the same range; written
    // afterwards, they win where the two differ.
    std::memcpy(f.data() + 16, e.raw, sizeof e.raw);
    Put32(f, 16, e.size);
    f[55] = e.flags;
    Put16(f, 60, e.week1);
    Put32(f, 62, e.seconds1);
    Put16(f, 66, e.week2);
    Put32(f, 68, e.seconds2);
    return f;
}

Frame SummaryFrame(const MemorySummary& s)
{
    Frame f = NewFrame(kMsgFileSystem, 22);
    f[4] = kSubSummary;
    Put32(f, 5, s.used);
    Put32(f, 9, s.free);
    f[13] = s.files;
    return f;
}

Frame InformationFrame(std::string_view product, uint32_t serialBcd, std::string_view firmware)
{
    Frame f = NewFrame(kMsgInformation, 99);
    std::memcpy(f.data() + 15, firmware.data(), std::min<size_t>(3, firmware.size()));
    // Stored low byte first, as ReadIdentity expects: 0x12345678 reads back as the digits
    // "12345678".
    Put32(f, 77, serialBcd);
    std::memcpy(f.data() + 81, product.data(), std::min<size_t>(3, product.size()));
    return f;
}

Frame TransferInfoFrame(const TransferInfo& info)
{
    Frame f = NewFrame(kMsgFileSystem, 11);
    f[4] = kSubTransfer;
    Put32(f, 6, info.blocks);
    f[10] = info.blockSize;
    return f;
}

// The block number takes 6 bytes with the two before it, so within kDataLimit (259) a frame has
// room for 249 data bytes.
Frame DataBlockFrame(uint32_t number, std::span<const uint8_t> data)
{
    Frame f = NewFrame(kMsgFileSystem, 10);
    f[4] = kSubTransfer;
    Put32(f, 6, number);
    f.insert(f.end(), data.begin(), data.end());
    return f;
}

Frame AckFrame(std::span<const uint8_t> ids)
{
    Frame f = NewFrame(kMsgAck, 4);
    f.insert(f.end(), ids.begin(), ids.end());
    return f;
}

}  // namespace nerabell::pellion
