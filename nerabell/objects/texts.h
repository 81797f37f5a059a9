#pragma once
// Texts of the library's string table (nerabell/core/strings.h) for the
// objects and protocol bases.

#include <cstdint>
#include <string>

#include "platform/com/bstr.h"

namespace nerabell {

// The text (UTF-8, up to 511 characters); empty when the table has no such entry.
std::string LoadText(uint32_t id);
// The same as a new BSTR (an empty one when missing).
BSTR LoadBstr(uint32_t id);

}  // namespace nerabell
