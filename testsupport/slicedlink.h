#pragma once
// A peer for the fuzz targets of reply loops: the input's bytes handed out
// as a line delivers them, in slices whose sizes the input chooses. The
// peer speaks only when spoken to: nothing comes before the first write,
// and a slice may hold the next one back until the next write (the reply
// to the next command) or only until the next look that finds nothing.
// After the last slice the peer hangs up (a read fails), so no run waits
// out every time-out of a silent line. What is written is dropped.
//
// Layout of the input: byte 0 gives the number k of size bytes (0..15),
// the next k bytes the slices, used in turn: bits 0-6 the size less one
// (1..128 bytes), bit 7 set when the slice waits for a write (else for a
// look); the first always waits for the first write. No size bytes: the
// whole stream after the first write. Then the stream.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/transport/transport.h"

// The harness's own branches are no coverage worth finding, and their
// counting would cost much of each run.
#if defined(__clang__)
#define FUZZINPUT_HARNESS __attribute__((no_sanitize("coverage")))
#else
#define FUZZINPUT_HARNESS
#endif

namespace fuzzinput {

class SlicedLink final : public transport::ByteTransport {
public:
    FUZZINPUT_HARNESS SlicedLink(const uint8_t* data, size_t size) {
        if (size == 0)
            return;
        sizeCount_ = std::min<size_t>(data[0] & 15, size - 1);
        sizes_ = data + 1;
        stream_ = data + 1 + sizeCount_;
        size_ = size - 1 - sizeCount_;
        NextSlice();
    }

    FUZZINPUT_HARNESS long ReadNow(void* buffer, size_t max) override {
        if (at_ == size_)
            return -1;
        if (held_ != Hold::kNone)
            return 0;
        const size_t n = std::min({max, left_, size_ - at_});
        std::memcpy(buffer, stream_ + at_, n);
        at_ += n;
        left_ -= n;
        if (left_ == 0)
            NextSlice();
        return static_cast<long>(n);
    }
    FUZZINPUT_HARNESS long WriteNow(const void*, size_t length) override {
        held_ = Hold::kNone;
        ++writes_;
        return static_cast<long>(length);
    }
    FUZZINPUT_HARNESS bool PollReady(transport::Direction direction, transport::Millis) override {
        if (direction == transport::Direction::Out)
            return true;
        if (held_ == Hold::kUntilLook) {
            held_ = Hold::kNone;
            return false;
        }
        return held_ == Hold::kNone;
    }
    FUZZINPUT_HARNESS int InputCount() override {
        return held_ != Hold::kNone ? 0 : static_cast<int>(std::min(left_, size_ - at_));
    }
    FUZZINPUT_HARNESS int OutputCount() override { return 0; }
    FUZZINPUT_HARNESS void PurgeInput() override {}
    FUZZINPUT_HARNESS void PurgeOutput() override {}

    FUZZINPUT_HARNESS bool Exhausted() const { return at_ == size_; }
    // The stream and how much of it has been handed out, for targets that
    // check a reply read against what was sent.
    FUZZINPUT_HARNESS const uint8_t* Stream() const { return stream_; }
    FUZZINPUT_HARNESS size_t Delivered() const { return at_; }
    FUZZINPUT_HARNESS size_t Writes() const { return writes_; }

private:
    enum class Hold : uint8_t { kNone, kUntilLook, kUntilWrite };

    FUZZINPUT_HARNESS void NextSlice() {
        if (sizeCount_ == 0) {
            left_ = size_;
            return;
        }
        const uint8_t spec = sizes_[slice_++ % sizeCount_];
        left_ = size_t{spec & 0x7Fu} + 1;
        // The first slice waits for the first write whatever it says.
        if (slice_ > 1)
            held_ = spec & 0x80 ? Hold::kUntilWrite : Hold::kUntilLook;
    }

    const uint8_t* sizes_ = nullptr;
    size_t sizeCount_ = 0;
    const uint8_t* stream_ = nullptr;
    size_t size_ = 0;
    size_t at_ = 0;
    size_t left_ = 0;
    size_t slice_ = 0;
    size_t writes_ = 0;
    Hold held_ = Hold::kUntilWrite;
};

}  // namespace fuzzinput
