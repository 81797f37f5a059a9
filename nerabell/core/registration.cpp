/*
 * Writes and removes the registry keys through which COM finds the Communications class by its
 * CLSID or by a program name. Both functions work on the same three trees: the class key, the
 * versioned name and the version-independent name. Registration fills them and stops at the first
 * failure; removal goes through all three and carries on past failures.
 */
#include "nerabell/core/server.h"
#include "platform/com/activation.h"
#include "platform/os/debugout.h"
#include "platform/os/registry.h"

namespace nerabell {

namespace {

constexpr const char* kDescription = "Communications Class";
constexpr const char* kProgId = "QuarrInc.Communications.1";
// The name without a version; its CurVer key leads to kProgId.
constexpr const char* kIndependentProgId = "QuarrInc.Communications";

std::string UnderClasses(const std::string& key) { return std::string(com::kClassesRoot) + "\\" + key; }

}  // namespace

HRESULT RegisterServer(const std::filesystem::path& module)
{
    auto store = os::UserRegistry();
    std::string error;
    // The empty path is tested first, so nothing is created for it and the logged message ends
    // without a reason.
    if (module.empty() || !store.CreateKey(UnderClasses("CLSID"), &error)) {
        os::OutputDebugString("Nerabell: cannot register the Communications class: " + error);
        return E_FAIL;
    }
    const std::string clsid = com::GuidText(CLSID_Communications);
    const std::string classKey = com::ClassKey(CLSID_Communications);
    const std::pair<std::string, std::string> keys[] = {
        {classKey, kDescription},
        {classKey + "\\ProgId", kProgId},
        {UnderClasses(kProgId), kDescription},
        {UnderClasses(kProgId) + "\\CLSID", clsid},
        {classKey + "\\VersionIndependentProgId", kIndependentProgId},
        {UnderClasses(kIndependentProgId), kDescription},
        {UnderClasses(kIndependentProgId) + "\\CLSID", clsid},
        {UnderClasses(kIndependentProgId) + "\\CurVer", kProgId},
        {classKey + "\\InprocServer32", module.string()},
    };
    // Entries are written in table order, so the server path goes in last; keys set before a
    // failure stay.
    for (const auto& [key, text] : keys)
        if (!store.SetValue(key, "", os::RegValue::Text(text), &error)) {
            os::OutputDebugString("Nerabell: cannot register the Communications class: " + error);
            return E_FAIL;
        }
    return S_OK;
}

HRESULT UnregisterServer()
{
    auto store = os::UserRegistry();
    // This is the one step whose failure the result reports.
    if (!store.CreateKey(UnderClasses("CLSID")))
        return E_FAIL;
    // Failures here leave the result alone: what is gone stays gone.
    store.DeleteKey(com::ClassKey(CLSID_Communications));
    store.DeleteKey(UnderClasses(kProgId));
    store.DeleteKey(UnderClasses(kIndependentProgId));
    return S_OK;
}

}  // namespace nerabell
