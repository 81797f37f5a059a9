#pragma once
// The texts of the object trees, the models and the protocol bases, loaded
// by number as string resources.

#include <cstdint>
#include <string>

#include "platform/com/bstr.h"
#include "platform/os/stringtable.h"

namespace nerabell {

const os::ResourceModule& ObjectsModule();

// The text (UTF-8); empty when the table has no such entry.
std::string LoadText(uint32_t id);
// The same as a new BSTR (an empty one when missing).
BSTR LoadBstr(uint32_t id);

}  // namespace nerabell
