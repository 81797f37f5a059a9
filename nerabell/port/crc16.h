#pragma once
// Table-driven CRC-16 with a selectable polynomial, for the block transfers
// of the instrument protocols. Four polynomials: 0x1021 and 0x8005 (most
// significant bit first) and 0x8408 and 0xA001 (reflected, the result's two
// bytes exchanged by Crc16Finish). Any other polynomial is refused.
// Order: Crc16MakeTable once, then per block Crc16Init, Crc16Update (any
// number of times), Crc16Finish.

#include <cstddef>
#include <cstdint>

namespace nerabell::port {

using Crc16Table = uint16_t[256];

// Whether the module knows the polynomial.
bool Crc16Supported(int32_t polynomial);
// Fills the table; false (table untouched) for an unknown polynomial.
bool Crc16MakeTable(int32_t polynomial, Crc16Table table);
void Crc16Init(uint16_t* crc);
// False (value untouched) for an unknown polynomial.
bool Crc16Update(uint16_t* crc, int32_t polynomial, const Crc16Table table, const uint8_t* data, int32_t length);
void Crc16Finish(uint16_t* crc, int32_t polynomial);

}  // namespace nerabell::port
