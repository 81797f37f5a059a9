// Lines and block exchanges read from a line that delivers any
// bytes in slices. A line read is exactly the bytes taken up to its end; no
// read takes more than arrived; every loop ends once the peer hangs up.
//
// Byte 0's high nibble picks the line rule (terminator and room); the rest
// of the input is the line's (testsupport/slicedlink.h).

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "platform/os/clock.h"
#include "platform/protocol/framer.h"
#include "platform/protocol/linkio.h"
#include "testsupport/fuzzinput.h"
#include "testsupport/slicedlink.h"

namespace {

using namespace std::chrono_literals;
using protocol::Exchange;
using transport::Io;

// A frame: 0x7E 0x5A, a length byte (of the body), the body, and the sum of
// the body's bytes; the sum is what the framer's check proves.
constexpr size_t kHeader = 3;
protocol::Framer::Rules BlockRules() {
    protocol::Framer::Rules rules;
    rules.sync = "\x7E\x5A";
    rules.headerLength = kHeader;
    rules.frameLength = [](const uint8_t* header) -> std::optional<size_t> { return kHeader + header[2] + 1; };
    rules.check = [](const uint8_t* frame, size_t length) {
        uint8_t sum = 0;
        for (size_t i = kHeader; i + 1 < length; ++i)
            sum = static_cast<uint8_t>(sum + frame[i]);
        return sum == frame[length - 1];
    };
    rules.maxFrame = 64;
    return rules;
}

void CheckFrame(const protocol::Framer::Frame& frame) {
    FUZZ_CHECK(frame.size() >= kHeader + 1 && frame.size() <= 64);
    FUZZ_CHECK(frame[0] == 0x7E && frame[1] == 0x5A && frame.size() == kHeader + frame[2] + 1u);
    uint8_t sum = 0;
    for (size_t i = kHeader; i + 1 < frame.size(); ++i)
        sum = static_cast<uint8_t>(sum + frame[i]);
    FUZZ_CHECK(sum == frame.back());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    static constexpr int kTerminators[] = {protocol::LineAssembler::kCrLf, '\n', '\r', ';'};
    const int terminator = kTerminators[(data[0] >> 4) & 3];
    const size_t room = (data[0] & 0x40) ? 8 : 80;

    os::ManualClock clock;
    transport::WaitContext waits(&clock);
    fuzzinput::SlicedLink link(data, size);
    (void)link.WriteNow("?", 1);  // the command the lines answer

    // Lines up to an empty one (then frames follow), or until one ends
    // otherwise than whole.
    for (int i = 0; i < 8; ++i) {
        const size_t before = link.Delivered();
        std::string line;
        bool full = false;
        const Io io = protocol::ReadLine(link, waits, terminator, room, waits.After(100ms), &line, &full);
        const size_t taken = link.Delivered() - before;
        const std::string read(reinterpret_cast<const char*>(link.Stream()) + before, taken);
        FUZZ_CHECK(line.size() <= room);
        if (io == Io::Ok && !full) {
            // The line and its end, nothing after it.
            const std::string end = terminator == protocol::LineAssembler::kCrLf ? "\r\n" : std::string(1, char(terminator));
            FUZZ_CHECK(read == line + end);
            if (line.empty())
                break;
        } else if (io == Io::Timeout) {
            // All that came, less a CR that may begin a CR LF still coming.
            FUZZ_CHECK(read == line || (terminator == protocol::LineAssembler::kCrLf && read == line + "\r"));
        } else if (full) {
            // Cut, not a byte lost: the rest is the next read's.
            FUZZ_CHECK(io == Io::Ok && line.size() == room && read == line);
        } else {
            FUZZ_CHECK(io == Io::Failed && link.Exhausted() && read.rfind(line, 0) == 0);
            break;
        }
    }

    protocol::Framer framer(BlockRules());
    protocol::Framer::Frame frame;
    protocol::ExchangeRules rules;
    rules.replyWait = 100ms;
    // Blocks received one try each up to an empty one (then the sent block
    // and a last received one follow).
    rules.tries = 1;
    for (int i = 0; i < 4; ++i) {
        if (protocol::ReceiveBlock(link, waits, framer, rules, &frame) != Exchange::Done)
            break;
        CheckFrame(frame);
        if (frame.size() == kHeader + 1)
            break;
    }
    rules.tries = 3;
    const size_t writes = link.Writes();
    const Exchange sent = protocol::SendBlock(link, waits, "block", rules);
    FUZZ_CHECK(link.Writes() - writes <= size_t(rules.tries));
    FUZZ_CHECK(sent != Exchange::Stopped);
    if (sent == Exchange::Done)
        FUZZ_CHECK(std::memchr(link.Stream(), protocol::kAck, link.Delivered()) != nullptr);

    const Exchange received = protocol::ReceiveBlock(link, waits, framer, rules, &frame);
    FUZZ_CHECK(received != Exchange::Stopped);
    if (received == Exchange::Done)
        CheckFrame(frame);
    return 0;
}
