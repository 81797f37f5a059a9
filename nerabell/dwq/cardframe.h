#pragma once
// The frames of the DWQ card readers' command protocol, without a port: the
// request frame as bytes, and a reader that checks a reply byte by byte, so
// the port code, the tests and the fuzz target share one parser.
//
// Request: STX, the command with 0x02/0x03/0x0F sent as 0x0F, byte|0x80,
// ETX, two uppercase hex digits of the checksum, CR LF. The checksum makes
// STX + command + ETX + checksum add up to 0 modulo 256.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace dwq {

inline constexpr uint8_t kStx = 0x02;
inline constexpr uint8_t kEtx = 0x03;
inline constexpr uint8_t kEscape = 0x0F;
// Bytes of a command the reply repeats.
inline constexpr size_t kEchoLength = 19;
// Largest frame the PC sends.
inline constexpr size_t kMaxFrame = 1024;

// Local result codes of an exchange (mapped like reader statuses).
inline constexpr int32_t kCommFailure = 33;
inline constexpr int32_t kChecksumMismatch = 37;
inline constexpr int32_t kCountMismatch = 38;

// The byte that makes `sum` (of STX, payload and ETX) add up to 0.
uint8_t FrameCheck(uint8_t sum);
// The frame of a command; empty when it does not fit kMaxFrame.
std::string EncodeFrame(std::string_view command);

// Checks one reply to `command`, fed byte by byte.
class ReplyReader {
public:
    enum class State { More, Done, Failed };

    // `capacity`: most data bytes the caller keeps (the rest fails the
    // reply); `wantData`: whether the caller asked for the data (the
    // command's count field is then checked).
    ReplyReader(std::string_view command, size_t capacity, bool wantData);

    State Feed(uint8_t byte);
    State state() const { return state_; }
    // After Done: the reader's status; after Failed: 33, 37 or 38.
    int32_t Result() const { return result_; }
    // The unescaped data of the reply (without ETX).
    const std::string& Data() const { return data_; }

    // Noise before the STX, and data bytes, are bounded so that a line that
    // never stops talking ends the reply.
    static constexpr size_t kMaxNoise = 4096;
    static constexpr size_t kMaxData = 1024;

private:
    enum class Step { Hunt, Echo, Comma1, YesNo, Comma2, Status, Data, Escaped, Check, Cr, Lf };
    State Fail(int32_t code);
    State Finish();

    std::string command_;
    size_t capacity_;
    bool wantData_;
    Step step_ = Step::Hunt;
    State state_ = State::More;
    size_t index_ = 0;
    size_t noise_ = 0;
    uint8_t sum_ = 0;
    int status_ = 0;
    int check_ = 0;
    int32_t result_ = 0;
    std::string data_;
};

}  // namespace dwq
