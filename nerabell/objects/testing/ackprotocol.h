#pragma once
// The PC side of the scripted instrument (simdevice.h): a protocol object
// on the protocol base that lists and downloads files in acknowledged
// blocks and uploads them, and a model on the model base that uses it. The instrument
// protocols are built the same way.

#include <string>

#include "nerabell/objects/commbase.h"
#include "nerabell/objects/devices.h"

namespace simdev {

class AckNakProtocol : public nerabell::CommBase {
public:
    AckNakProtocol(const nerabell::SerialSettings* settings, int32_t readTimeoutMs);

    int32_t PrepareLink() override;
    int32_t SendFiles(const nerabell::LocalFileRecord* list) override;
    int32_t ReceiveFile(nerabell::DeviceFileEntry* entry) override;
    int32_t ReceiveFile(nerabell::DeviceFileEntry* entry, IProgress* progress) override;
    int32_t SendFile(const char* path) override;
    int32_t GetDirectory(nerabell::DeviceFileEntry** list) override;

private:
    // Sends a command block (a fresh number each) and waits for its ACK.
    bool Command(const std::string& text);
    // Reads the numbered blocks of a reply up to its empty block, handing
    // each payload to `take` (false from it ends the reply as failed).
    template <class Take>
    bool Reply(Take take);
};

// A serial-cable model whose protocol object is an AckNakProtocol. It takes
// uploads; its status and memory clearing only count their calls.
class SimModel : public nerabell::OldDevices {
public:
    explicit SimModel(int32_t readTimeoutMs = 1000) : readTimeoutMs_(readTimeoutMs) {}
    ~SimModel() override;
    HRESULT Initialize(os::HWND owner, LPCOLESTR parentPath) override;
    HRESULT GetFlags(int32_t* flags) override;
    HRESULT GetCommCapabilities(int32_t* capabilities) override;
    HRESULT Connect() override;
    HRESULT Disconnect() override;
    HRESULT BeginEnum() override;
    HRESULT CopyEx(ISystemInfo* source, IProgress* progress) override;
    HRESULT ShowStatus() override;
    HRESULT DeleteAll() override;

    int StatusShown() const { return statusShown_; }
    int MemoryCleared() const { return memoryCleared_; }

private:
    int32_t readTimeoutMs_;
    int statusShown_ = 0;
    int memoryCleared_ = 0;
};

}  // namespace simdev
