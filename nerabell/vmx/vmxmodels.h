#pragma once
// The models of the VMX family. The memory models (VANDREL memory, KOR
// Series 100, Vexmor/31 in VMX format) show one pseudo-file, "Use Job
// Name.VMX": copying it to the PC receives the instrument's jobs, copying
// a PC file onto the model sends it as a VMX block. The KOR send-only
// total stations take files line by line and can clear their memory; they
// have no listing.

#include <cstdint>
#include <string>

#include "nerabell/objects/devices.h"
#include "platform/com/ptr.h"

namespace nerabell {

struct VmxModelFigures {
    int32_t nameId, iconId, filterId;
    // Connect lists once so that the pseudo-file exists.
    bool enumeratesOnConnect;
};

class VmxMemoryDevice : public OldDevices {
public:
    explicit VmxMemoryDevice(const VmxModelFigures& figures) : figures_(figures) {}
    HRESULT Initialize(os::HWND owner, LPCOLESTR parentPath) override;
    HRESULT Terminate() override;
    HRESULT GetFlags(int32_t* flags) override;
    HRESULT GetCommCapabilities(int32_t* capabilities) override;
    HRESULT Connect() override;
    HRESULT Disconnect() override;
    HRESULT BeginEnum() override;
    // The upload (Copy calls it).
    HRESULT CopyEx(ISystemInfo* source, IProgress* progress) override;

    // The download of the pseudo-file to `path`; `useJobNames`: every
    // received job goes under its job name, whatever `path` is called.
    HRESULT ReceiveJobs(const std::string& path, bool useJobNames);

protected:
    // The model's own pseudo-file.
    virtual ISystemInfo* CreatePseudoFile() = 0;

private:
    const VmxModelFigures& figures_;
    com::Ptr<ISystemInfo> pseudo_;
};

class VandrelDevice final : public VmxMemoryDevice {
public:
    VandrelDevice();

private:
    ISystemInfo* CreatePseudoFile() override;
};
class Kor100Device final : public VmxMemoryDevice {
public:
    Kor100Device();

private:
    ISystemInfo* CreatePseudoFile() override;
};
class VexmorVMXDevice final : public VmxMemoryDevice {
public:
    VexmorVMXDevice();

private:
    ISystemInfo* CreatePseudoFile() override;
};

struct KorModelFigures {
    int32_t nameId, iconId, filterId;
    uint32_t capabilities;
};

class KorSendDevice : public OldDevices {
public:
    explicit KorSendDevice(const KorModelFigures& figures) : figures_(figures) {}
    HRESULT Initialize(os::HWND owner, LPCOLESTR parentPath) override;
    HRESULT GetFlags(int32_t* flags) override;
    HRESULT GetCommCapabilities(int32_t* capabilities) override;
    // Asks the instrument who it is on its port, which is then closed again
    // (every operation opens its own): S_OK only when a KOR station answers.
    HRESULT Connect() override;
    HRESULT Disconnect() override { return S_OK; }
    // The upload (Copy calls it).
    HRESULT CopyEx(ISystemInfo* source, IProgress* progress) override;
    // Clears the instrument's memory after the user confirmed it.
    HRESULT DeleteAll() override;

private:
    const KorModelFigures& figures_;
};

class KorBDevice final : public KorSendDevice {
public:
    KorBDevice();
};
class Kor6FDevice final : public KorSendDevice {
public:
    Kor6FDevice();
};
class Kor5FDevice final : public KorSendDevice {
public:
    Kor5FDevice();
};

}  // namespace nerabell
