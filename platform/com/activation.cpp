/*
 * Finds a class's server library in the registry, loads it and has it create objects.
 * CoCreateInstance gets a factory from CoGetClassObject, which takes the library from the shared
 * server list or loads it into that list, then calls its entry. CoFreeUnusedLibraries later drops
 * the servers that agree to go. Both sides hold the list's lock while they call into a server.
 */
#include "platform/com/activation.h"

#include <dlfcn.h>

#include <memory>
#include <mutex>
#include <vector>

#include "platform/os/library.h"
#include "platform/os/registry.h"

namespace {

struct LoadedServer {
    std::filesystem::path file;
    std::unique_ptr<os::Library> library;
};

// The servers this process loaded, kept until they agree to be unloaded.
// The lock is held while a server's entry runs, so that no unload takes its
// code away meanwhile; an entry that creates another object takes it again.
struct ServerList {
    std::recursive_mutex mutex;
    std::vector<LoadedServer> servers;
};

ServerList& Servers()
{
    static ServerList list;
    return list;
}

}  // namespace

namespace com {

std::string ClassKey(REFCLSID clsid) { return std::string(kClassesRoot) + "\\CLSID\\" + GuidText(clsid); }

// Falls back to the name dladdr reports when the path cannot be made canonical.
std::filesystem::path ModuleFileOf(const void* address)
{
    Dl_info info{};
    if (!::dladdr(address, &info) || !info.dli_fname)
        return {};
    std::error_code ec;
    auto file = std::filesystem::canonical(info.dli_fname, ec);
    return ec ? std::filesystem::path(info.dli_fname) : file;
}

}  // namespace com

HRESULT CoGetClassObject(REFCLSID clsid, uint32_t context, void*, REFIID riid, void** object)
{
    if (!object)
        return E_INVALIDARG;
    *object = nullptr;
    if (!(context & CLSCTX_INPROC_SERVER))
        return REGDB_E_CLASSNOTREG;
    // The empty name asks for the key's default value, which holds the library path.
    auto value = os::UserRegistry().GetValue(com::ClassKey(clsid) + "\\InprocServer32", "");
    if (!value || value->type != os::RegType::String || value->data.empty())
        return REGDB_E_CLASSNOTREG;
    std::filesystem::path file = value->data;

    auto& list = Servers();
    std::lock_guard lock(list.mutex);
    os::Library* library = nullptr;
    // Paths are compared as written, without looking at the disk, so two spellings of one file get
    // two entries.
    for (auto& s : list.servers)
        if (s.file == file)
            library = s.library.get();
    if (!library) {
        auto loaded = os::Library::LoadFile(file);
        if (!loaded)
            return CO_E_DLLNOTFOUND;
        // The pointer stays valid when the list grows, because moving an entry moves its
        // unique_ptr and not the Library behind it.
        library = loaded.get();
        list.servers.push_back({file, std::move(loaded)});
    }
    auto entry = library->Function<DllGetClassObjectFn>("DllGetClassObject");
    if (!entry)
        return CO_E_ERRORINDLL;
    return entry(clsid, riid, object);
}

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, uint32_t context, REFIID riid, void** object)
{
    if (!object)
        return E_INVALIDARG;
    *object = nullptr;
    if (outer)
        return CLASS_E_NOAGGREGATION;
    IClassFactory* factory = nullptr;
    HRESULT hr = CoGetClassObject(clsid, context, nullptr, IID_IClassFactory, reinterpret_cast<void**>(&factory));
    if (FAILED(hr))
        return hr;
    // The factory was needed for this one call, so its reference is given back whether or not the
    // creation succeeded.
    hr = factory->CreateInstance(nullptr, riid, object);
    factory->Release();
    return hr;
}

void CoFreeUnusedLibraries()
{
    auto& list = Servers();
    std::lock_guard lock(list.mutex);
    // A server that does not export DllCanUnloadNow cannot agree, so it stays loaded.
    std::erase_if(list.servers, [](const LoadedServer& s) {
        auto canUnload = s.library->Function<DllCanUnloadNowFn>("DllCanUnloadNow");
        return canUnload && canUnload() == S_OK;
    });
}

HRESULT OleInitialize(void*) { return S_OK; }

void OleUninitialize() {}
