#include "platform/protocol/linkio.h"

namespace protocol {

namespace {

// A read outcome as the outcome of a whole exchange.
Exchange Ended(Io io) { return io == Io::Stopped ? Exchange::Stopped : Exchange::Failed; }

Io WriteAll(ByteTransport& link, WaitContext& waits, const std::string& bytes, const ExchangeRules& rules) {
    size_t written = 0;
    Io io = transport::Write(link, waits, bytes.data(), bytes.size(), &written, waits.After(rules.replyWait));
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

Io ReadFrame(ByteTransport& link, WaitContext& waits, Framer& framer, const Deadline& deadline,
             Framer::Frame* frame) {
    for (;;) {
        if (auto next = framer.Next()) {
            *frame = std::move(*next);
            return Io::Ok;
        }
        uint8_t buffer[256];
        size_t got = 0;
        Io io = transport::Read(link, waits, buffer, sizeof buffer, &got, deadline);
        if (io != Io::Ok)
            return io;
        framer.Feed(buffer, got);
    }
}

Exchange SendBlock(ByteTransport& link, WaitContext& waits, const std::string& block, const ExchangeRules& rules) {
    bool refused = false;
    for (int tries = 0; tries < rules.tries; ++tries) {
        if (Io io = WriteAll(link, waits, block, rules); io != Io::Ok)
            return Ended(io);
        const Deadline deadline = waits.After(rules.replyWait);
        for (;;) {
            uint8_t c = 0;
            size_t got = 0;
            Io io = transport::Read(link, waits, &c, 1, &got, deadline);
            if (io == Io::Timeout)
                break;
            if (io != Io::Ok)
                return Ended(io);
            if (c == rules.ack)
                return Exchange::Done;
            if (c == rules.nak) {
                refused = true;
                break;
            }
        }
    }
    return refused ? Exchange::Refused : Exchange::NoAnswer;
}

Exchange ReceiveBlock(ByteTransport& link, WaitContext& waits, Framer& framer, const ExchangeRules& rules,
                      Framer::Frame* block) {
    bool damaged = false;
    for (int tries = 0; tries < rules.tries; ++tries) {
        const uint64_t rejectedBefore = framer.Rejected();
        const Deadline deadline = waits.After(rules.replyWait);
        Io io = Io::Ok;
        // Until a frame, a damaged one, or the time runs out.
        while (framer.Rejected() == rejectedBefore) {
            if (auto next = framer.Next()) {
                *block = std::move(*next);
                Io answered = WriteAll(link, waits, std::string(1, static_cast<char>(rules.ack)), rules);
                return answered == Io::Ok ? Exchange::Done : Ended(answered);
            }
            if (framer.Rejected() != rejectedBefore)
                break;
            uint8_t buffer[256];
            size_t got = 0;
            io = transport::Read(link, waits, buffer, sizeof buffer, &got, deadline);
            if (io != Io::Ok)
                break;
            framer.Feed(buffer, got);
        }
        if (io != Io::Ok && io != Io::Timeout)
            return Ended(io);
        damaged = damaged || framer.Rejected() != rejectedBefore;
        if (Io answered = WriteAll(link, waits, std::string(1, static_cast<char>(rules.nak)), rules); answered != Io::Ok)
            return Ended(answered);
    }
    return damaged ? Exchange::Refused : Exchange::NoAnswer;
}

}  // namespace protocol
