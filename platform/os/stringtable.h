#pragma once
// String tables: each deliverable's user-visible texts as a C++ table of
// (number, text) entries, looked up by number as Windows loads string
// resources. A deliverable defines one ResourceModule for its table; its
// address is the module handle (HINSTANCE) that the loaders take.

#include <cstdint>
#include <span>
#include <string_view>

namespace os {

struct StringEntry {
    uint32_t id;
    const char* text;
};

// Whether a table's ids ascend strictly, as lookups need: for a
// static_assert beside each table.
constexpr bool IdsAscend(std::span<const StringEntry> entries)
{
    for (size_t i = 1; i < entries.size(); ++i)
        if (entries[i - 1].id >= entries[i].id)
            return false;
    return true;
}

struct ResourceModule {
    const char* name;                    // the deliverable, for messages
    std::span<const StringEntry> strings;  // sorted by id, ids unique

    // The entry's text; nullptr when the table has no such entry.
    const char* FindString(uint32_t id) const;
};

// Copies entry `id` into buffer (at most size - 1 characters and a NUL) and
// returns the number of characters copied; 0 when the entry is missing or
// the buffer has no room (as LoadStringA).
int LoadString(const ResourceModule* module, uint32_t id, char* buffer, int size);

// The running program's own module (the one GetModuleHandle(nullptr) names
// on Windows); set once by the program's entry, nullptr before.
const ResourceModule* ProgramModule();
void SetProgramModule(const ResourceModule* module);

}  // namespace os

// A module handle is the address of the module's resource table.
using HINSTANCE = const os::ResourceModule*;
