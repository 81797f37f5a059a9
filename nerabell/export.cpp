// The library's exported entries; each runs inside the entry guard.
#include "classlib/base/entryguard.h"
#include "nerabell/core/exports.h"
#include "nerabell/core/selectedfiles.h"
#include "platform/os/debugout.h"

namespace {

void Report(const std::string& text) { os::OutputDebugString("Nerabell: " + text); }

}  // namespace

HRESULT QVLCommunications::Create(QVLCommunications** out)
{
    return entryguard::Run(E_FAIL, Report, [&] { return E_NOTIMPL + 0 * (out != nullptr); });
}

extern "C" HRESULT DllGetClassObject(REFCLSID, REFIID, void** object)
{
    if (object)
        *object = nullptr;
    return E_FAIL;
}
extern "C" HRESULT DllCanUnloadNow() { return S_OK; }
extern "C" HRESULT DllRegisterServer() { return E_FAIL; }
extern "C" HRESULT DllUnregisterServer() { return E_FAIL; }

extern "C" int hlc_AddFileToList(const char* path)
{
    return entryguard::Run(0, Report, [&] { return nerabell::AddSelectedFile(path); });
}
extern "C" int hlc_GetSelectedFile(char* buffer, unsigned size)
{
    return entryguard::Run(0, Report, [&] { return nerabell::GetSelectedFile(buffer, size); });
}
extern "C" void hlc_ClearSelectedFiles()
{
    entryguard::Run(0, Report, [] {
        nerabell::ClearSelectedFiles();
        return 0;
    });
}
