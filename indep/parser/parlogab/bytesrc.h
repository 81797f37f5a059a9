#pragma once
// Byte-wise reading of an input stream through a buffer of our own, with a
// running offset. Framing asks for the position after every byte and seeks
// back after every failed record; both stay in memory here, so scanning a
// large file that holds nothing of interest costs one pass of plain reads.

#include <cstdint>
#include <istream>
#include <memory>
#include <string>
#include <string_view>

class VByteSource {
public:
    static constexpr int kEnd = -1;

    VByteSource() = default;
    // Reads from the stream's current position, which becomes Position().
    void Attach(std::istream* stream);

    // The next byte (0-255), or kEnd at the end of the data or on a read error.
    int Get() {
        if (index_ < length_)
            return static_cast<unsigned char>(buffer_[index_++]);
        return Refill() ? static_cast<unsigned char>(buffer_[index_++]) : kEnd;
    }
    // Offset of the next byte from the start of the stream.
    int64_t Position() const { return start_ + static_cast<int64_t>(index_); }
    // Moves to an absolute offset; false when the stream cannot go there.
    bool Seek(int64_t position);
    // Reads up to count bytes; returns how many were there.
    int Read(char* out, int count);
    // The bytes up to the next line feed, which is taken but not kept, into
    // line; a line of `most` bytes ends there and the byte behind it is left.
    // False at the end of the data (nothing taken).
    bool GetLine(std::string& line, size_t most);
    // Passes over buffered bytes that are none of `starts`, up to the offset
    // `before` at most: framing then looks at each byte that could open a
    // record only, not at every byte of a file of other data.
    void SkipToAny(std::string_view starts, int64_t before);
    // Copies bytes into out up to the next line feed, which is taken but not
    // copied, or until `most` bytes are copied; returns the bytes taken.
    int TakeLine(char* out, int most, int* copied);
    // Total size of the underlying data, or -1 when it cannot be told.
    int64_t Size();
    // Bytes from the current position to the end (0 when the size is unknown).
    int64_t Remaining() {
        const int64_t size = Size();
        return size > Position() ? size - Position() : 0;
    }

private:
    bool Refill();

    std::istream* stream_ = nullptr;
    std::unique_ptr<char[]> buffer_;  // filled by reads only, never cleared
    size_t capacity_ = 0;
    int64_t start_ = 0;    // stream offset of buffer_[0]
    size_t length_ = 0;    // valid bytes in buffer_
    size_t index_ = 0;     // next byte to hand out
    bool broken_ = false;  // the stream failed other than at its end
    int64_t size_ = -2;    // -2: not asked yet
};
