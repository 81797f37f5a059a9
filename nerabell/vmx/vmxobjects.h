#pragma once
// The pseudo-files of the VMX memory models, "Use Job Name.VMX". They
// differ only in how the received jobs are named.

#include <string>

#include "nerabell/vmx/pseudofile.h"

namespace nerabell {

class VmxMemoryDevice;

class VmxMemoryObject : public PseudoFile {
public:
    // `device` creates the file and outlives it.
    explicit VmxMemoryObject(VmxMemoryDevice* device);

protected:
    HRESULT Download(const std::string& path, IProgress* progress) override;
    // Whether every received job goes under its job name when downloaded to `path`.
    virtual bool UsesJobNames(const std::string& path) const = 0;

private:
    VmxMemoryDevice* device_;
};

// Every job under its job name, whatever the destination is called.
class VandrelObject final : public VmxMemoryObject {
public:
    using VmxMemoryObject::VmxMemoryObject;

private:
    bool UsesJobNames(const std::string&) const override { return true; }
};

// Job names only when the destination keeps the file's own name; a file
// given another name takes the first job.
class Kor100Object final : public VmxMemoryObject {
public:
    using VmxMemoryObject::VmxMemoryObject;

private:
    bool UsesJobNames(const std::string& path) const override;
};

class VexmorVMXObject final : public VmxMemoryObject {
public:
    using VmxMemoryObject::VmxMemoryObject;

private:
    bool UsesJobNames(const std::string& path) const override;
};

}  // namespace nerabell
