#pragma once
// Protocol reads and exchanges on a byte transport, every wait bounded by a
// deadline of the session's clock: whole lines (the receivers' line rule),
// frames, and blocks sent and received with ACK/NAK and retries.

#include <string>

#include "platform/protocol/framer.h"
#include "platform/protocol/lineassembler.h"
#include "platform/transport/transport.h"

namespace protocol {

using transport::ByteTransport;
using transport::Deadline;
using transport::Io;
using transport::WaitContext;

// Reads one line by the LineAssembler rule (up to `room` bytes). Ok when
// the line ended, Timeout with the part read, or the transport's failure.
// *full: the line filled `room` before its end was read (the rest, its end
// too, stays queued for the next read). Bytes are taken one at a time, so
// nothing after the line is consumed.
Io ReadLine(ByteTransport& link, WaitContext& waits, int terminator, size_t room, const Deadline& deadline,
            std::string* line, bool* full = nullptr);
// The same with a wait that starts again at each byte: a line that keeps
// coming is read however long it takes, and a pause of `gap` ends it.
Io ReadLine(ByteTransport& link, WaitContext& waits, int terminator, size_t room, transport::Millis gap,
            std::string* line, bool* full = nullptr);

// Feeds the framer from the transport until it gives a frame.
Io ReadFrame(ByteTransport& link, WaitContext& waits, Framer& framer, const Deadline& deadline, Framer::Frame* frame);

inline constexpr uint8_t kAck = 0x06;
inline constexpr uint8_t kNak = 0x15;

struct ExchangeRules {
    int tries = 3;
    std::chrono::milliseconds replyWait{1000};  // for each answer (or block)
    uint8_t ack = kAck, nak = kNak;
};

enum class Exchange : uint8_t {
    Done,      // acknowledged (sending) or received and acknowledged
    Refused,   // every try was answered NAK (sending) or was damaged (receiving)
    NoAnswer,  // every try met silence
    Stopped,   // the session's idle work or cancel ended it
    Failed,    // the link failed
};

// Sends the block and waits for the peer's ACK; a NAK or silence sends it
// again, up to `tries` times. Other bytes in the answer are line noise.
Exchange SendBlock(ByteTransport& link, WaitContext& waits, const std::string& block, const ExchangeRules& rules);
// Receives one block through the framer and answers ACK; a damaged block or
// silence is answered NAK (so the peer sends again), up to `tries` times.
Exchange ReceiveBlock(ByteTransport& link, WaitContext& waits, Framer& framer, const ExchangeRules& rules,
                      Framer::Frame* block);

}  // namespace protocol
