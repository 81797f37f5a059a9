#pragma once
// Cuts a byte stream into frames that begin with a sync pattern, whose
// length the header gives and whose check must hold. A candidate that fails
// (a length out of range, a check that does not hold) is dropped from its
// first sync byte only, and the search for the next sync starts right after
// it: a frame hidden inside a damaged one is still found. Without a sync
// pattern the frames follow one another and each byte may begin one.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace protocol {

class Framer {
public:
    using Frame = std::vector<uint8_t>;
    struct Rules {
        std::string sync;         // the bytes every frame begins with
        size_t headerLength = 0;  // bytes the length rule needs (at least the sync)
        // The whole frame's length from its header; nullopt for a header that
        // cannot begin a frame.
        std::function<std::optional<size_t>(const uint8_t* header)> frameLength;
        // Whether a whole frame's check holds (none: every frame does).
        std::function<bool(const uint8_t* frame, size_t length)> check;
        size_t maxFrame = 4096;
    };

    explicit Framer(Rules rules);

    void Feed(const uint8_t* data, size_t n);
    // The next whole frame whose check holds, or nullopt until more bytes come.
    std::optional<Frame> Next();

    // The fewest bytes more that may complete the frame under way: reading
    // no more than this never takes a byte past a frame.
    size_t Missing() const;
    // Bytes held for the frame under way.
    size_t Pending() const { return buffer_.size(); }
    void Clear() { buffer_.clear(); }

    // Candidates dropped so far, and bytes passed over while searching.
    uint64_t Rejected() const { return rejected_; }
    uint64_t Skipped() const { return skipped_; }

private:
    void Drop(size_t n, bool candidate);

    Rules rules_;
    std::vector<uint8_t> buffer_;
    uint64_t rejected_ = 0, skipped_ = 0;
};

}  // namespace protocol
