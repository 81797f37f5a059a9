/*
 * Computes CRC-16 values one byte at a time through a 256-entry table, with the polynomial
 * deciding the bit direction. Table building and updating branch on the same test, so a block has
 * to be updated with the polynomial its table was built for. The running value and the table
 * belong to the caller.
 */
#include "nerabell/port/crc16.h"

namespace nerabell::port {

namespace {

bool Reflected(int32_t polynomial) { return polynomial == 0x8408 || polynomial == 0xA001; }

}  // namespace

bool Crc16Supported(int32_t polynomial) {
    return polynomial == 0x1021 || polynomial == 0x8005 || Reflected(polynomial);
}

bool Crc16MakeTable(int32_t polynomial, Crc16Table table) {
    if (!Crc16Supported(polynomial) || !table) return false;
    const auto poly = static_cast<uint32_t>(polynomial);
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t r = 0;
        if (Reflected(polynomial)) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k, c >>= 1)
                r = ((r ^ c) & 1) ? (r >> 1) ^ poly : r >> 1;
        } else {
            // For 0x1021, entry 1 starts at c = 0x0100, which reaches 0x8000 in the eighth round
            // and leaves r = 0x1021.
            uint32_t c = i << 8;
            for (int k = 0; k < 8; ++k, c <<= 1)
                r = ((r ^ c) & 0x8000) ? (r << 1) ^ poly : r << 1;
        }
        table[i] = static_cast<uint16_t>(r);
    }
    return true;
}

void Crc16Init(uint16_t* crc) {
    if (crc) *crc = 0;
}

bool Crc16Update(uint16_t* crc, int32_t polynomial, const Crc16Table table, const uint8_t* data, int32_t length) {
    if (!Crc16Supported(polynomial) || !crc || !table) return false;
    // An empty block succeeds before the data pointer is checked, so null data is accepted with
    // length 0.
    if (length <= 0) return true;
    if (!data) return false;
    uint16_t v = *crc;
    for (int32_t i = 0; i < length; ++i) {
        if (Reflected(polynomial))
            v = static_cast<uint16_t>(table[(data[i] ^ v) & 0xFF] ^ (v >> 8));
        else
            v = static_cast<uint16_t>(table[(data[i] ^ (v >> 8)) & 0xFF] ^ (v << 8));
    }
    *crc = v;
    return true;
}

void Crc16Finish(uint16_t* crc, int32_t polynomial) {
    if (crc && Reflected(polynomial)) *crc = static_cast<uint16_t>((*crc >> 8) | (*crc << 8));
}

}  // namespace nerabell::port
