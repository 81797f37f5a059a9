/*
 * Hands out class factories by class id and counts what keeps the module in use. GetClassObject
 * finds the id in a fixed table and wraps that entry's creator in a ClassFactory; the factory's
 * CreateInstance then runs the creator and asks the new object for the wanted interface. Factories
 * and other objects built on ModuleObject add to the same counter as server locks, so ModuleInUse
 * turns false only when both kinds are gone.
 */
#include "gantrel/module.h"

#include <atomic>

#include "gantrel/classes.h"
#include "gantrel/job.h"
#include "gantrel/record.h"

namespace gantrel {

namespace {

std::atomic<long> gLocks{0};

using Creator = IUnknown* (*)();

struct ClassEntry {
    CLSID clsid;
    Creator create;
};

template <int32_t Type>
IUnknown* NewRecord()
{
    return NewRecordObject(Type);
}

const ClassEntry kClasses[] = {
    {CLSID_PellionJob, [] { return static_cast<IUnknown*>(static_cast<IPellionJob*>(PellionJob::Create())); }},
    {CLSID_PellionNote, NewRecord<kNote>},
    {CLSID_PellionGpsReceiver, NewRecord<kGpsReceiver>},
    {CLSID_PellionGpsAntenna, NewRecord<kGpsAntenna>},
    {CLSID_PellionGpsReceiverStatus, NewRecord<kGpsReceiverStatus>},
    {CLSID_PellionGpsSettings, NewRecord<kGpsSettings>},
    {CLSID_PellionGpsTrackingStatus, NewRecord<kGpsTrackingStatus>},
    {CLSID_PellionGpsAntennaHeight, NewRecord<kGpsAntennaHeight>},
    {CLSID_PellionGpsPointObservation, NewRecord<kGpsPointObservation>},
    {CLSID_PellionGpsTimeOffset, NewRecord<kGpsTimeOffset>},
    {CLSID_PellionStaticFilterClass, [] { return static_cast<IUnknown*>(NewFilter()); }},
    {CLSID_PellionKinematicFilterClass, [] { return static_cast<IUnknown*>(NewFilter()); }},
    {CLSID_CePellionJob, [] { return static_cast<IUnknown*>(NewRemoteJobAccess()); }},
};

class ClassFactory final : public IClassFactory, public ModuleObject {
public:
    explicit ClassFactory(Creator create) : create_(create) {}
    HRESULT QueryInterface(REFIID riid, void** object) override
    {
        return com::QueryFace(this, riid, object, {IID_IUnknown, IID_IClassFactory});
    }
    GANTREL_REFCOUNT

    HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** object) override
    {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        if (outer)
            return CLASS_E_NOAGGREGATION;
        IUnknown* created = create_();
        if (!created)
            return E_OUTOFMEMORY;
        const HRESULT hr = created->QueryInterface(riid, object);
        // Drops the reference that came with the creator's object: after a successful query the
        // caller's own reference remains, and after a failed one this ends the object.
        created->Release();
        return hr;
    }

    HRESULT LockServer(int32_t lock) override
    {
        if (lock)
            LockModule();
        else
            UnlockModule();
        return S_OK;
    }

private:
    Creator create_;
};

}  // namespace

void LockModule() { gLocks.fetch_add(1, std::memory_order_relaxed); }
// The release order here pairs with the acquire load in ModuleInUse: a thread that reads zero also
// sees what was done before the last unlock.
void UnlockModule() { gLocks.fetch_sub(1, std::memory_order_acq_rel); }
bool ModuleInUse() { return gLocks.load(std::memory_order_acquire) > 0; }

HRESULT GetClassObject(REFCLSID clsid, REFIID riid, void** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    for (const ClassEntry& entry : kClasses)
        if (IsEqualGUID(entry.clsid, clsid)) {
            auto* factory = new ClassFactory(entry.create);
            // A new object starts at zero references, so it needs one of its own before the query;
            // releasing it afterwards frees the factory if the query failed.
            factory->AddRef();
            const HRESULT hr = factory->QueryInterface(riid, object);
            factory->Release();
            return hr;
        }
    return CLASS_E_CLASSNOTAVAILABLE;
}

}  // namespace gantrel
