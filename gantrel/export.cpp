// The module's four COM server entries; each runs inside the entry guard,
// and an exception that reaches one goes to the debug output.

#include "classlib/base/entryguard.h"
#include "gantrel/module.h"
#include "gantrel/registration.h"
#include "platform/com/activation.h"
#include "platform/os/debugout.h"

namespace {

void Report(const std::string& text) { os::OutputDebugString("Gantrel: " + text); }

}  // namespace

extern "C" HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** object)
{
    return entryguard::Run(E_FAIL, Report, [&] { return gantrel::GetClassObject(clsid, riid, object); });
}

extern "C" HRESULT DllCanUnloadNow()
{
    return entryguard::Run(S_FALSE, Report, [] { return gantrel::ModuleInUse() ? S_FALSE : S_OK; });
}

extern "C" HRESULT DllRegisterServer()
{
    return entryguard::Run(E_FAIL, Report, [] {
        return gantrel::RegisterServer(com::ModuleFileOf(reinterpret_cast<const void*>(&DllRegisterServer)));
    });
}

extern "C" HRESULT DllUnregisterServer()
{
    return entryguard::Run(E_FAIL, Report, [] { return gantrel::UnregisterServer(); });
}
