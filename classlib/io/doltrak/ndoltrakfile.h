#pragma once
// Doltrak session files: frames of "$BIN", id (uint16), body length n
// (uint16), n body bytes, the 16-bit sum of the body bytes and two closing
// bytes, all little-endian. Frames are found behind garbage in either
// direction; bodies are handed out after their checksum is checked.

#include <cstdint>
#include <fstream>
#include <istream>
#include <memory>
#include <vector>

#include "classlib/base/ncexception.h"
#include "classlib/bufstr/nstring.h"
#include "classlib/io/ncfile.h"

namespace kestrova {

class NXDoltrakFile : public NCException {
public:
    enum : int { kBadCall = 1, kCannotOpen = 2 };
    explicit NXDoltrakFile(int code) : NCException(code, "", -1, nullptr, nullptr, nullptr) {}
};

class NDoltrakFile {
public:
    // NXDoltrakFile 2 when the file cannot be opened.
    void Open(const NString& name);
    // Mode 1 first frame, 2 next, 3 last, 4 previous (else NXDoltrakFile 1);
    // true when a whole frame was found; the file then stands at its body.
    bool FindMessage(int mode);
    // The current body into a buffer of `size` bytes; false at the end, for a
    // body larger than the buffer and for a wrong checksum. Either way the
    // frame counts as read; the next search starts behind it, or one byte
    // behind its start when it failed.
    bool ReadBody(unsigned char* body, int size);

    int Id() const { return id_; }
    int Length() const { return length_; }
    int64_t GetSize() const { return size_; }

    static bool IsAcceptedId(int id) { return id == 1 || id == 2 || (id >= 94 && id <= 99); }

private:
    // A frame header at offset, complete with its body and checksum.
    bool HeaderAt(int64_t offset);
    bool ScanForward(int64_t from);
    bool ScanBackward(int64_t before);

    // The scan buffer, kept between searches (a search runs per message).
    char* ScanBuffer(int64_t size);

    // The file, or the bytes an NCFileHold holds for its name.
    std::filebuf file_;
    std::shared_ptr<const std::vector<unsigned char>> held_;
    NCMemoryBuffer memory_;
    std::istream in_{nullptr};
    std::vector<char> scan_;
    int64_t size_ = 0;
    int64_t frame_ = -1;  // offset of the current frame, -1 none
    bool headerRead_ = false;
    bool bodyRead_ = false;
    bool damaged_ = false;  // the current frame's body failed
    int id_ = 0;
    int length_ = 0;
};

}  // namespace kestrova
