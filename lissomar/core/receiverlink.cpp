/*
 * Paces the talk with a receiver: commands are written and followed by a pause, and input is read
 * through one BufferedReader, shared by logs, text and draining. Bytes that one call leaves there
 * are seen by the next, whatever its kind, until PurgeInput drops them.
 */
#include "lissomar/core/receiverlink.h"

#include <string>

namespace lissomar {

namespace {
constexpr Millis kAfterCommand{200};
constexpr size_t kDrainChunk = 1024;
// A receiver that never stops sending must not hold a drain for ever.
constexpr int kMaxDrainRounds = 4096;
}  // namespace

bool ReceiverLink::SendCommand(std::string_view text) {
    size_t written = 0;
    const transport::Io io =
        transport::Write(transport_, waits_, text.data(), text.size(), &written, waits_.After(Millis(2000)));
    // The pause comes after a failed write too.
    Pause(kAfterCommand);
    return io == transport::Io::Ok && written == text.size();
}

void ReceiverLink::Drain() {
    char sink[kDrainChunk];
    // At 1024 bytes a round, the cap lets at most 4 MiB be discarded.
    for (int round = 0; round < kMaxDrainRounds; ++round) {
        Pause(kAfterCommand);
        size_t got = 0;
        if (reader_.Read(sink, sizeof sink, &got, waits_.After(LookTimeout())) != transport::Io::Ok || got == 0)
            return;
    }
}

bool ReceiverLink::ReadLog(Oem4Log* log, Millis budget, size_t limit) {
    // ReadLog alone sets lastIo_, so Gone() says nothing about text reads, drains or writes.
    return ReadOem4Log(reader_, budget, limit, log, &lastIo_);
}

std::string ReceiverLink::ReadText(size_t max, Millis budget) {
    std::string text(max, '\0');
    size_t held = 0;
    // One deadline covers all the reads, so a trickle of bytes can't stretch the budget.
    const transport::Deadline deadline = waits_.After(budget);
    while (held < max) {
        size_t got = 0;
        if (reader_.Read(text.data() + held, max - held, &got, deadline) != transport::Io::Ok)
            break;
        held += got;
    }
    text.resize(held);
    return text;
}

void ReceiverLink::PurgeInput() {
    // Both places must be emptied: the reader may hold bytes the transport has already given up.
    reader_.Clear();
    transport_.PurgeInput();
}

void ReceiverLink::Pause(Millis wait) { waits_.Clock().SleepFor(wait); }

}  // namespace lissomar
