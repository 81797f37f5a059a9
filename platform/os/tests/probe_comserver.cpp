// A COM-style server as the build helper makes one: its four entries are
// exported, anything else it defines is not.
#define PROBE_EXPORT extern "C" __attribute__((visibility("default")))

PROBE_EXPORT long DllGetClassObject(const void*, const void*, void** object)
{
    *object = nullptr;
    return 0;
}
PROBE_EXPORT long DllCanUnloadNow() { return 0; }
PROBE_EXPORT long DllRegisterServer() { return 0; }
PROBE_EXPORT long DllUnregisterServer() { return 0; }
PROBE_EXPORT int ProbeNotAnEntry() { return 1; }
