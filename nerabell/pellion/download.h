#pragma once
// A file of the Pellion receiver's memory (PellionObject) and its copy to
// the PC: the blocks are streamed, written at their places as they arrive
// (in any order), missing ones asked for one by one, and the result turned
// into the local receiver file (plqfile.h). The copy is written under a
// temporary name and takes the destination's name only when complete.

#include <string>

#include "nerabell/objects/devicefile.h"
#include "nerabell/pellion/messages.h"

namespace nerabell::pellion {

class PellionDevice;

class PellionObject final : public DeviceFileObject {
public:
    // The entry's name with ".plq"; E_FAIL for a missing device.
    HRESULT Initialize(const DirectoryEntry& entry, const std::u16string& directoryPath, PellionDevice* device);

    HRESULT GetFlags(int32_t* flags) override;
    // The local file's size: the receiver's size less 19 bytes.
    HRESULT GetSize(ULONG* size) override;
    HRESULT GetModifiedTime(SYSTEMTIME* time) override;
    HRESULT CopyTo(LPCOLESTR path) override;
    HRESULT CopyToEx(LPCOLESTR path, IProgress* progress) override;

    const DirectoryEntry& Entry() const { return entry_; }

private:
    PellionDevice* device_ = nullptr;  // outlives its files; no reference held
    DirectoryEntry entry_;
    SYSTEMTIME time_{};
};

// GPS week and seconds (no leap seconds) as local time.
SYSTEMTIME GpsToLocalTime(uint16_t week, uint32_t seconds);

}  // namespace nerabell::pellion
