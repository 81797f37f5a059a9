#pragma once
// Process-wide services reached through small counting handles: the shared
// instance is made on the first operator-> of any handle and deleted when the
// last handle of its type goes. User-interface thread only.

#include <cstdint>

// The state of one singleton type, shared by every handle over T whatever
// its creator.
template <class T>
struct VSingletonDataT {
    static inline int32_t count = 0;
    static inline T* instance = nullptr;
};

// The default creator.
template <class T>
struct VFactoryServerT {
    static T* Create() { return new T; }
};

template <class T, class Creator>
class VSingletonFlexServerT {
public:
    VSingletonFlexServerT() { ++Data::count; }
    ~VSingletonFlexServerT() {
        if (--Data::count == 0) {
            delete Data::instance;
            Data::instance = nullptr;
        }
    }
    VSingletonFlexServerT(const VSingletonFlexServerT&) : VSingletonFlexServerT() {}
    VSingletonFlexServerT& operator=(const VSingletonFlexServerT&) { return *this; }

    T* operator->() const {
        if (!Data::instance) Data::instance = Creator::Create();
        return Data::instance;
    }

private:
    using Data = VSingletonDataT<T>;
};

template <class T>
class VSingletonServerT : public VSingletonFlexServerT<T, VFactoryServerT<T>> {};
