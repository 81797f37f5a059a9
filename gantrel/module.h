#pragma once
// The job filter's module: its lock count (objects alive and server locks),
// its class objects and the common IUnknown of its objects.

#include "platform/com/unknown.h"

namespace gantrel {

void LockModule();
void UnlockModule();
bool ModuleInUse();

// A class factory for each of the thirteen classes; CLASS_E_CLASSNOTAVAILABLE
// for any other class id.
HRESULT GetClassObject(REFCLSID clsid, REFIID riid, void** object);

// An object of the module: counts itself in the module's lock count while it
// lives and ends with its last reference.
class ModuleObject {
public:
    ModuleObject() { LockModule(); }
    virtual ~ModuleObject() { UnlockModule(); }
    ModuleObject(const ModuleObject&) = delete;
    ModuleObject& operator=(const ModuleObject&) = delete;

protected:
    ULONG AddRefObject() { return refs_.Increment(); }
    ULONG ReleaseObject()
    {
        const ULONG left = refs_.Decrement();
        if (left == 0)
            delete this;
        return left;
    }

private:
    com::RefCount refs_{0};
};

}  // namespace gantrel

// AddRef and Release of a class derived from ModuleObject.
#define GANTREL_REFCOUNT                                  \
    ULONG AddRef() override { return AddRefObject(); }    \
    ULONG Release() override { return ReleaseObject(); }
