/*
 * Reads lines, marks, counted bytes and acknowledged blocks from a byte transport, with its waits
 * under deadlines. Line and mark reads come in two forms over one template, which asks for a
 * deadline before each byte: a fixed one, or one that starts anew. SendBlock writes, drains and
 * then reads the answer byte; ReceiveBlock pulls a frame through the caller's Framer and writes
 * the answer itself. Both repeat up to the rules' tries. The Framer keeps unfinished bytes between
 * calls, so successive blocks of one stream belong to the same Framer.
 */
#include "platform/protocol/linkio.h"

#include <algorithm>

namespace protocol {

namespace {

// A read outcome as the outcome of a whole exchange.
Exchange Ended(Io io) { return io == Io::Stopped ? Exchange::Stopped : Exchange::Failed; }

// How long `bytes` take on the line at its speed (ten bits a byte; none
// for a link without a speed).
transport::Millis LineTimeOf(ByteTransport& link, size_t bytes) {
    const uint32_t baud = link.Baud();
    // 960 bytes at 9600 baud give 1000 ms. The product is formed in 64 bits so that a large block
    // does not overflow it, and fractions of a millisecond are cut off.
    return transport::Millis(baud ? uint64_t{bytes} * 10 * 1000 / baud : 0);
}

Io WriteAll(ByteTransport& link, WaitContext& waits, const std::string& bytes, const ExchangeRules& rules) {
    size_t written = 0;
    // The line time is added to the reply wait because a long block on a slow line may need more
    // than the reply wait just to be taken.
    Io io = transport::Write(link, waits, bytes.data(), bytes.size(), &written,
                             waits.After(rules.replyWait + LineTimeOf(link, bytes.size())));
    return io == Io::Timeout ? Io::Failed : io;  // a line that takes nothing for so long is stuck
}

// `deadline()` bounds the wait for each byte.
template <typename NextDeadline>
Io ReadLineBy(ByteTransport& link, WaitContext& waits, int terminator, size_t room, NextDeadline deadline,
              std::string* line, bool* full) {
    LineAssembler assembler(terminator, room);
    using Step = LineAssembler::Step;
    Io io = Io::Ok;
    Step step = Step::More;
    while (step == Step::More) {
        // Tested before the read, since a byte taken without room would be lost. A line of exactly
        // `room` bytes is therefore reported full with its end still queued, and the next read
        // then returns an empty line.
        if (assembler.Filled()) {
            step = assembler.Cut();
            break;
        }
        unsigned char c = 0;
        size_t got = 0;
        io = transport::Read(link, waits, &c, 1, &got, deadline());
        if (io == Io::Timeout)
            step = assembler.AtDeadline();
        if (io != Io::Ok)
            break;
        step = assembler.Take(c);
    }
    *line = assembler.Text();
    if (full)
        *full = step == Step::Full;
    // A cut line counts as Ok, and only *full tells it from a whole one. On a timeout or failure
    // the part read so far has already been handed over in *line.
    return step == Step::Full ? Io::Ok : io;
}

}  // namespace

Io ReadLine(ByteTransport& link, WaitContext& waits, int terminator, size_t room, const Deadline& deadline,
            std::string* line, bool* full) {
    return ReadLineBy(link, waits, terminator, room, [&] { return deadline; }, line, full);
}

Io ReadLine(ByteTransport& link, WaitContext& waits, int terminator, size_t room, transport::Millis gap,
            std::string* line, bool* full) {
    return ReadLineBy(link, waits, terminator, room, [&] { return waits.After(gap); }, line, full);
}

namespace {

// `deadline()` bounds the wait for each byte.
template <typename NextDeadline>
Io AwaitMarkBy(ByteTransport& link, WaitContext& waits, const std::string& mark, size_t noise, NextDeadline deadline,
               const std::string& skip) {
    std::string tail;
    for (size_t passed = 0; passed <= noise + mark.size();) {
        unsigned char c = 0;
        size_t got = 0;
        if (Io io = transport::Read(link, waits, &c, 1, &got, deadline()); io != Io::Ok)
            return io;
        // Skipped bytes neither enter the tail nor count as noise, so "OE", a skipped control byte
        // and "M" still match the mark "OEM".
        if (skip.find(static_cast<char>(c)) != std::string::npos)
            continue;
        ++passed;
        tail.push_back(static_cast<char>(c));
        // The tail slides one byte at a time, which finds a mark that begins inside a failed
        // start: after "OOE" the next "M" leaves "OEM".
        if (tail.size() > mark.size())
            tail.erase(0, 1);
        if (tail == mark)
            return Io::Ok;
    }
    return Io::Timeout;
}

}  // namespace

Io AwaitMark(ByteTransport& link, WaitContext& waits, const std::string& mark, size_t noise, const Deadline& deadline,
             const std::string& skip) {
    return AwaitMarkBy(link, waits, mark, noise, [&] { return deadline; }, skip);
}

Io AwaitMark(ByteTransport& link, WaitContext& waits, const std::string& mark, size_t noise, transport::Millis gap,
             const std::string& skip) {
    return AwaitMarkBy(link, waits, mark, noise, [&] { return waits.After(gap); }, skip);
}

Io ReadCount(ByteTransport& link, WaitContext& waits, size_t count, transport::Millis gap, std::string* bytes) {
    bytes->clear();
    while (bytes->size() < count) {
        char chunk[256];
        size_t got = 0;
        // Capped at what is still wanted, so nothing behind the count is consumed: for 600 bytes,
        // full reads take 256, 256 and 88.
        const Io io = transport::Read(link, waits, chunk, std::min(sizeof chunk, count - bytes->size()), &got,
                                      waits.After(gap));
        // Appended before the outcome is looked at, so the caller keeps the bytes that came ahead
        // of a timeout or failure.
        bytes->append(chunk, got);
        if (io != Io::Ok)
            return io;
    }
    return Io::Ok;
}

namespace {

// AwaitReply with the first wait longer by `before`: the time the block
// may still take to reach the peer.
Exchange AwaitReplyAfter(ByteTransport& link, WaitContext& waits, const ExchangeRules& rules, transport::Millis before,
                         uint8_t* reply) {
    const Replies& r = rules.replies;
    // Without perByte this one deadline covers the whole answer, and noise bytes do not extend it.
    const Deadline whole = waits.After(rules.replyWait + before);
    uint8_t last = 0;
    Exchange outcome = Exchange::NoAnswer;
    // The read count limits only the perByte form, where silence and noise each use up one read.
    // With answerReads 3, replyWait 1000 ms and `before` 200 ms, the waits are at most 1200, 1000
    // and 1000 ms.
    for (int reads = 0; !rules.perByte || reads < rules.answerReads; ++reads) {
        uint8_t c = 0;
        size_t got = 0;
        const Io io = transport::Read(link, waits, &c, 1, &got,
                                      rules.perByte ? waits.After(rules.replyWait + (reads == 0 ? before : transport::Millis(0)))
                                                    : whole);
        if (io == Io::Timeout) {
            if (!rules.perByte)
                break;
            continue;
        }
        if (io != Io::Ok) {
            outcome = Ended(io);
            break;
        }
        // Noise is recorded too, so *reply can hold a byte that is in none of the reply sets.
        last = c;
        const auto in = [c](const std::string& bytes) { return bytes.find(static_cast<char>(c)) != std::string::npos; };
        if (in(r.done) || in(r.refused) || in(r.stop)) {
            // A byte listed in several sets is taken as done first, then as refused, then as stop.
            outcome = in(r.done) ? Exchange::Done : in(r.refused) ? Exchange::Refused : Exchange::Ended;
            break;
        }
    }
    if (reply)
        *reply = last;
    return outcome;
}

}  // namespace

Exchange AwaitReply(ByteTransport& link, WaitContext& waits, const ExchangeRules& rules, uint8_t* reply) {
    return AwaitReplyAfter(link, waits, rules, transport::Millis(0), reply);
}

Exchange SendBlock(ByteTransport& link, WaitContext& waits, const std::string& block, const ExchangeRules& rules,
                   uint8_t* reply) {
    const auto stopped = [&] { return rules.stop && rules.stop(); };
    Exchange outcome = Exchange::NoAnswer;
    const transport::Millis lineTime = LineTimeOf(link, block.size());
    for (int tries = 0; tries < rules.tries; ++tries) {
        if (stopped())
            return Exchange::Stopped;
        // Taken before the write, so that the time spent writing and draining counts toward the
        // block's line time.
        const auto started = waits.Clock().Monotonic();
        if (Io io = WriteAll(link, waits, block, rules); io != Io::Ok)
            return Ended(io);
        // The answer is waited for once the block has left, which on a slow
        // line takes the block's line time (a line that holds it longer
        // leaves the rest to the answer's wait).
        if (Io io = transport::Drain(link, waits, waits.After(rules.replyWait + lineTime));
            io != Io::Ok && io != Io::Timeout)
            return Ended(io);
        if (stopped())
            return Exchange::Stopped;
        // A device that takes the block into a queue it does not count (a
        // USB adapter's) has not sent it yet: the block still takes its
        // line time.
        const auto spent =
            std::chrono::duration_cast<transport::Millis>(waits.Clock().Monotonic() - started);
        // Only the unspent line time is added: if a block of 1000 ms was written and drained in 50
        // ms, the first wait grows by 950 ms; if that took 1200 ms, by nothing.
        outcome = AwaitReplyAfter(link, waits, rules, std::max(transport::Millis(0), lineTime - spent), reply);
        // Refusal and silence are the only outcomes worth another try; done, the peer's stop and
        // link failures go straight to the caller.
        if (outcome != Exchange::Refused && outcome != Exchange::NoAnswer)
            return outcome;
    }
    return outcome;
}

Exchange ReceiveBlock(ByteTransport& link, WaitContext& waits, Framer& framer, const ExchangeRules& rules,
                      Framer::Frame* block) {
    // Done here means only that the answer byte was written. The ACK path returns it as the result
    // of the exchange, the NAK path takes it as leave to try again.
    const auto answer = [&](uint8_t byte) {
        const Io io = WriteAll(link, waits, std::string(1, static_cast<char>(byte)), rules);
        return io == Io::Ok ? Exchange::Done : Ended(io);
    };
    const uint8_t ack = rules.replies.done.empty() ? kAck : static_cast<uint8_t>(rules.replies.done[0]);
    const uint8_t nak = rules.replies.refused.empty() ? kNak : static_cast<uint8_t>(rules.replies.refused[0]);
    Exchange outcome = Exchange::NoAnswer;
    for (int tries = 0; tries < rules.tries; ++tries) {
        // The framer's count runs on across tries and calls, so damage in this try shows only as a
        // difference from this value.
        const uint64_t rejectedBefore = framer.Rejected();
        const Deadline whole = waits.After(rules.replyWait);
        Io io = Io::Ok;
        // Until a frame, a damaged one, or the time runs out. A frame may
        // begin inside a damaged one: its bytes are read before the answer.
        for (;;) {
            // Asked before any read, because the framer may already hold a whole frame, and
            // because Missing needs the buffer lined up on a candidate.
            if (auto next = framer.Next()) {
                *block = std::move(*next);
                // *block is filled before the ACK goes out, so it holds the frame even when
                // writing the answer fails.
                return answer(ack);
            }
            // After a rejected candidate the reading goes on while bytes are pending, as they may
            // begin a good frame; dropDamaged gives them up at once.
            if (framer.Rejected() != rejectedBefore && (rules.dropDamaged || framer.Pending() == 0))
                break;
            uint8_t buffer[256];
            size_t got = 0;
            io = transport::Read(link, waits, buffer, std::min(sizeof buffer, framer.Missing()), &got,
                                 rules.perByte ? waits.After(rules.replyWait) : whole);
            if (io != Io::Ok)
                break;
            framer.Feed(buffer, got);
        }
        if (io != Io::Ok && io != Io::Timeout)
            return Ended(io);
        // Pending bytes mean a block cut short. Noise without any part of a sync changes neither
        // value and counts as silence.
        const bool damaged = framer.Rejected() != rejectedBefore || framer.Pending() > 0;
        outcome = damaged ? Exchange::Refused : Exchange::NoAnswer;
        if (damaged && rules.dropDamaged) {
            // Both places must be emptied: the framer holds the bytes already read, the link those
            // still queued. Without dropDamaged the pending bytes stay and the next try continues
            // from them.
            framer.Clear();
            link.PurgeInput();
        }
        // Sent after the last failed try as well, so the peer may send a block again that this
        // call no longer reads.
        if (Exchange answered = answer(nak); answered != Exchange::Done)
            return answered;
    }
    return outcome;
}

}  // namespace protocol
