/*
 * Finds the file-system layout for a card by rounding its size down to a power of two and looking
 * up that row.
 */
#include "nerabell/doscard/geometry.h"

namespace doscard {

namespace {
constexpr CardGeometry kRows[] = {
    {0xC0, 8, 12, 32, 1, 4, 24},        {0xC1, 16, 12, 32, 1, 4, 56},      {0xC2, 32, 12, 32, 1, 4, 120},
    {0xC3, 64, 12, 32, 2, 4, 247},      {0xC4, 128, 12, 64, 3, 8, 498},    {0xC5, 256, 12, 128, 6, 16, 999},
    {0xC6, 512, 12, 256, 12, 32, 2001}, {0xC7, 1024, 12, 256, 24, 32, 4037}, {0xC8, 2048, 16, 256, 64, 32, 8093},
    {0xC9, 4096, 16, 256, 128, 32, 16221},
};
}  // namespace

std::optional<CardGeometry> GeometryForSize(int32_t sizeK) {
    if (sizeK < 8 || sizeK >= 8192)
        return std::nullopt;
    int log2 = 0;
    while ((sizeK >> (log2 + 1)) != 0)
        ++log2;
    // 8 K gives log2 3 and row 0; 100 K gives 6 and row 3, the 64 K layout.
    return kRows[log2 - 3];
}

}  // namespace doscard
