#include "indep/ncmc/ncmc.h"

#include <algorithm>

#include "platform/os/clock.h"
#include "platform/protocol/checksum.h"

namespace ncmc {

uint16_t FrameSum(const uint8_t* frame, size_t length) { return checksum::Sum16(frame, length); }

bool Seal(std::vector<uint8_t>& frame)
{
    if (frame.size() < kHeaderSize || frame.size() > kMaxFrame)
        return false;
    frame[3] = static_cast<uint8_t>(frame.size() - kHeaderSize);
    const uint16_t sum = FrameSum(frame.data(), frame.size());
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

bool NcmcReader::Next(uint8_t* byte)
{
    if (!pushback_.empty()) {
        *byte = pushback_.front();
        pushback_.erase(pushback_.begin());
        return true;
    }
    return source_.readByte(byte);
}

bool NcmcReader::Reject(const std::vector<uint8_t>& candidate)
{
    const auto next = std::find(candidate.begin() + 1, candidate.end(), kStart);
    const size_t keep = static_cast<size_t>(candidate.end() - next);
    if (pushback_.size() + keep > kPushbackSize)
        return false;
    pushback_.insert(pushback_.begin(), next, candidate.end());
    return true;
}

NcmcReader::Status NcmcReader::ReadFrame(std::vector<uint8_t>& frame, size_t limit, std::chrono::milliseconds syncBound)
{
    os::Clock& clock = source_.clock ? *source_.clock : os::CurrentClock();
    auto t0 = clock.Monotonic();
    for (bool wholeCandidate = false;;) {
        if (source_.cancelled && source_.cancelled())
            return Status::kCancelled;
        // A refused header keeps the sync bound running; a whole candidate
        // refused starts it again.
        if (wholeCandidate)
            t0 = clock.Monotonic();
        frame.clear();
        uint8_t b = 0;
        do {
            if (!Next(&b))
                return Status::kReadFailed;
            if (b != kStart && clock.Monotonic() - t0 > syncBound)
                return Status::kSyncTimeout;
        } while (b != kStart);
        frame.push_back(b);
        // The header, then (when it is sound) the payload and the sum: all
        // of them are the candidate, read again from its next start byte
        // when it is refused.
        size_t whole = kHeaderSize;
        while (frame.size() < whole) {
            if (!Next(&b))
                return Status::kReadFailed;
            frame.push_back(b);
            if (frame.size() == kHeaderSize && frame[2] == static_cast<uint8_t>(255 - frame[1]))
                whole = kHeaderSize + frame[3] + kSumSize;
        }
        const size_t n = whole - kSumSize;
        if (whole > kHeaderSize && FrameAt(frame) == n && n - 2 <= limit) {
            frame.resize(n);
            return Status::kOk;
        }
        if (!Reject(frame))
            return Status::kOverflow;
        wholeCandidate = whole > kHeaderSize;
    }
}

}  // namespace ncmc
