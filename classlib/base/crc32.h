#pragma once
// The CRC-32 of OEM4-style receiver logs: the reflected polynomial 0xEDB88320
// started from 0 with no final inversion, and the checks of a binary log
// (stored CRC little-endian after the body) and of an ASCII log "#...*xxxxxxxx".

#include <cstdint>

class nTestCrc32 {
public:
    // kBadCrcField: the CRC after the last '*' is not eight hex digits ending
    // the line (a line end of LF, CR or CR LF may follow).
    enum AsciiResult : int { kValid = 0, kMismatch = 1, kNoAsterisk = 2, kNoHash = 3, kBadCrcField = 4 };

    virtual ~nTestCrc32() = default;

    static uint32_t Compute(const unsigned char* data, int count);
    // 0 when the CRC over the log including its stored CRC is 0, else 1.
    static int TestBinary(const unsigned char* log, int count);
    // One of AsciiResult.
    static int TestAscii(const char* log);
};
