#pragma once
// The 12-byte header of OEM3-style binary logs (and of the suite's own and the
// Zeiss logs in the same framing): sync AA 44 11, checksum byte, int32 message
// id, int32 total length; the body follows at offset 12.

#include <cstdint>

#include "classlib/base/ncexception.h"
#include "classlib/io/ncfile.h"

class NXBinaryLogHeader : public NCException {
public:
    enum : int { kReadFailed = 1, kBadSync = 3, kNegativeId = 4, kNegativeLength = 5 };
    explicit NXBinaryLogHeader(int code);
};

class NBinaryLogHeader {
public:
    static constexpr int kSize = 12;

    // Copies and checks the 12 bytes at raw (sync, then id, then length);
    // returns raw + 12, the first byte of the body.
    const unsigned char* Parse(const unsigned char* raw);
    // Reads and checks a header at the file's read position.
    void Read(NCFile& file);
    // As Read, false where Read throws: for probes that expect to fail.
    bool ReadValid(NCFile& file);

    unsigned char sync[3] = {0xAA, 0x44, 0x11};
    unsigned char checksum = 0;
    int32_t id = 0;
    int32_t length = 0;

private:
    // The NXBinaryLogHeader code of the first fault, 0 when none.
    int Fault() const;
    void Check() const;
};
