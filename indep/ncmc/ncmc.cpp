/*
 * Builds checksummed frames and cuts them out of a byte stream. Encode lays out header and payload
 * and leaves length and sum to Seal; FrameAt is the matching check, which the reader's framer
 * rules use as well. ReadFrame first drains what the framer already holds and only then reads one
 * more byte from the link. It passes the limit to the check through limit_ and hears of refusals
 * through wholeRefused_, so both are set before the framer runs.
 */
#include "indep/ncmc/ncmc.h"

#include <optional>
#include <string>

#include "platform/os/clock.h"
#include "platform/protocol/checksum.h"

namespace ncmc {

uint16_t FrameSum(const uint8_t* frame, size_t length) { return checksum::Sum16(frame, length); }

bool Seal(std::vector<uint8_t>& frame)
{
    if (frame.size() < kHeaderSize || frame.size() > kMaxFrame)
        return false;
    // The length goes in before summing because the sum covers it; the size check above keeps it
    // within one byte.
    frame[3] = static_cast<uint8_t>(frame.size() - kHeaderSize);
    const uint16_t sum = FrameSum(frame.data(), frame.size());
    // For id 45 without payload: 0x01 + 0x2D + 0xD2 + 0x00 = 0x0100, sent as 0x00, 0x01.
    frame.push_back(static_cast<uint8_t>(sum & 0xFF));
    frame.push_back(static_cast<uint8_t>(sum >> 8));
    return true;
}

std::vector<uint8_t> Encode(uint8_t id, std::span<const uint8_t> payload)
{
    if (payload.size() > kMaxPayload)
        return {};
    std::vector<uint8_t> frame = {kStart, id, static_cast<uint8_t>(255 - id), 0};
    frame.insert(frame.end(), payload.begin(), payload.end());
    Seal(frame);
    return frame;
}

size_t FrameAt(std::span<const uint8_t> bytes)
{
    if (bytes.size() < kHeaderSize || bytes[0] != kStart || bytes[2] != static_cast<uint8_t>(255 - bytes[1]))
        return 0;
    const size_t n = kHeaderSize + bytes[3];
    if (bytes.size() < n + kSumSize)
        return 0;
    const uint16_t sum = static_cast<uint16_t>(bytes[n] | bytes[n + 1] << 8);
    return sum == FrameSum(bytes.data(), n) ? n : 0;
}

NcmcReader::NcmcReader(Source source)
    : source_(std::move(source)),
      framer_([this] {
          protocol::Framer::Rules rules;
          rules.sync = std::string(1, static_cast<char>(kStart));
          rules.headerLength = kHeaderSize;
          rules.frameLength = [](const uint8_t* h) -> std::optional<size_t> {
              if (h[2] != static_cast<uint8_t>(255 - h[1]))
                  return std::nullopt;
              return kHeaderSize + h[3] + kSumSize;
          };
          rules.check = [this](const uint8_t* frame, size_t length) {
              const size_t n = length - kSumSize;
              // n leaves out the sum, so a limit of 20 takes frames up to n = 22, a payload of 18
              // bytes.
              const bool taken = FrameAt({frame, length}) == n && n - 2 <= limit_;
              wholeRefused_ = wholeRefused_ || !taken;
              return taken;
          };
          rules.maxFrame = kMaxFrame + kSumSize;
          return rules;
      }())
{
}

NcmcReader::Status NcmcReader::ReadFrame(std::vector<uint8_t>& frame, size_t limit, std::chrono::milliseconds syncBound)
{
    os::Clock& clock = source_.clock ? *source_.clock : os::CurrentClock();
    auto t0 = clock.Monotonic();
    limit_ = limit;
    wholeRefused_ = false;
    // Starting one off the real count makes the first pass poll for cancellation too.
    for (uint64_t looked = framer_.Rejected() + 1;;) {
        // At the start and after each refused candidate.
        if (framer_.Rejected() != looked && source_.cancelled && source_.cancelled())
            return Status::kCancelled;
        looked = framer_.Rejected();
        if (auto whole = framer_.Next()) {
            frame.assign(whole->begin(), whole->end() - kSumSize);
            return Status::kOk;
        }
        // A refused header keeps the sync bound running; a whole candidate
        // refused starts it again.
        if (wholeRefused_) {
            t0 = clock.Monotonic();
            wholeRefused_ = false;
        }
        uint8_t b = 0;
        if (!source_.readByte(&b))
            return Status::kReadFailed;
        // The bound applies only between candidates: a start byte, or a byte that continues a
        // pending candidate, is fed however late it comes.
        if (framer_.Pending() == 0 && b != kStart && clock.Monotonic() - t0 > syncBound)
            return Status::kSyncTimeout;
        framer_.Feed(&b, 1);
    }
}

}  // namespace ncmc
