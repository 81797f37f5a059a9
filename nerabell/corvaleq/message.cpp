/*
 * Builds the link's binary commands in a fixed buffer and reads and checks the replies. A command
 * goes through BeginMessage, the appenders in payload order and FinishMessage, with `position` as
 * the shared write cursor. ReadMessage takes bytes from a callback, finds the sync, checks the
 * announced lengths and then the CRC. IsOkResponse and the parsers rely on those checks, so they
 * should get only messages read with ReadResult::Ok. After building, `position` stands before the
 * CRC; after a complete read it stands behind it.
 */
#include "nerabell/corvaleq/message.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/protocol/checksum.h"

namespace nerabell::corvaleq {

uint16_t GetLe16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

uint32_t GetLe32(const uint8_t* p) {
    // Each byte is widened before the shift, because a top byte of 0x80 or more shifted by 24
    // would not fit a signed int.
    return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}

void PutLe16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

void PutLe32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}

uint32_t Crc32(const uint8_t* data, size_t n) { return checksum::Crc32Register(data, n, 0); }

void BeginMessage(CorvaleQMessage& m, uint16_t id) {
    // Clearing everything also zeroes the header fields not set below, such as type and sequence,
    // and removes what an earlier message left.
    std::memset(m.bytes, 0, sizeof m.bytes);
    std::memcpy(m.bytes, kSync, 3);
    m.bytes[kOffHeaderLength] = kHeaderSize;
    PutLe16(m.bytes + kOffId, id);
    m.bytes[kOffPort] = kPortThis;
    m.position = kHeaderSize;
}

// The payload can grow to 1500 - 4 - 28 = 1468 bytes, and anything beyond is dropped without a
// report. `data` may be null only when `n` is 0.
void AppendBytes(CorvaleQMessage& m, const uint8_t* data, size_t n) {
    // Callers bound their data by kWriteDataMax; this keeps room for the CRC.
    n = std::min(n, kMessageSize - kCrcSize - m.position);
    if (n)
        std::memcpy(m.bytes + m.position, data, n);
    m.position += n;
}

void AppendU32(CorvaleQMessage& m, uint32_t v) {
    uint8_t b[4];
    PutLe32(b, v);
    AppendBytes(m, b, 4);
}

// The low half goes first, so the eight bytes together are the double in little-endian order.
void AppendDouble(CorvaleQMessage& m, double v) {
    const auto bits = std::bit_cast<uint64_t>(v);
    AppendU32(m, static_cast<uint32_t>(bits));
    AppendU32(m, static_cast<uint32_t>(bits >> 32));
}

void AppendName(CorvaleQMessage& m, const char* name) {
    uint8_t field[kNameField] = {};
    if (name)
        std::memcpy(field, name, std::min(std::strlen(name), kNameField));
    AppendBytes(m, field, kNameField);
}

// The length counts the payload alone and must be written before the CRC, which covers it.
// `position` does not move past the CRC, so the sender has to use the returned size: a 32-byte
// payload gives 28 + 32 + 4 = 64.
size_t FinishMessage(CorvaleQMessage& m) {
    PutLe16(m.bytes + kOffLength, static_cast<uint16_t>(m.position - kHeaderSize));
    PutLe32(m.bytes + m.position, Crc32(m.bytes, m.position));
    return m.position + kCrcSize;
}

size_t BuildLog(CorvaleQMessage& m, uint16_t logId) {
    BeginMessage(m, kLog);
    AppendU32(m, kPortThis);
    // The header carries the id of the LOG command, so the wanted log is named here in the
    // payload: 159 goes out as 9F 00 00 00.
    const uint8_t idTypeReserved[4] = {static_cast<uint8_t>(logId), static_cast<uint8_t>(logId >> 8), 0, 0};
    AppendBytes(m, idTypeReserved, 4);
    AppendU32(m, 4);  // ONCE
    AppendDouble(m, 0.0);
    AppendDouble(m, 0.0);
    AppendU32(m, 0);
    return FinishMessage(m);
}

size_t BuildCom(CorvaleQMessage& m, const PortSetting& s) {
    BeginMessage(m, kCom);
    for (uint32_t v : {6u, s.baud, s.parity, s.dataBits, s.stopBits, 0u, 0u, 1u})
        AppendU32(m, v);
    return FinishMessage(m);
}

// Only a null name sends flag 0 and so means every file. An empty string still sends flag 1, with
// a field of zeros.
size_t BuildFileDelete(CorvaleQMessage& m, const char* name) {
    BeginMessage(m, kFileDelete);
    AppendU32(m, name ? 1 : 0);
    AppendName(m, name);
    return FinishMessage(m);
}

size_t BuildFilePrepare(CorvaleQMessage& m, const char* name) {
    BeginMessage(m, kFilePrepare);
    AppendU32(m, 1);
    AppendU32(m, 7);
    AppendName(m, name);
    return FinishMessage(m);
}

size_t BuildFileSelect(CorvaleQMessage& m, const char* name) {
    BeginMessage(m, kFileSelect);
    AppendName(m, name);
    AppendU32(m, 0);
    AppendU32(m, 0);
    return FinishMessage(m);
}

size_t BuildFileRename(CorvaleQMessage& m, const char* from, const char* to) {
    BeginMessage(m, kFileRename);
    AppendName(m, from);
    AppendName(m, to);
    return FinishMessage(m);
}

