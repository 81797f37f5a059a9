/*
 * Sends short text commands to a KOR instrument and judges its one-byte answers; CheckInstrument
 * chains two of them and reads the name line that follows the second.
 */
#include "nerabell/vmx/korline.h"

#include <cstring>
#include <string>

#include "nerabell/objects/commbase.h"
#include "platform/protocol/linkio.h"

namespace nerabell {

namespace {

constexpr int32_t kKorAnswerLine = 127;

}  // namespace

uint8_t KorLine::Answer() {
    uint8_t byte = 0;
    size_t got = 0;
    return transport::Read(link_, waits_, &byte, 1, &got, waits_.After(readWait_)) == transport::Io::Ok ? byte : 0;
}

int32_t KorLine::Command(const char* text, uint8_t expected) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text);
    const auto length = static_cast<int32_t>(std::strlen(text));
    port::PortWrite(port_, bytes, length);
    uint8_t answer = Answer();
    // There is one repeat only: a second NAK becomes the result, and silence is not retried.
    if (answer == kNak) {
        port::PortWrite(port_, bytes, length);
        answer = Answer();
    }
    if (answer == kNak)
        return kNak;
    return answer == expected ? expected : -1;
}

int32_t KorLine::CheckInstrument() {
    const int32_t xf = Command("Xf\r\n", kAck);
    if (xf != kAck)
        return xf == kNak ? kNak : -1;
    const int32_t a = Command("A\r\n", 'A');
    if (a != 'A')
        return a == kNak ? kNak : -1;
    std::string line;
    bool full = false;
    if (protocol::ReadLine(link_, waits_, protocol::LineAssembler::kCrLf, kKorAnswerLine - 1, readWait_, &line,
                           &full) != transport::Io::Ok ||
        full || line.size() < 5)
        return 0;
    // In "V1KOR6F 2.3" the characters 2 to 4, counted from 0, are KOR; the length check above
    // keeps compare within the line.
    return line.compare(2, 3, "KOR") == 0 ? kAck : 0;
}

}  // namespace nerabell
