#pragma once
// A model of the bases alone, as an instrument protocol derives one, and
// the name an object of the trees gives.

#include <string>

#include "nerabell/objects/devices.h"
#include "platform/com/ptr.h"

namespace nerabell::testing {

inline std::string NameOf(ISystemInfo* object) { return ItemName(object); }

class PlainModel : public OldDevices {
public:
    explicit PlainModel(HRESULT init = S_OK) : init_(init) {}
    HRESULT Initialize(os::HWND owner, LPCOLESTR parent) override {
        InitModel(owner, parent, 4502, 4830, 4503);
        return init_;
    }
    HRESULT GetFlags(int32_t* flags) override { return *flags = 0xA38, S_OK; }
    HRESULT GetCommCapabilities(int32_t* caps) override { return *caps = 0xB2A7F, S_OK; }

private:
    HRESULT init_;
};

}  // namespace nerabell::testing
