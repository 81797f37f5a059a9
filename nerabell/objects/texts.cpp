/*
 * Reads string-table entries through a fixed buffer; a missing or failed entry gives an empty
 * text, which LoadBstr turns into a BSTR.
 */
#include "nerabell/objects/texts.h"

#include "nerabell/core/strings.h"

namespace nerabell {

std::string LoadText(uint32_t id) {
    char buffer[512];
    const int n = os::LoadString(Module(), id, buffer, sizeof buffer);
    return std::string(buffer, static_cast<size_t>(n > 0 ? n : 0));
}

BSTR LoadBstr(uint32_t id) { return com::AllocBstrUtf8(LoadText(id)); }

}  // namespace nerabell
