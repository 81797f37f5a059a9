#pragma once
// The binary messages of the receivers' command link: a 28-byte header, the
// payload and a CRC-32 (reflected, started from 0, not inverted) over
// everything before it. Commands are built in place in one buffer; replies
// are read byte by byte with a sliding search for the sync bytes, and every
// length the receiver announces is checked against the buffer before use.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace nerabell::corvaleq {

inline constexpr size_t kMessageSize = 1500;
inline constexpr size_t kHeaderSize = 28;
inline constexpr size_t kCrcSize = 4;
inline constexpr size_t kNameField = 12;
inline constexpr size_t kDumpDataMax = 1024;

inline constexpr uint8_t kSync[3] = {0xAA, 0x44, 0x12};
inline constexpr uint8_t kPortThis = 0xC0;
inline constexpr uint8_t kPortUsb = 0xA0;
inline constexpr uint8_t kTypeResponse = 0x80;

// Commands.
inline constexpr uint16_t kLog = 1;
inline constexpr uint16_t kCom = 4;
inline constexpr uint16_t kFileDelete = 53;
inline constexpr uint16_t kFilePrepare = 157;
inline constexpr uint16_t kFileSelect = 185;
inline constexpr uint16_t kFileRename = 201;
inline constexpr uint16_t kFileWrite = 204;
inline constexpr uint16_t kDumpMode = 237;
// Logs.
inline constexpr uint16_t kVersion = 37;
inline constexpr uint16_t kRxStatus = 93;
inline constexpr uint16_t kDirEnt = 159;
inline constexpr uint16_t kFileDump = 146;
inline constexpr uint16_t kFileTransfer = 8192;

// Header offsets.
inline constexpr size_t kOffHeaderLength = 3;
inline constexpr size_t kOffId = 4;
inline constexpr size_t kOffType = 6;
inline constexpr size_t kOffPort = 7;
inline constexpr size_t kOffLength = 8;
inline constexpr size_t kOffSequence = 10;

uint16_t GetLe16(const uint8_t* p);
uint32_t GetLe32(const uint8_t* p);
void PutLe16(uint8_t* p, uint16_t v);
void PutLe32(uint8_t* p, uint32_t v);

// The link's CRC-32 of `n` bytes; a whole message, CRC included, gives 0.
uint32_t Crc32(const uint8_t* data, size_t n);

struct CorvaleQMessage {
    uint8_t bytes[kMessageSize] = {};
    size_t position = 0;

    uint8_t HeaderLength() const { return bytes[kOffHeaderLength]; }
    uint16_t Id() const { return GetLe16(bytes + kOffId); }
    uint8_t Type() const { return bytes[kOffType]; }
    uint8_t PortAddress() const { return bytes[kOffPort]; }
    uint16_t Length() const { return GetLe16(bytes + kOffLength); }
    uint16_t Sequence() const { return GetLe16(bytes + kOffSequence); }
    const uint8_t* Payload() const { return bytes + HeaderLength(); }
    // Header, payload and CRC.
    size_t Total() const { return size_t{HeaderLength()} + Length() + kCrcSize; }
};

// Building: BeginMessage clears the buffer and writes the header of a
// command; the appenders add payload fields; FinishMessage writes the
// payload length and the CRC and returns the number of bytes to send.
void BeginMessage(CorvaleQMessage& m, uint16_t id);
void AppendU32(CorvaleQMessage& m, uint32_t v);
void AppendDouble(CorvaleQMessage& m, double v);
// A 12-byte field: a shorter name keeps its terminating zero, a longer one
// is cut to 12 bytes without one; null leaves the field zero.
void AppendName(CorvaleQMessage& m, const char* name);
void AppendBytes(CorvaleQMessage& m, const uint8_t* data, size_t n);
size_t FinishMessage(CorvaleQMessage& m);

// The commands the models send.
size_t BuildLog(CorvaleQMessage& m, uint16_t logId);
struct PortSetting {
    uint32_t baud = 9600;
    uint32_t parity = 0;  // 0 none, 1 even, 2 odd
    uint32_t dataBits = 8;
    uint32_t stopBits = 1;
};
size_t BuildCom(CorvaleQMessage& m, const PortSetting& setting);
size_t BuildFileDelete(CorvaleQMessage& m, const char* name);  // null: every file
size_t BuildFilePrepare(CorvaleQMessage& m, const char* name);
size_t BuildFileSelect(CorvaleQMessage& m, const char* name);
size_t BuildFileRename(CorvaleQMessage& m, const char* from, const char* to);
size_t BuildFileWrite(CorvaleQMessage& m, const char* name, const uint8_t* data, uint32_t n);
size_t BuildDumpMode(CorvaleQMessage& m, uint32_t phase);
// Bytes one FILEWRITE may carry.
inline constexpr size_t kWriteDataMax = kMessageSize - kHeaderSize - 16 - kCrcSize;

enum class ReadResult : uint8_t {
    Ok,
    Silence,    // a byte did not come in time
    NoSync,     // too many bytes without a message start
    BadHeader,  // a header length the link cannot hold
    TooLong,    // a message of the buffer's size or more announced
    BadCrc,
};

// Reads one message. `next` gives the next byte or nothing on a time-out.
// The sync search slides, so AA AA 44 12 starts a message at its second
// byte; it gives up after `huntLimit` bytes that start nothing.
ReadResult ReadMessage(const std::function<std::optional<uint8_t>()>& next, CorvaleQMessage* out,
                       size_t huntLimit = 65536);

// True when `reply` is the OK response to the command `sent`.
bool IsOkResponse(const CorvaleQMessage& sent, const CorvaleQMessage& reply);

// The fields of the logs the models read; nullopt when the message is not
// that log or too short for its fields.
struct DirEntry {
    std::string name;  // up to 12 bytes, without the zero
    uint32_t size = 0;
    uint32_t date = 0;  // YYYYMMDD
    uint32_t time = 0;  // HHMMSS
    uint16_t sequence = 0;
};
std::optional<DirEntry> ParseDirEntry(const CorvaleQMessage& m);

struct DumpBlock {
    const uint8_t* data = nullptr;
    uint32_t count = 0;  // at most 1024 and never past the message's end
    uint16_t sequence = 0;
};
std::optional<DumpBlock> ParseDumpBlock(const CorvaleQMessage& m, uint16_t logId);

struct RxStatus {
    uint8_t port = 0;
    uint32_t words = 0;
    uint32_t auxStatus2 = 0;
    bool FlashDisk() const { return (auxStatus2 & 0x8) != 0; }
};
std::optional<RxStatus> ParseRxStatus(const CorvaleQMessage& m);

}  // namespace nerabell::corvaleq