size_t BuildFileWrite(CorvaleQMessage& m, const char* name, const uint8_t* data, uint32_t n) {
    // Cut before the count is written, so that count and data agree. The limit is 1500 - 28 - 16 -
    // 4 = 1452, which with the name and the count fills the 1468 bytes AppendBytes allows.
    n = static_cast<uint32_t>(std::min<size_t>(n, kWriteDataMax));
    BeginMessage(m, kFileWrite);
    AppendName(m, name);
    AppendU32(m, n);
    AppendBytes(m, data, n);
    return FinishMessage(m);
}

size_t BuildDumpMode(CorvaleQMessage& m, uint32_t phase) {
    BeginMessage(m, kDumpMode);
    AppendU32(m, 0);
    AppendU32(m, phase);
    AppendU32(m, 0);
    return FinishMessage(m);
}

ReadResult ReadMessage(const std::function<std::optional<uint8_t>()>& next, CorvaleQMessage* out, size_t huntLimit) {
    std::memset(out->bytes, 0, sizeof out->bytes);
    out->position = 0;
    // The last three bytes heard; a message starts where they are the sync.
    uint8_t window[3] = {};
    size_t heard = 0;
    for (;;) {
        auto b = next();
        if (!b)
            return ReadResult::Silence;
        window[0] = window[1];
        window[1] = window[2];
        window[2] = *b;
        ++heard;
        if (heard >= 3 && std::memcmp(window, kSync, 3) == 0)
            break;
        // Tested after the sync, so with a limit of 4096 a sync completed by byte 4097 is still
        // accepted.
        if (heard > huntLimit)
            return ReadResult::NoSync;
    }
    std::memcpy(out->bytes, kSync, 3);
    size_t at = 3;
    // Reads up to an absolute offset, not a number of bytes. `at` is kept between calls, so each
    // stage goes on where the last one stopped.
    auto take = [&](size_t upTo) {
        for (; at < upTo; ++at) {
            auto b = next();
            if (!b)
                return false;
            out->bytes[at] = *b;
        }
        return true;
    };
    if (!take(kOffHeaderLength + 1))
        return ReadResult::Silence;
    // Every field the link reads lies in the first 28 bytes.
    if (out->HeaderLength() < kHeaderSize)
        return ReadResult::BadHeader;
    // The header length is a single byte, at most 255, so the header always fits the buffer. The
    // payload length can be used only once these bytes are in.
    if (!take(out->HeaderLength()))
        return ReadResult::Silence;
    // Must come before the payload is read, as it keeps `take` inside the buffer. The longest
    // message accepted has 1499 bytes.
    if (out->Total() >= kMessageSize)
        return ReadResult::TooLong;
    if (!take(out->Total()))
        return ReadResult::Silence;
    out->position = at;
    return Crc32(out->bytes, at) == 0 ? ReadResult::Ok : ReadResult::BadCrc;
}

bool IsOkResponse(const CorvaleQMessage& sent, const CorvaleQMessage& reply) {
    static constexpr uint8_t kOk[2] = {'O', 'K'};
    // The first 6 bytes are the sync, the header length and the message id, so the reply must
    // answer this very command. The payload is the code 1 in four bytes, then "OK".
    return std::memcmp(sent.bytes, reply.bytes, 6) == 0 && reply.Type() == kTypeResponse && reply.Length() == 6 &&
           GetLe32(reply.Payload()) == 1 && std::memcmp(reply.Payload() + 4, kOk, 2) == 0;
}

std::optional<DirEntry> ParseDirEntry(const CorvaleQMessage& m) {
    // 28 is where the last field read ends: the time at offset 24 plus 4 bytes.
    if (m.Id() != kDirEnt || m.Length() < 28)
        return std::nullopt;
    const uint8_t* p = m.Payload();
    DirEntry e;
    // A name of the full 12 characters has no terminating zero, so the search for one is bounded
    // by the field.
    e.name.assign(reinterpret_cast<const char*>(p), strnlen(reinterpret_cast<const char*>(p), kNameField));
    e.size = GetLe32(p + 12);
    e.date = GetLe32(p + 20);
    e.time = GetLe32(p + 24);
    e.sequence = m.Sequence();
    return e;
}

std::optional<DumpBlock> ParseDumpBlock(const CorvaleQMessage& m, uint16_t logId) {
    if (m.Id() != logId || m.Length() < 8)
        return std::nullopt;
    DumpBlock b;
    b.count = GetLe32(m.Payload() + 4);
    // The length check above keeps the subtraction from wrapping. A payload of 100 bytes allows a
    // count of up to 92.
    if (b.count > kDumpDataMax || b.count > m.Length() - 8u)
        return std::nullopt;
    // Points into `m`, so the block is valid only while that message exists and is not read into
    // again.
    b.data = m.Payload() + 8;
    b.sequence = m.Sequence();
    return b;
}

std::optional<RxStatus> ParseRxStatus(const CorvaleQMessage& m) {
    if (m.Id() != kRxStatus || m.Length() < 44)
        return std::nullopt;
    // The port comes from the header, the other two from the payload. The word count is passed on
    // unchecked; ReadListing tests it before it uses the flash disk bit.
    return RxStatus{m.PortAddress(), GetLe32(m.Payload() + 4), GetLe32(m.Payload() + 40)};
}

}  // namespace nerabell::corvaleq
