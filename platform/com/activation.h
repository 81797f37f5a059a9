#pragma once
// Creating objects of registered in-process servers. HKEY_CLASSES_ROOT is the
// per-user "Software\Classes" of the registry store (as Windows merges it
// into HKEY_CLASSES_ROOT); a class is found under CLSID\{...}\InprocServer32,
// whose default value is the server library's path. The server is loaded
// with dlopen and asked for its factory through DllGetClassObject; it stays
// loaded until CoFreeUnusedLibraries finds DllCanUnloadNow answering S_OK.

#include <filesystem>
#include <string>

#include "platform/com/unknown.h"

inline constexpr uint32_t CLSCTX_INPROC_SERVER = 0x1;

using DllGetClassObjectFn = HRESULT (*)(REFCLSID clsid, REFIID riid, void** object);
using DllCanUnloadNowFn = HRESULT (*)();
using DllRegisterServerFn = HRESULT (*)();

// REGDB_E_CLASSNOTREG for a class without a server path, CO_E_DLLNOTFOUND
// when the library does not load, CO_E_ERRORINDLL when it lacks
// DllGetClassObject; else that entry's result.
HRESULT CoGetClassObject(REFCLSID clsid, uint32_t context, void* reserved, REFIID riid, void** object);
// The factory's CreateInstance; CLASS_E_NOAGGREGATION for an outer object.
HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, uint32_t context, REFIID riid, void** object);
// Unloads every server loaded here whose DllCanUnloadNow answers S_OK.
void CoFreeUnusedLibraries();

// Nothing to set up on this platform; kept so that callers pair them.
HRESULT OleInitialize(void* reserved);
void OleUninitialize();

namespace com {

// The registry path of HKEY_CLASSES_ROOT in the registry store.
inline constexpr const char* kClassesRoot = "Software\\Classes";
// "Software\Classes\CLSID\{...}"
std::string ClassKey(REFCLSID clsid);

// The file of the library (or program) that holds `address`; empty when
// it cannot be found. A server's registration names itself with it.
std::filesystem::path ModuleFileOf(const void* address);

}  // namespace com
