#pragma once
// What the port layer's files share about COM numbers and the store.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/os/registry.h"

namespace serial {

inline constexpr const char* kPortsKey = "Software\\Travek\\Orbelle\\Ports";
inline constexpr int kHighestComNumber = 255;

// The number after "COM" in a COM name (also "\\.\COM<n>", any case), 0 for
// a name that is not one, -1 for a malformed one.
int ComNumberOf(std::string_view name);
// The device the user set for COM<number>.
std::optional<std::string> SetPortPath(const os::RegistryStore& store, int number);
// The present adapter the store gave COM<number>.
std::optional<std::string> StoredDevicePath(const os::RegistryStore& store, const std::filesystem::path& root,
                                            int number);

}  // namespace serial
