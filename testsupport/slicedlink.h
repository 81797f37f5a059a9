#pragma once
// A peer for the fuzz targets of reply loops: the input's bytes handed out
// as a line delivers them, in slices whose sizes the input chooses, with a
// look that finds nothing between two slices; after the last slice the peer
// hangs up (a read fails), so no run waits out every time-out of a silent
// line. What is written is taken whole and dropped.
//
// Layout of the input: byte 0 gives the number k of size bytes (0..15),
// the next k bytes the slice sizes (1..256 each, used in turn; none: the
// whole stream at once), then the stream.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/transport/transport.h"

namespace fuzzinput {

class SlicedLink final : public transport::ByteTransport {
public:
    SlicedLink(const uint8_t* data, size_t size) {
        const size_t k = size == 0 ? 0 : std::min<size_t>(data[0] & 15, size - 1);
        sizes_ = size == 0 ? data : data + 1;
        sizeCount_ = k;
        stream_ = size == 0 ? data : data + 1 + k;
        size_ = size == 0 ? 0 : size - 1 - k;
        NextSlice();
    }

    long ReadNow(void* buffer, size_t max) override {
        if (at_ == size_)
            return -1;
        if (gap_)
            return 0;
        const size_t n = std::min({max, left_, size_ - at_});
        std::memcpy(buffer, stream_ + at_, n);
        at_ += n;
        left_ -= n;
        if (left_ == 0) {
            NextSlice();
            gap_ = true;
        }
        return static_cast<long>(n);
    }
    long WriteNow(const void*, size_t length) override { return static_cast<long>(length); }
    bool PollReady(transport::Direction direction, transport::Millis) override {
        if (direction == transport::Direction::Out)
            return true;
        // The pause between slices is one look that finds nothing.
        const bool ready = !gap_;
        gap_ = false;
        return ready;
    }
    int InputCount() override { return gap_ ? 0 : static_cast<int>(std::min(left_, size_ - at_)); }
    int OutputCount() override { return 0; }
    void PurgeInput() override {}
    void PurgeOutput() override {}

    bool Exhausted() const { return at_ == size_; }

private:
    void NextSlice() {
        left_ = sizeCount_ == 0 ? size_ : size_t{sizes_[slice_++ % sizeCount_]} + 1;
    }

    const uint8_t* sizes_;
    size_t sizeCount_;
    const uint8_t* stream_;
    size_t size_;
    size_t at_ = 0;
    size_t left_ = 0;
    size_t slice_ = 0;
    bool gap_ = false;
};

}  // namespace fuzzinput
