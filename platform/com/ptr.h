#pragma once
// Holds one reference to a COM-style object and releases it.

#include <utility>

#include "platform/com/unknown.h"

namespace com {

template <class T>
class Ptr {
public:
    Ptr() = default;
    // Takes over a reference the caller owns (an out argument's).
    static Ptr Adopt(T* object)
    {
        Ptr p;
        p.object_ = object;
        return p;
    }
    // Adds a reference of its own.
    static Ptr Share(T* object)
    {
        if (object)
            object->AddRef();
        return Adopt(object);
    }
    Ptr(const Ptr& other) : object_(other.object_)
    {
        if (object_)
            object_->AddRef();
    }
    Ptr(Ptr&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    Ptr& operator=(Ptr other) noexcept
    {
        std::swap(object_, other.object_);
        return *this;
    }
    ~Ptr() { Reset(); }

    void Reset()
    {
        if (T* o = std::exchange(object_, nullptr))
            o->Release();
    }
    T* Get() const { return object_; }
    T* operator->() const { return object_; }
    explicit operator bool() const { return object_ != nullptr; }
    // For an out argument: releases what was held.
    T** Out()
    {
        Reset();
        return &object_;
    }
    void** OutVoid() { return reinterpret_cast<void**>(Out()); }
    T* Detach() { return std::exchange(object_, nullptr); }

    // The object's interface `U` (with IID `iid`), or an empty Ptr.
    template <class U>
    Ptr<U> Query(REFIID iid) const
    {
        Ptr<U> p;
        if (object_)
            object_->QueryInterface(iid, p.OutVoid());
        return p;
    }

private:
    T* object_ = nullptr;
};

// `object`'s interface `T` (with IID `iid`), or an empty Ptr; null gives empty.
template <class T>
Ptr<T> QueryOf(IUnknown* object, REFIID iid)
{
    Ptr<T> p;
    if (object)
        object->QueryInterface(iid, p.OutVoid());
    return p;
}

// Two references denote one object when their IUnknown answers are equal.
bool SameObject(IUnknown* a, IUnknown* b);

}  // namespace com
