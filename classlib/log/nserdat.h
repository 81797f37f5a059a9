#pragma once
// Window of raw receiver output in which the scanner looks for messages, and
// the XOR checksum tests of OEM3-style logs.

#include <cstdint>
#include <memory>

// Up to 144 KiB of receiver output: bytes before the mark are consumed and
// are dropped the next time bytes are appended. Large enough for a 128 KiB
// read beside the longest message still waiting for its end. The memory grows
// with the bytes held and is kept by Clear, so that a reader of a short file
// does not take the whole window and a reader that starts again reuses it.
// Bytes held in memory elsewhere the window views where they lie, however
// many.
class nSerDat {
public:
    static constexpr int kSize = 144 * 1024;
    // The first memory taken, and the least room Tail offers before growing.
    static constexpr int kFirstSize = 8 * 1024;

    nSerDat() = default;

    void Clear();
    // 0 when the n bytes were appended, 1 when they do not fit (nothing appended;
    // the consumed bytes have been dropped all the same).
    int Append(const unsigned char* data, int n);
    // For reading straight into the buffer: drops the consumed bytes as
    // Append does and returns where room bytes can be written, room being at
    // most want (itself at most Room()) and at least 1 while Room() is not 0;
    // Grow then counts the bytes written there. The memory grows only when
    // little of it is free, so a reader asks again while it fills the room.
    unsigned char* Tail(int want, int& room);
    int Room() const { return kSize - length_; }
    void Grow(int n);
    // Delivers n bytes at the read index into out (null: skip them); 1 and no
    // change when fewer than n bytes are buffered.
    int Read(unsigned char* out, int n);
    // Bytes since the start of the stream up to the read index. 64-bit so that
    // positions in files above 2 GB stay right.
    int64_t GetStreamPos() const { return baseOffset_ + readIndex_; }
    void Commit() { mark_ = readIndex_; }
    void Rewind() { readIndex_ = mark_; }
    void SeekFromMark(int k);
    // Pointer to buffer byte i; raises NCException -1 for an index outside the
    // valid bytes.
    const unsigned char* At(int i) const;
    void SetMark(int i);

    int Mark() const { return mark_; }
    int ReadIndex() const { return readIndex_; }
    int Length() const { return length_; }
    int64_t BaseOffset() const { return baseOffset_; }
    void SetBaseOffset(int64_t offset) { baseOffset_ = offset; }
    // Unchecked view of the valid bytes for the scanner's own framing loops.
    const unsigned char* Data() const { return view_ ? view_ : buffer_.get(); }

    // Takes the n bytes at `data`, which outlive the window's use of them, as
    // the bytes after the consumed ones, where they lie: nothing is copied.
    // Only when every byte held has been consumed; the next Append or Tail
    // copies what is left of them into the window's own memory.
    void View(const unsigned char* data, int n);
    bool IsView() const { return view_ != nullptr; }

private:
    void DropConsumed();
    // Memory for at least `need` bytes in all (at most kSize).
    void Reserve(int need);

    std::unique_ptr<unsigned char[]> buffer_;
    const unsigned char* view_ = nullptr;
    int capacity_ = 0;
    int mark_ = 0;
    int readIndex_ = 0;
    int length_ = 0;
    int64_t baseOffset_ = 0;
};

// Checksum tests of OEM3-style logs. Results: 0 good, 1 wrong, 2 ASCII line
// without "*", 3 ASCII line not starting with "$", 4 binary not starting with 0xAA.
class nTestXor {
public:
    static unsigned char Compute(const unsigned char* data, int count);
    static int TestAscii(const char* text);
    static int TestBinary(const unsigned char* data, int count);
};
