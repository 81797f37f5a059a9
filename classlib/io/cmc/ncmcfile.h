#pragma once
// Files of CMC message frames: 0x01, id, 255 - id, payload length n, n
// payload bytes, 16-bit little-endian sum of the header and payload bytes.
// Frames are found behind garbage in either direction; payloads are handed
// out after their checksum is checked.

#include <cstdint>
#include <fstream>
#include <memory>
#include <vector>

#include "classlib/base/ncexception.h"
#include "classlib/bufstr/nstring.h"
#include "classlib/io/ncfile.h"

namespace kestrova {

class NXCMCFile : public NCException {
public:
    enum : int { kCannotOpen = 3, kCannotRead = 4, kCannotSeek = 5 };
    explicit NXCMCFile(int code) : NCException(code, "", -1, nullptr, nullptr, nullptr) {}
};

// What a frame file reads: the file of the name, or bytes held in memory
// that the name stands for (its extension, the names shown). Files opened
// on the same bytes share them.
struct NCMCSource {
    // The bytes an NCFileHold holds for the name, if any.
    explicit NCMCSource(const NString& name) : name(name), bytes(NCHeldBytes(name)) {}
    NCMCSource(std::shared_ptr<const std::vector<unsigned char>> bytes, const NString& name)
        : name(name), bytes(std::move(bytes)) {}
    bool InMemory() const { return bytes != nullptr; }

    NString name;
    std::shared_ptr<const std::vector<unsigned char>> bytes;
};

class NCMCFile {
public:
    static constexpr int kMaxPayload = 255;
    // Bytes searched before the current position per backward step.
    static constexpr int kBackwardBlock = 1024;
    // Backwards the nearest whole frame (checksum right) wins over nearer
    // damaged or false headers, so that a false header inside an
    // observation's payload does not hide it; forwards a frame left unread
    // is stepped over only when it is whole.

    void Open(const NString& name) { Open(NCMCSource(name)); }
    void Open(const NCMCSource& source);
    void Rewind();
    // Mode 1 first frame, 2 next, 3 last, 4 previous (else NXCMCFile 5);
    // true when a frame header was read.
    bool ReadMessage(int mode);
    // The current frame's payload (Length() bytes) into a buffer of `size`
    // bytes; false at the end, for a payload larger than the buffer, or a
    // wrong checksum. Either way the frame counts as read: the searches go
    // on from its start (backwards) or behind it (forwards; one byte behind
    // its start when it failed).
    bool ReadBody(unsigned char* payload, int size);

    int Id() const { return header_[1]; }
    int Length() const { return header_[3]; }
    int64_t Tell() const;
    void Seek(int64_t offset);
    int64_t GetSize();
    // Bytes the forward scans stepped over between frames.
    int64_t SkippedBytes() const { return skipped_; }

    static bool IsHeader(const unsigned char* bytes);

private:
    bool ReadHeader();
    bool ScanForward();
    bool FindLastMessage();
    // Whether the frame whose header is at the offset lies in the file with
    // a right checksum; the position is kept.
    bool IsWholeFrame(int64_t offset, const unsigned char* header);
    void SeekOrThrow(int64_t offset);
    void CheckOpen() const;
    // The file's size from the stream (the only seeks besides a refill).
    int64_t StreamSize();
    // The bytes from the offset through a cache holding at least `need` of
    // them where the file has them, so that the searches read the file once
    // and never seek it per candidate frame; the count available in n.
    const unsigned char* ScanBytes(int64_t offset, int64_t need, int64_t& n);
    // Up to n bytes at the position into dst through the cache; the
    // position moves over what was read; the count read.
    int64_t ReadAt(unsigned char* dst, int64_t n);

    static constexpr int kScanBlock = 65536;
    std::vector<unsigned char> scan_;
    int64_t scanStart_ = 0;
    int64_t scanLength_ = 0;
    bool scanToEnd_ = false;  // the cache reaches the end of the file

    std::ifstream in_;
    // The bytes of a source held in memory; the searches read them in place.
    std::shared_ptr<const std::vector<unsigned char>> bytes_;
    // The reading position is kept here, not in the stream: a search tries
    // thousands of candidates and each seek of a stream is a system call.
    int64_t pos_ = 0;
    unsigned char header_[4] = {};
    int64_t frameStart_ = -1;  // offset of the current frame, -1 none
    bool headerPending_ = false;
    bool damaged_ = false;  // the current frame's body failed
    bool bodyRead_ = false;
    int64_t skipped_ = 0;
};

}  // namespace kestrova
