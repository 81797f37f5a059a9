/*
 * Forwards the download of the pseudo-file to the device that made it, adding the choice between
 * job names and the given path.
 */
#include "nerabell/vmx/vmxobjects.h"

#include "nerabell/objects/texts.h"
#include "nerabell/vmx/vmxmodels.h"

namespace nerabell {

namespace {

constexpr uint32_t kTextPseudoName = 5005;
constexpr int32_t kPseudoIcon = 4822;

// Only the pseudo-file's own name, exactly, asks for job names.
bool KeepsOwnName(const std::string& path) {
    // Both separators count: "/data/Use Job Name.VMX" and "C:\data\Use Job Name.VMX" give true,
    // "/data/site.vmx" gives false.
    const size_t slash = path.find_last_of("/\\");
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    return name == LoadText(kTextPseudoName);
}

}  // namespace

VmxMemoryObject::VmxMemoryObject(VmxMemoryDevice* device)
    : PseudoFile(kTextPseudoName, kPseudoIcon, device->Path(), false), device_(device) {}

HRESULT VmxMemoryObject::Download(const std::string& path, IProgress*) {
    return device_->ReceiveJobs(path, UsesJobNames(path));
}

bool Kor100Object::UsesJobNames(const std::string& path) const { return KeepsOwnName(path); }
bool VexmorVMXObject::UsesJobNames(const std::string& path) const { return KeepsOwnName(path); }

}  // namespace nerabell
