#pragma once
// Protocol reads and exchanges on a byte transport, every wait bounded by a
// deadline of the session's clock: whole lines (the receivers' line rule),
// and blocks sent and received with their answers and retries.

#include <functional>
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

// The resync rule of replies that begin with a mark ("$PASHR", "OEM"):
// reads until the bytes just read are `mark`, passing over whatever came
// before it (noise, the tail of an earlier answer, a speed's garbage).
// Bytes in `skip` are never part of a mark (control bytes a receiver puts
// anywhere). Ok once the mark is read; Timeout when the deadline passes or
// `noise` bytes went by without it.
Io AwaitMark(ByteTransport& link, WaitContext& waits, const std::string& mark, size_t noise, const Deadline& deadline,
             const std::string& skip = {});
// The same with a wait that starts again at each byte: noise that keeps
// coming is read past (up to `noise` bytes) however long it takes.
Io AwaitMark(ByteTransport& link, WaitContext& waits, const std::string& mark, size_t noise, transport::Millis gap,
             const std::string& skip = {});
// Reads exactly `count` bytes, each waited for `gap` at most: an answer that
// keeps coming is read however long it takes. Nothing past them is read.
Io ReadCount(ByteTransport& link, WaitContext& waits, size_t count, transport::Millis gap, std::string* bytes);

inline constexpr uint8_t kAck = 0x06;
inline constexpr uint8_t kNak = 0x15;

// What the answer bytes of a block exchange mean; any other byte is noise.
struct Replies {
    std::string done{char(kAck)};
    std::string refused{char(kNak)};  // send the block again
    std::string stop;                 // the peer ends the exchange at once
};

struct ExchangeRules {
    int tries = 3;
    // For each answer (or block); with `perByte`, for each of its bytes.
    std::chrono::milliseconds replyWait{1000};
    Replies replies;
    // Answers and blocks may pause `replyWait` before each byte however long
    // they take; an answer is then given up after `answerReads` reads that
    // met silence or noise.
    bool perByte = false;
    int answerReads = 1;
    // A damaged or short block goes with what is queued behind it, so that
    // the block sent again is read from its start.
    bool dropDamaged = false;
    // Looked at before each try and after each block written; true stops
    // the exchange (a cancel that must not cut a wait short).
    std::function<bool()> stop;
};

enum class Exchange : uint8_t {
    Done,      // acknowledged (sending) or received and acknowledged
    Refused,   // the last try was refused (sending) or was damaged or cut short (receiving)
    NoAnswer,  // the last try met silence (or only noise)
    Ended,     // the peer's stop reply
    Stopped,   // the rules' stop, the session's idle work or cancel ended it
    Failed,    // the link failed
};

// Reads the answer to a block by the rules' replies: Done, Refused, Ended,
// or NoAnswer. *reply: the last byte read (0 when none came).
Exchange AwaitReply(ByteTransport& link, WaitContext& waits, const ExchangeRules& rules, uint8_t* reply = nullptr);
// Sends the block (waiting until it has left) and reads the answer; a
// refusal or silence sends it again, up to `tries` times.
Exchange SendBlock(ByteTransport& link, WaitContext& waits, const std::string& block, const ExchangeRules& rules,
                   uint8_t* reply = nullptr);
// Receives one block through the framer and answers ACK; a damaged or
// short block or silence is answered NAK (so the peer sends again), up to
// `tries` times. Nothing past the block is read.
Exchange ReceiveBlock(ByteTransport& link, WaitContext& waits, Framer& framer, const ExchangeRules& rules,
                      Framer::Frame* block);

}  // namespace protocol
