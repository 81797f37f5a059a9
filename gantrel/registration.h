#pragma once
// Registration of the module's thirteen classes and of the two export
// filters with the synchronisation service, in the registry store.

#include <filesystem>

#include "platform/com/hresult.h"

namespace gantrel {

// The synchronisation service's filter table; this platform has only the
// per-user store, so it lies under the user's "Software" key.
inline constexpr const char* kServiceFilters = "Software\\Microsoft\\Windows CE Services\\Filters";

HRESULT RegisterServer(const std::filesystem::path& module);
HRESULT UnregisterServer();

}  // namespace gantrel
