/*
 * Looks up a text by number with a binary search, which needs ascending ids, and copies it into
 * the caller's buffer, cut to fit. The running program's module is kept as a bare pointer, so it
 * must outlive its use.
 */
#include "platform/os/stringtable.h"

#include <algorithm>
#include <cstring>

namespace os {

const char* ResourceModule::FindString(uint32_t id) const {
    auto it = std::lower_bound(strings.begin(), strings.end(), id,
                               [](const StringEntry& e, uint32_t v) { return e.id < v; });
    return (it != strings.end() && it->id == id) ? it->text : nullptr;
}

int LoadString(const ResourceModule* module, uint32_t id, char* buffer, int size) {
    if (!module || !buffer || size <= 0) return 0;
    const char* text = module->FindString(id);
    if (!text) {
        buffer[0] = '\0';
        return 0;
    }
    // With "Hello" and size 4, min(5, 3) copies "Hel", adds the NUL and returns 3.
    size_t n = std::min(std::strlen(text), static_cast<size_t>(size - 1));
    std::memcpy(buffer, text, n);
    buffer[n] = '\0';
    return static_cast<int>(n);
}

namespace {
const ResourceModule* g_programModule = nullptr;
}

const ResourceModule* ProgramModule() { return g_programModule; }
void SetProgramModule(const ResourceModule* module) { g_programModule = module; }

}  // namespace os
