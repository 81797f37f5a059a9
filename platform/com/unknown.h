#pragma once
// The base interface of every COM-style object and the class factory.
// Reference counts are atomic: a copy may run on another thread.

#include <atomic>
#include <initializer_list>

#include "platform/com/guid.h"
#include "platform/com/hresult.h"

struct IUnknown {
    virtual HRESULT QueryInterface(REFIID riid, void** object) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    ~IUnknown() = default;  // objects end through Release
};

struct IClassFactory : IUnknown {
    virtual HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** object) = 0;
    virtual HRESULT LockServer(int32_t lock) = 0;

protected:
    ~IClassFactory() = default;
};

// {00000000-0000-0000-C000-000000000046}
inline constexpr IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
// {00000001-0000-0000-C000-000000000046}
inline constexpr IID IID_IClassFactory = {0x00000001, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

namespace com {

// QueryInterface of an object with one face, `face`, offered under the IIDs
// `iids` (IID_IUnknown among them): the out argument is cleared first, then
// set to the face with a reference; E_NOINTERFACE for any other IID.
inline HRESULT QueryFace(IUnknown* face, REFIID riid, void** object, std::initializer_list<IID> iids)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    for (const IID& iid : iids)
        if (IsEqualGUID(riid, iid)) {
            *object = face;
            face->AddRef();
            return S_OK;
        }
    return E_NOINTERFACE;
}

// A reference count that threads may change at once.
class RefCount {
public:
    explicit RefCount(ULONG start = 0) : count_(start) {}
    ULONG Increment() { return count_.fetch_add(1, std::memory_order_relaxed) + 1; }
    // The new count; the caller that sees 0 deletes the object.
    ULONG Decrement() { return count_.fetch_sub(1, std::memory_order_acq_rel) - 1; }
    ULONG Value() const { return count_.load(std::memory_order_acquire); }

private:
    std::atomic<ULONG> count_;
};

}  // namespace com
