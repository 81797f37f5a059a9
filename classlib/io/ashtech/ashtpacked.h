#pragma once
// The packed observation block of Ashtech-style raw files (U-files and HLQ
// files): a 4-bit mark, a 6-bit field of three times the satellite count,
// three passes over the satellites (C/A and L1; P1; P2 and L2), then the
// time tag, the week (kind 2 only), the site name and its coordinates. Bits
// most significant first; the block's size in bytes depends on the kind and
// the count.

#include <cstdint>

#include "classlib/base/ncexception.h"
#include "classlib/gnss/nmodel.h"

namespace kestrova {

class NXAshVFile : public NCException {
public:
    // 2: the block holds another number of satellites than expected; 3: a
    // block that cannot be decoded (kind 0, more than 12 satellites, bytes
    // missing).
    enum : int { kCountMismatch = 2, kUndecodable = 3 };
    explicit NXAshVFile(int code) : NCException(code, "", -1, nullptr, nullptr, nullptr) {}
};

struct AshtechPackedSat {
    static constexpr int kUnusable = 0x18;  // in any status
    static constexpr int kWarning = 0xC0;   // C/A and P2 status: phase warning

    uint8_t prn = 0;  // 1-32; 0 an empty entry
    uint8_t caStatus = 0;
    double transitTime = 0;  // s
    int32_t doppler = 0;     // 0.001 Hz
    int32_t caByte = 0;
    double l1Sign = 0;  // 1 when the phase is negative
    uint32_t l1Cycles = 0;
    uint32_t l1Fraction = 0;  // 0.0005 cycle
    int32_t caSpare = 0;
    uint8_t p1Status = 0;
    int32_t p1Offset = 0;  // ps, from the C/A transit time
    int32_t p1Byte = 0;
    int32_t p1Spare = 0;
    uint8_t p2Status = 0;
    int32_t p2Offset = 0;  // ps
    int32_t p2Byte = 0;
    double l2Sign = 0;
    uint32_t l2Cycles = 0;
    uint32_t l2Fraction = 0;
    int32_t p2Spare = 0;
};

struct AshtechPackedBlock {
    static constexpr int kMaxSatellites = 12;
    static constexpr int kMaxSize = 626;

    int32_t count = 0;
    AshtechPackedSat sat[kMaxSatellites];
    uint32_t msOfWeek = 0;
    uint16_t week = 0;  // kind 2 only; other kinds keep the value
    char site[4] = {};
    int32_t x = 0, y = 0, z = 0;  // cm
};

// Bytes of a block of n satellites (0-12) of the kind (0, 1; else 2); -1
// for another n.
int AshtechPackedBlockSize(int kind, int n);
// The satellite count of the first two bytes: -1 when the mark is not 1100
// or the 6-bit field is no multiple of three.
int AshtechPackedCount(const unsigned char* first2);

// Decodes one block from `length` bytes. NXAshVFile 2 (block untouched but
// its count) when it holds another count than `expected`, 3 for a kind-0
// block (no layout is known), an expected count above 12 or fewer bytes
// than its size.
void DecodeAshtechPackedBlock(const unsigned char* bytes, int length, int expected, int kind,
                              AshtechPackedBlock& block);

// The block's time (zero when the week and time are no valid pair).
NGPSTime AshtechPackedTime(const AshtechPackedBlock& block);
// The epoch of a block: satellites whose C/A status marks them unusable are
// left out; C1 from the C/A transit time with the P1 offset when P1 is
// usable; P2 and L2 when the P2 status allows.
void AshtechPackedToEpoch(const AshtechPackedBlock& block, NReceiverEpoch& epoch);

}  // namespace kestrova
