/*
 * Builds and recognises frames made of a start byte, an id, its complement, a payload length, the
 * payload and a 16-bit sum. Encode lays out the header and Seal completes it; FrameAt tests bytes
 * already in memory, while ReadFrame hunts through a byte source. The reader puts the bytes of a
 * failed candidate into a pushback queue that Next empties before it touches the source, so a
 * frame starting inside a false one is still found.
 */
#include "platform/protocol/ncmc.h"

#include <algorithm>

#include "platform/os/clock.h"
#include "platform/protocol/checksum.h"

namespace ncmc {

uint16_t FrameSum(const uint8_t* frame, size_t length) { return checksum::Sum16(frame, length); }

bool Seal(std::vector<uint8_t>& frame)
{
    if (frame.size() < kHeaderSize || frame.size() > kMaxFrame)
        return false;
    // Set before summing, because the sum covers the length byte too. The frame must come without
    // sum bytes, or they would be counted as payload.
    frame[3] = static_cast<uint8_t>(frame.size() - kHeaderSize);
    const uint16_t sum = FrameSum(frame.data(), frame.size());
    // Low byte first, as FrameAt and ReadFrame expect: a sum of 0x01DD is sent as DD 01.
    frame.push_back(static_cast<uint8_t>(sum & 0xFF));
    frame.push_back(static_cast<uint8_t>(sum >> 8));
    return true;
}

std::vector<uint8_t> Encode(uint8_t id, std::span<const uint8_t> payload)
{
    if (payload.size() > kMaxPayload)
        return {};
    // The complement lets a reader test a header before the payload arrives: id 0x10 is followed
    // by 0xEF. The last 0 is filled in by Seal.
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
    // The returned length leaves out the sum bytes, so the next frame starts kSumSize further on.
    // 0 stands for a bad frame and for one still incomplete.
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

NcmcReader::Status NcmcReader::ReadFrame(std::vector<uint8_t>& frame, size_t limit, std::chrono::milliseconds syncBound)
{
    os::Clock& clock = os::CurrentClock();
    for (;;) {
        if (source_.cancelled && source_.cancelled())
            return Status::kCancelled;
        // The bound starts anew on each outer pass, but false headers within one pass share it.
        const auto t0 = clock.Monotonic();
        frame.clear();
        uint8_t b = 0;
        // Hunt for a start byte whose header is sound.
        for (;;) {
            do {
                if (!Next(&b))
                    return Status::kReadFailed;
                if (b != kStart && clock.Monotonic() - t0 > syncBound)
                    return Status::kSyncTimeout;
            } while (b != kStart);
            frame.assign(1, b);
            bool sound = true;
            for (int i = 1; i < 4; ++i) {
                if (!Next(&b))
                    return Status::kReadFailed;
                frame.push_back(b);
            }
            sound = frame[2] == static_cast<uint8_t>(255 - frame[1]);
            if (sound)
                break;
            // Skipped byte by byte: what followed the start byte is looked at again.
            if (pushback_.size() + 3 > kPushbackSize)
                return Status::kOverflow;
            // Put in front of older pushback to keep stream order. If one of the three is a start
            // byte, the hunt stops there next.
            pushback_.insert(pushback_.begin(), frame.begin() + 1, frame.end());
        }
        const size_t n = kHeaderSize + frame[3];
        while (frame.size() < n) {
            if (!Next(&b))
                return Status::kReadFailed;
            frame.push_back(b);
        }
        uint8_t lo = 0, hi = 0;
        if (!Next(&lo) || !Next(&hi))
            return Status::kReadFailed;
        const uint16_t sum = static_cast<uint16_t>(lo | hi << 8);
        // A frame over the limit is treated like one with a wrong sum, and the hunt goes on.
        if (sum == FrameSum(frame.data(), n) && n - 2 <= limit)
            return Status::kOk;
        // Read again from the next start byte; the sum bytes are dropped.
        const auto next = std::find(frame.begin() + 1, frame.end(), kStart);
        // The search begins after the failed start byte, so each retry has fewer bytes to look at
        // again. With no other start byte, keep is 0.
        const size_t keep = static_cast<size_t>(frame.end() - next);
        if (pushback_.size() + keep > kPushbackSize)
            return Status::kOverflow;
        pushback_.insert(pushback_.begin(), next, frame.end());
    }
}

}  // namespace ncmc
