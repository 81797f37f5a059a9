#pragma once
// A peer for the tests of reply readers: its bytes handed out in the
// pieces given, each piece only after the reader has looked once and found
// nothing, as a line delivers an answer in parts; after the last piece the
// line stays silent. What the reader writes is kept; a purge of the input
// drops nothing (the answer is the one still to come).

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/transport/transport.h"

namespace testsupport {

class PiecesLink final : public transport::ByteTransport {
public:
    explicit PiecesLink(std::vector<std::string> pieces) : pieces_(std::move(pieces)) {}
    // `bytes` cut in two at `at`.
    static PiecesLink SplitAt(const std::string& bytes, size_t at) {
        return PiecesLink({bytes.substr(0, at), bytes.substr(at)});
    }

    long ReadNow(void* buffer, size_t max) override {
        Skip();
        if (held_ || piece_ >= pieces_.size())
            return 0;
        const std::string& piece = pieces_[piece_];
        const size_t n = std::min(max, piece.size() - at_);
        std::memcpy(buffer, piece.data() + at_, n);
        at_ += n;
        Skip();
        return static_cast<long>(n);
    }
    long WriteNow(const void* data, size_t length) override {
        written_.append(static_cast<const char*>(data), length);
        return static_cast<long>(length);
    }
    bool PollReady(transport::Direction direction, transport::Millis) override {
        if (direction == transport::Direction::Out)
            return true;
        Skip();
        if (held_) {
            held_ = false;
            return false;
        }
        return piece_ < pieces_.size();
    }
    int InputCount() override {
        Skip();
        return held_ || piece_ >= pieces_.size() ? 0 : static_cast<int>(pieces_[piece_].size() - at_);
    }
    int OutputCount() override { return 0; }
    void PurgeInput() override {}
    void PurgeOutput() override {}

    const std::string& Written() const { return written_; }
    // Bytes not handed out yet.
    size_t Left() const {
        size_t left = 0;
        for (size_t i = piece_; i < pieces_.size(); ++i)
            left += pieces_[i].size() - (i == piece_ ? at_ : 0);
        return left;
    }

private:
    // Moves past a piece handed out whole; the next is held until a look.
    void Skip() {
        while (piece_ < pieces_.size() && at_ == pieces_[piece_].size()) {
            ++piece_;
            at_ = 0;
            held_ = true;
        }
    }

    std::vector<std::string> pieces_;
    size_t piece_ = 0, at_ = 0;
    bool held_ = false;
    std::string written_;
};

}  // namespace testsupport
