// A registry store of any bytes, held in memory: a value written reads back,
// and every value the store held before reads the same afterwards.

#include <map>
#include <string>
#include <tuple>

#include "platform/os/registry.h"
#include "platform/os/textcase.h"
#include "testsupport/fuzzinput.h"

namespace {

using Values = std::map<std::pair<std::string, std::string>, os::RegValue>;

// The values under key, by key path and value name: those of the first 32
// keys found (each read parses the whole store, so a store of thousands of
// keys would take seconds to walk).
void Collect(const os::RegistryStore& store, const std::string& key, Values& out, int& keys) {
    if (--keys < 0)
        return;
    for (const std::string& name : store.ValueNames(key))
        if (auto value = store.GetValue(key, name))
            out.emplace(std::make_pair(key, name), *value);
    for (const std::string& child : store.SubKeyNames(key))
        if (!child.empty())
            Collect(store, key.empty() ? child : key + "\\" + child, out, keys);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    os::RegistryStore store = os::RegistryStore::InMemory(std::string(reinterpret_cast<const char*>(data), size));
    Values before;
    int keys = 32;
    Collect(store, "", before, keys);

    const os::RegValue written = os::RegValue::Binary(std::string("\x00\x01=\n[", 5));
    std::string error;
    if (!store.SetValue("Software\\Fuzz Test", "Value", written, &error))
        return 0;
    FUZZ_CHECK(store.GetValue("Software\\Fuzz Test", "Value") == written);
    Values after;
    keys = 64;
    Collect(store, "", after, keys);
    for (const auto& [where, value] : before) {
        // Names match without regard to case: the write replaced this one.
        if (os::EqualsNoCase(where.first, "Software\\Fuzz Test") && os::EqualsNoCase(where.second, "Value"))
            continue;
        auto found = after.find(where);
        FUZZ_CHECK(found != after.end() && found->second == value);
    }
    return 0;
}
