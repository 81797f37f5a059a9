/*
 * Collects stream bytes in one buffer and cuts whole frames off its front. Feed appends at the
 * back, Next drops what cannot begin a frame and returns the first one that passes the rules, and
 * Missing sizes the following read. Missing takes the buffer's front for a header, so it relies on
 * Next having run since the last Feed.
 */
#include "platform/protocol/framer.h"

#include <algorithm>
#include <stdexcept>

namespace protocol {

Framer::Framer(Rules rules) : rules_(std::move(rules)) {
    if (rules_.headerLength < rules_.sync.size() || !rules_.frameLength)
        throw std::invalid_argument("Framer: a length rule covering the sync pattern is needed");
}

void Framer::Feed(const uint8_t* data, size_t n) { buffer_.insert(buffer_.end(), data, data + n); }

void Framer::Drop(size_t n, bool candidate) {
    buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<long>(n));
    if (candidate) {
        ++rejected_;
        ++skipped_;
    } else {
        skipped_ += n;
    }
}

size_t Framer::Missing() const {
    if (buffer_.size() < rules_.headerLength)
        return rules_.headerLength - buffer_.size();
    const std::optional<size_t> length = rules_.frameLength(buffer_.data());
    // With 5 bytes held of a 12-byte frame this gives 7. A refused or already covered length still
    // gives 1, so a read sized by it is not empty.
    return length && *length > buffer_.size() ? *length - buffer_.size() : 1;
}

std::optional<Framer::Frame> Framer::Next() {
    const auto* sync = reinterpret_cast<const uint8_t*>(rules_.sync.data());
    const size_t syncLength = rules_.sync.size();
    for (;;) {
        // Up to the next sync; a partial sync at the end is kept.
        auto at = std::search(buffer_.begin(), buffer_.end(), sync, sync + syncLength);
        size_t start = static_cast<size_t>(at - buffer_.begin());
        if (at == buffer_.end() && syncLength > 0) {
            size_t keep = 0;
            // The longest tail that begins the sync wins: for sync 7E 5A, the buffer 01 02 7E
            // keeps 1 byte and drops 2.
            for (size_t k = std::min(syncLength - 1, buffer_.size()); k > 0 && !keep; --k)
                if (std::equal(buffer_.end() - static_cast<long>(k), buffer_.end(), sync))
                    keep = k;
            start = buffer_.size() - keep;
        }
        if (start > 0)
            Drop(start, false);
        if (buffer_.size() < rules_.headerLength)
            return std::nullopt;
        std::optional<size_t> length = rules_.frameLength(buffer_.data());
        // The upper bound also limits how long a false header can hold up the stream, since its
        // claimed length is awaited before the check runs.
        if (!length || *length < rules_.headerLength || *length > rules_.maxFrame) {
            Drop(1, true);
            continue;
        }
        if (buffer_.size() < *length)
            return std::nullopt;
        if (rules_.check && !rules_.check(buffer_.data(), *length)) {
            Drop(1, true);
            continue;
        }
        Frame frame(buffer_.begin(), buffer_.begin() + static_cast<long>(*length));
        buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<long>(*length));
        return frame;
    }
}

}  // namespace protocol
