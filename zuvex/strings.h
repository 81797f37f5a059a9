#pragma once
// The library's string table, and its texts by brand: where a text names
// the receiver there is one id per brand (0 "Pellion", 1 "Tavarin 31Q").

#include <cstdint>
#include <string>

#include "platform/os/stringtable.h"

namespace zuvex {

extern const os::ResourceModule kZuvexModule;

// The text of `id` (empty when the table has none).
std::string Text(uint32_t id);
// The text of `brand0` for brand 0, of `brand1` for brand 1.
std::string BrandText(int brand, uint32_t brand0, uint32_t brand1);

}  // namespace zuvex
