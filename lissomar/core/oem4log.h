#pragma once
// One binary log of the receivers (sync AA 44 12, header length at byte 3,
// message id at 4-5, message length at 8-9, the message, then a CRC-32 that
// starts from 0) read from a link within a time budget. The framing rules
// are the shared framer's (classlib/base/oemframe.h).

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

// Reads a link in large pieces and hands the bytes out as asked, so that a
// log's bytes cost one system call, not one a byte. The only reader of its
// link: what it holds is what the link has sent and no one has taken.
class BufferedReader {
public:
    BufferedReader(transport::ByteTransport& link, transport::WaitContext& waits) : link_(link), waits_(waits) {}
    // Up to `max` bytes: what is held, else what the link brings by the deadline.
    transport::Io Read(void* out, size_t max, size_t* got, const transport::Deadline& deadline);
    // Drops what is held.
    void Clear() {
        at_ = end_ = 0;
        back_.clear();
    }
    size_t Held() const { return back_.size() + end_ - at_; }
    // Bytes to hand out again before any other (a refused log's).
    void PutBack(const uint8_t* bytes, size_t count) { back_.insert(back_.begin(), bytes, bytes + count); }
    transport::WaitContext& Waits() { return waits_; }

private:
    transport::ByteTransport& link_;
    transport::WaitContext& waits_;
    std::unique_ptr<uint8_t[]> piece_;  // made at the first read
    size_t at_ = 0, end_ = 0;
    std::vector<uint8_t> back_;
};

// Reads one log: finds the sync (a sliding window, so noise before it costs
// nothing but time), takes the header and then the message and CRC as they
// come, and checks them. A refused candidate (bad lengths, CRC) is read
// again from behind its sync, so the next sound log is found. Every phase
// shares the one budget. False when the budget ran out or the link failed.
// `io` (optional) gets the last wait's result: Failed when the link is gone.
bool ReadOem4Log(BufferedReader& reader, std::chrono::milliseconds budget, size_t limit, Oem4Log* log,
                 transport::Io* io = nullptr);

}  // namespace lissomar
