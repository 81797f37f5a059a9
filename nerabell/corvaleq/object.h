#pragma once
// A file on the flash disk of a receiver of the binary-command models: made
// from its directory entry, it renames itself on the receiver and downloads
// itself as the receiver dumps it, block by block.

#include "nerabell/objects/devicefile.h"
#include "nerabell/objects/devicefileentry.h"

namespace nerabell::corvaleq {

class CorvaleQDevice;

class CorvaleQObject : public DeviceFileObject {
public:
    // `model` outlives its files; no reference is held.
    explicit CorvaleQObject(CorvaleQDevice* model) : model_(model) {}

    // Name, size and time from the listing entry (date and time in the
    // first eight bytes of modelData1, little-endian).
    HRESULT Initialize(const DeviceFileEntry& entry);
    // A name beginning with the character 1 stands for no files at all.
    bool Pseudo() const { return pseudo_; }

    HRESULT GetFlags(int32_t* flags) override;
    HRESULT GetIcon(BSTR* icon) override;
    HRESULT GetModifiedTime(SYSTEMTIME* time) override;
    // Renames the file on the receiver; the object keeps its old name until
    // the listing is read again.
    HRESULT SetName(LPCOLESTR name) override;
    HRESULT CopyTo(LPCOLESTR path) override;
    // Downloads the file. It is written under a temporary name beside the
    // destination and renamed over it only when every byte came.
    HRESULT CopyToEx(LPCOLESTR path, IProgress* progress) override;

private:
    // One dump request's series of blocks, written from the file's start.
    HRESULT DumpSeries(FILE* out, IProgress* progress, uint32_t* written, bool* broken);

    CorvaleQDevice* model_;
    std::string name_;
    uint32_t size_ = 0;
    SYSTEMTIME time_{};
    bool pseudo_ = false;
};

}  // namespace nerabell::corvaleq
