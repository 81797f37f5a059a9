/*
 * Keeps a window of the stream in memory and serves bytes, lines and seeks from it. The window
 * covers length_ bytes from offset start_, and index_ is the next byte in it. Refill replaces the
 * whole window and reads on from where the stream stands, so the stream's own position must be
 * start_ + length_ whenever Refill runs. Seek and Size both keep to that rule.
 */
#include "indep/parser/parlogab/bytesrc.h"

#include <algorithm>
#include <cstring>

namespace {
// Reads start small and grow to kChunk: a parser made to probe a short file
// does not allocate and clear the whole chunk.
constexpr size_t kFirstChunk = 4 * 1024;
constexpr size_t kChunk = 64 * 1024;
}

// Forgets the old window and the cached size but keeps the buffer for reuse. A stream that cannot
// tell its position counts from 0.
void VByteSource::Attach(std::istream* stream) {
    stream_ = stream;
    length_ = index_ = 0;
    broken_ = false;
    size_ = -2;
    start_ = 0;
    if (stream_ != nullptr) {
        stream_->clear();
        const auto at = stream_->tellg();
        start_ = at < 0 ? 0 : static_cast<int64_t>(at);
    }
}

bool VByteSource::Refill() {
    if (stream_ == nullptr || broken_)
        return false;
    start_ += static_cast<int64_t>(length_);
    length_ = index_ = 0;
    // The capacity doubles from 4 KB with each refill until it reaches 64 KB.
    if (capacity_ < kChunk) {
        // Nothing of the buffer is kept over a refill.
        capacity_ = std::min(kChunk, std::max(kFirstChunk, 2 * capacity_));
        buffer_ = std::make_unique_for_overwrite<char[]>(capacity_);
    }
    stream_->read(buffer_.get(), static_cast<std::streamsize>(capacity_));
    length_ = static_cast<size_t>(stream_->gcount());
    // A short read at the end of the data sets the fail state, which is cleared so that later
    // seeks work. Only a bad stream blocks further refills, until the next Attach; bytes that did
    // arrive are still handed out.
    if (!*stream_) {
        if (stream_->bad())
            broken_ = true;
        stream_->clear();
    }
    return length_ > 0;
}

bool VByteSource::Seek(int64_t position) {
    if (position < 0 || stream_ == nullptr)
        return false;
    // The offset just behind the window counts as inside: the next read refills, and the stream
    // already stands there.
    if (position >= start_ && position <= start_ + static_cast<int64_t>(length_)) {
        index_ = static_cast<size_t>(position - start_);
        return true;
    }
    stream_->clear();
    if (!stream_->seekg(position)) {
        stream_->clear();
        return false;
    }
    start_ = position;
    length_ = index_ = 0;
    return true;
}

int VByteSource::Read(char* out, int count) {
    int done = 0;
    while (done < count) {
        if (index_ >= length_ && !Refill())
            break;
        const size_t n = std::min(static_cast<size_t>(count - done), length_ - index_);
        std::memcpy(out + done, buffer_.get() + index_, n);
        index_ += n;
        done += static_cast<int>(n);
    }
    return done;
}

// A last line without a line feed is still returned. With a limit of 5, "hello" and its line feed
// come out as "hello" and then an empty line, since the feed was left behind.
bool VByteSource::GetLine(std::string& line, size_t most) {
    line.clear();
    bool taken = false;
    // Whole runs of the buffer at a time: memchr finds the line feed.
    while (line.size() < most) {
        if (index_ >= length_ && !Refill())
            return taken;
        taken = true;
        const char* from = buffer_.get() + index_;
        const size_t n = std::min(length_ - index_, most - line.size());
        if (const void* feed = std::memchr(from, '\n', n)) {
            const auto k = static_cast<size_t>(static_cast<const char*>(feed) - from);
            line.append(from, k);
            index_ += k + 1;
            return true;
        }
        line.append(from, n);
        index_ += n;
    }
    return true;
}

// Stays within the window and does not refill. If no start byte is found it stops at the window's
// end or at `before`, so the caller has to go on from there.
void VByteSource::SkipToAny(std::string_view starts, int64_t before) {
    if (before <= start_ + static_cast<int64_t>(index_))
        return;
    size_t n = std::min(length_ - index_, static_cast<size_t>(before - start_) - index_);
    if (n == 0)
        return;
    const char* from = buffer_.get() + index_;
    // Each hit shortens n, so the search ends at the earliest of all the start bytes.
    for (const char c : starts)
        if (const void* hit = std::memchr(from, c, n))
            n = static_cast<size_t>(static_cast<const char*>(hit) - from);
    index_ += n;
}

// For "ab" and a line feed, copied is 2 and the result 3. An empty line therefore returns 1, which
// tells it from the end of the data, where the result is 0.
int VByteSource::TakeLine(char* out, int most, int* copied) {
    int taken = 0;
    *copied = 0;
    while (*copied < most) {
        if (index_ >= length_ && !Refill())
            break;
        const char* from = buffer_.get() + index_;
        const size_t n = std::min(length_ - index_, static_cast<size_t>(most - *copied));
        const void* feed = std::memchr(from, '\n', n);
        const size_t k = feed ? static_cast<size_t>(static_cast<const char*>(feed) - from) : n;
        std::memcpy(out + *copied, from, k);
        *copied += static_cast<int>(k);
        index_ += k;
        taken += static_cast<int>(k);
        if (feed) {
            ++index_;
            ++taken;
            break;
        }
    }
    return taken;
}

int64_t VByteSource::Size() {
    if (size_ != -2)
        return size_;
    // Set before trying, so that a failure is remembered and not tried again.
    size_ = -1;
    if (stream_ == nullptr)
        return -1;
    stream_->clear();
    const auto here = stream_->tellg();
    if (here < 0 || !stream_->seekg(0, std::ios::end)) {
        stream_->clear();
        return -1;
    }
    const auto end = stream_->tellg();
    // Refill reads on from the stream's position, so it has to be put back after the jump to the
    // end.
    stream_->seekg(here);
    size_ = end < 0 ? -1 : static_cast<int64_t>(end);
    return size_;
}
