/*
 * Builds request frames for the card readers and checks their replies with a state machine that
 * needs no port. EncodeFrame turns a command into wire bytes; ReplyReader keeps the same command
 * and is fed the reply one byte at a time until it leaves State::More. Both directions sum the
 * unescaped bytes, so the escape marks do not count towards the checksum. Data() should be used
 * only once the state is Done, because data is gathered before its checksum is verified.
 */
#include "nerabell/dwq/cardframe.h"

#include "platform/os/hexdigits.h"
#include "platform/protocol/checksum.h"

namespace dwq {

uint8_t FrameCheck(uint8_t sum) { return static_cast<uint8_t>(-sum); }

std::string EncodeFrame(std::string_view command) {
    std::string frame;
    // Worst case: each command byte doubles, plus STX, ETX, two digits, CR and LF, which make the
    // 6.
    frame.reserve(command.size() * 2 + 6);
    frame += static_cast<char>(kStx);
    for (char c : command) {
        const auto byte = static_cast<uint8_t>(c);
        if (byte == kStx || byte == kEtx || byte == kEscape) {
            frame += static_cast<char>(kEscape);
            frame += static_cast<char>(byte | 0x80);
        } else {
            frame += c;
        }
    }
    frame += static_cast<char>(kEtx);
    const auto* bytes = reinterpret_cast<const uint8_t*>(command.data());
    // The sum runs over the raw command, not the escaped bytes. For the command "A" it is 0x02 +
    // 0x03 + 0x41 = 0x46, so the check is 0xBA.
    const uint8_t check = FrameCheck(checksum::Sum8(bytes, command.size(), kStx + kEtx));
    os::AppendHexByte(frame, check);
    frame += "\r\n";
    if (frame.size() > kMaxFrame)
        return {};
    return frame;
}

ReplyReader::ReplyReader(std::string_view command, size_t capacity, bool wantData)
    : command_(command), capacity_(capacity), wantData_(wantData) {}

ReplyReader::State ReplyReader::Fail(int32_t code) {
    result_ = code;
    state_ = State::Failed;
    return state_;
}

ReplyReader::State ReplyReader::Finish() {
    // The count field of a read command says how many bytes a full reply
    // carries (00 = 256). A successful reply must carry exactly that many:
    // an empty block is not a block of 256 bytes.
    if (wantData_ && status_ == 0 && command_.size() >= 19 && command_[16] == ',') {
        // The digits "10" ask for 16 bytes. A negative count, from a field that does not parse as
        // hex, skips the comparison.
        const int count = os::HexByte(command_[17], command_[18]);
        if (count >= 0) {
            const size_t expected = count == 0 ? 256 : static_cast<size_t>(count);
            if (data_.size() != expected)
                return Fail(kCountMismatch);
        }
    }
    result_ = status_;
    state_ = State::Done;
    return state_;
}

ReplyReader::State ReplyReader::Feed(uint8_t byte) {
    if (state_ != State::More)
        return state_;
    switch (step_) {
        case Step::Hunt:
            if (byte == kStx) {
                // A command shorter than kEchoLength is not echoed: its reply goes from STX
                // straight to the first comma.
                step_ = command_.size() >= kEchoLength ? Step::Echo : Step::Comma1;
                sum_ = kStx;
                index_ = 0;
            } else if (++noise_ > kMaxNoise) {
                return Fail(kCommFailure);
            }
            return state_;
        case Step::Echo:
            if (byte != static_cast<uint8_t>(command_[index_]))
                return Fail(kCommFailure);
            sum_ += byte;
            if (++index_ == kEchoLength)
                step_ = Step::Comma1;
            return state_;
        case Step::Comma1:
        case Step::Comma2:
            if (byte != ',')
                return Fail(kCommFailure);
            sum_ += byte;
            step_ = step_ == Step::Comma1 ? Step::YesNo : Step::Status;
            index_ = 0;
            return state_;
        case Step::YesNo:
            // This byte is summed but not judged, so either answer passes.
            sum_ += byte;
            step_ = Step::Comma2;
            return state_;
        case Step::Status: {
            const int digit = os::HexValue(static_cast<char>(byte));
            if (digit < 0)
                return Fail(kCommFailure);
            sum_ += byte;
            status_ = status_ * 16 + digit;
            if (++index_ == 2)
                step_ = Step::Data;
            return state_;
        }
        case Step::Data:
            if (byte == kEtx) {
                sum_ += byte;
                step_ = Step::Check;
                index_ = 0;
                return state_;
            }
            // The mark itself is neither stored nor summed, only the byte it introduces. 0x0F 0x83
            // thus becomes a data byte 0x03 that does not end the data.
            if (byte == kEscape) {
                step_ = Step::Escaped;
                return state_;
            }
            [[fallthrough]];
        case Step::Escaped: {
            const uint8_t value = step_ == Step::Escaped ? static_cast<uint8_t>(byte & 0x7F) : byte;
            step_ = Step::Data;
            // Tested before the byte is stored, so the data cannot outgrow kMaxData, nor capacity_
            // when the caller wants it.
            if (data_.size() >= kMaxData || (wantData_ && data_.size() >= capacity_))
                return Fail(kCommFailure);
            sum_ += value;
            data_ += static_cast<char>(value);
            return state_;
        }
        case Step::Check: {
            const int digit = os::HexValue(static_cast<char>(byte));
            if (digit < 0)
                return Fail(kChecksumMismatch);
            check_ = check_ * 16 + digit;
            if (++index_ == 2) {
                // A running sum of 0xC4 needs the digits 3C: 0xC4 + 0x3C = 0x100, whose low byte
                // is 0.
                if (static_cast<uint8_t>(sum_ + check_) != 0)
                    return Fail(kChecksumMismatch);
                step_ = Step::Cr;
            }
            return state_;
        }
        case Step::Cr:
            if (byte != '\r')
                return Fail(kCommFailure);
            step_ = Step::Lf;
            return state_;
        case Step::Lf:
            if (byte != '\n')
                return Fail(kCommFailure);
            return Finish();
    }
    return state_;
}

}  // namespace dwq
