#pragma once
// One binary log of the receivers (sync AA 44 12, header length at byte 3,
// message id at 4-5, message length at 8-9, the message, then a CRC-32 that
// starts from 0) read from a link within a time budget.

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/transport/transport.h"

namespace lissomar {

inline constexpr size_t kMaxLogBytes = 4351;  // header + message + CRC
inline constexpr size_t kSearchLogBytes = 2047;  // what the receiver search accepts
inline constexpr uint16_t kFileHeaderId = 147;
inline constexpr uint16_t kTransferBlockId = 8192;

struct Oem4Log {
    std::vector<uint8_t> bytes;  // the whole log, from its sync

    uint16_t Id() const;
    size_t HeaderLength() const { return bytes[3]; }
    const uint8_t* Message() const { return bytes.data() + HeaderLength(); }
    size_t MessageLength() const;
};

// The receivers' CRC-32 (0x2DFD2D88 over "123456789").
uint32_t Oem4Crc32(const uint8_t* data, size_t length);

// Checks a candidate that begins with the sync and holds `held` bytes: the
// whole log's length when the header is sound (10 <= header length, the
// message length at most kMaxLogBytes, the log within `limit`), else 0.
size_t Oem4LogLength(const uint8_t* bytes, size_t held, size_t limit);

// Reads a link in large pieces and hands the bytes out as asked, so that a
// log's bytes cost one system call, not one a byte. The only reader of its
// link: what it holds is what the link has sent and no one has taken.
class BufferedReader {
public:
    BufferedReader(transport::ByteTransport& link, transport::WaitContext& waits) : link_(link), waits_(waits) {}
    // Up to `max` bytes: what is held, else what the link brings by the deadline.
    transport::Io Read(void* out, size_t max, size_t* got, const transport::Deadline& deadline);
    // Drops what is held.
    void Clear() { at_ = end_ = 0; }
    size_t Held() const { return end_ - at_; }
    transport::WaitContext& Waits() { return waits_; }

private:
    transport::ByteTransport& link_;
    transport::WaitContext& waits_;
    std::unique_ptr<uint8_t[]> piece_;  // made at the first read
    size_t at_ = 0, end_ = 0;
};

// Reads one log: finds the sync (a sliding window, so noise before it costs
// nothing but time), takes the header and then the message and CRC as they
// come, and checks them. Every phase shares the one budget. False when the
// budget ran out, the link failed or the log is damaged (bad lengths, CRC).
// `io` (optional) gets the last wait's result: Failed when the link is gone.
bool ReadOem4Log(BufferedReader& reader, std::chrono::milliseconds budget, size_t limit, Oem4Log* log,
                 transport::Io* io = nullptr);

}  // namespace lissomar
