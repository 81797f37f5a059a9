#pragma once
// The file-system geometry of a DOS card, chosen by the card's size alone
// (the boot block is not read).

#include <cstdint>
#include <optional>

namespace doscard {

struct CardGeometry {
    uint8_t descriptor;     // 0xC0 (8 K) to 0xC9 (4096 K); the FAT's first byte
    int32_t sizeK;
    int32_t fatBits;        // 12 or 16
    int32_t rootEntries;
    uint16_t fatBlocks;     // F
    uint16_t rootBlocks;    // R
    uint16_t clusters;      // data clusters, numbered 2 to clusters + 1
};

// The row of a card of `sizeK` K; none below 8 K or from 8192 K.
std::optional<CardGeometry> GeometryForSize(int32_t sizeK);

}  // namespace doscard
