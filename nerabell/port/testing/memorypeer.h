#pragma once
// A peer on a link in memory for the port's transfer classes: what the class
// reads is given by the test (at once, or once the class has written a given
// text), what it writes is kept. A read finds nothing at once instead of
// waiting, so time-outs pass at once.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <deque>
#include <string>
#include <utility>

namespace nerabell::port::testing {

class MemoryPeer {
public:
    std::string output;

    void Feed(const std::string& bytes) { input_ += bytes; }
    // `bytes` become readable once the output holds `trigger` (after the
    // place of the previous trigger).
    void FeedAfter(const std::string& trigger, const std::string& bytes) { pending_.push_back({trigger, bytes}); }

    int32_t Read(uint8_t* buffer, int32_t max) {
        Release();
        const size_t n = std::min(static_cast<size_t>(max), input_.size() - pos_);
        std::memcpy(buffer, input_.data() + pos_, n);
        pos_ += n;
        return static_cast<int32_t>(n);
    }
    int32_t Write(const uint8_t* data, int32_t length) {
        output.append(reinterpret_cast<const char*>(data), static_cast<size_t>(length));
        return length;
    }
    bool Waiting() {
        Release();
        return pos_ < input_.size();
    }
    // Drops what was fed and not yet read.
    void Purge() { pos_ = input_.size(); }

private:
    void Release() {
        while (!pending_.empty()) {
            auto at = output.find(pending_.front().first, searchFrom_);
            if (at == std::string::npos) break;
            searchFrom_ = at + pending_.front().first.size();
            input_ += pending_.front().second;
            pending_.pop_front();
        }
    }

    std::string input_;
    size_t pos_ = 0;
    size_t searchFrom_ = 0;
    std::deque<std::pair<std::string, std::string>> pending_;
};

}  // namespace nerabell::port::testing
