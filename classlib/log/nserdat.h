#pragma once
// Window of raw receiver output in which the scanner looks for messages, and
// the XOR checksum tests of OEM3-style logs.

#include <cstdint>

// 144 KiB of receiver output: bytes before the mark are consumed and are
// dropped the next time bytes are appended. Large enough for a 128 KiB read
// beside the longest message still waiting for its end.
class nSerDat {
public:
    static constexpr int kSize = 144 * 1024;

    nSerDat() { Clear(); }

    void Clear();
    // 0 when the n bytes were appended, 1 when they do not fit (nothing appended;
    // the consumed bytes have been dropped all the same).
    int Append(const unsigned char* data, int n);
    // For reading straight into the buffer: drops the consumed bytes as
    // Append does and returns where up to Room() bytes can be written; Grow
    // then counts the n bytes written there.
    unsigned char* Tail();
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
    const unsigned char* Data() const { return buffer_; }

private:
    void DropConsumed();

    unsigned char buffer_[kSize];
    int mark_;
    int readIndex_;
    int length_;
    int64_t baseOffset_;
};

// Checksum tests of OEM3-style logs. Results: 0 good, 1 wrong, 2 ASCII line
// without "*", 3 ASCII line not starting with "$", 4 binary not starting with 0xAA.
class nTestXor {
public:
    static unsigned char Compute(const unsigned char* data, int count);
    static int TestAscii(const char* text);
    static int TestBinary(const unsigned char* data, int count);
};
