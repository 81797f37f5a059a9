#pragma once
// The Pellion receiver model of the device pane: the receiver's memory as a
// directory of files over its serial or infrared link (listing, deleting,
// erasing, a status summary, powering off a receiver left at a high rate).
// Files are copied to the PC by PellionObject (download.h); nothing is
// copied to the receiver.

#include <array>
#include <string>

#include "nerabell/objects/devices.h"
#include "nerabell/pellion/link.h"

namespace nerabell::pellion {

// What the status window shows, read from the receiver.
struct PellionStatus {
    std::string productId, serialNumber, firmware;
    uint32_t used = 0, free = 0, total = 0;
    uint32_t files = 0;
};

// The seven texts of the status window, fields 351 to 357 in order
// (product id, serial number, firmware, bytes used, free and total, the
// number of files). Each field's own text is its format, cut to 50
// characters; it may hold only the one conversion its value takes ("%s" for
// the three texts, "%d", "%i" or "%u" for the numbers; flags "-" and "0"
// and a width up to 99 allowed) and "%%". Any other format is shown as it
// stands, never handed to printf.
using StatusFormats = std::array<std::string, 7>;
StatusFormats DefaultStatusFormats();
std::array<std::string, 7> StatusTexts(const PellionStatus& status,
                                       const StatusFormats& formats = DefaultStatusFormats());

class PellionDevice;

// The status window: the window library, which sits above this one, sets it
// when it loads. It runs modally over `owner` and returns when closed.
using StatusWindow = void (*)(os::HWND owner, PellionDevice& device);
void SetStatusWindow(StatusWindow window);

// The infrared face of the model: the device-info operations forward to the
// model; the infrared ones choose and check the device.
class PellionIrdaFace final : public IIrDAInfoEx {
public:
    explicit PellionIrdaFace(PellionDevice& device) : device_(device) {}
    HRESULT QueryInterface(REFIID riid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT GetFlags(int32_t* flags) override;
    HRESULT GetName(BSTR* name) override;
    HRESULT GetPath(BSTR* path) override;
    HRESULT GetIcon(BSTR* icon) override;
    HRESULT GetAttributes(int32_t* attributes) override;
    HRESULT SetName(LPCOLESTR name) override;
    HRESULT CreateDirectory(LPCOLESTR name, IDirectoryInfo** created) override;
    HRESULT FindChild(LPCOLESTR name, ISystemInfo** child) override;
    HRESULT AddChild(ISystemInfo* child) override;
    HRESULT RemoveChild(ISystemInfo* child) override;
    HRESULT Copy(ISystemInfo* source) override;
    HRESULT BeginEnum() override;
    HRESULT Next(ISystemInfo** child) override;
    HRESULT EndEnum() override;
    HRESULT DeleteChildren(ISystemInfo** children, int32_t count) override;
    HRESULT DeleteAll() override;
    HRESULT Refresh() override;
    HRESULT GetFileFilter(BSTR* filter) override;
    HRESULT GetCommCapabilities(int32_t* capabilities) override;
    HRESULT GetCommSettings(int32_t* settings) override;
    HRESULT SetCommSettings(int32_t settings) override;
    HRESULT GetPort(int32_t* port) override;
    HRESULT SetPort(int32_t port) override;
    HRESULT WriteProtect() override;
    HRESULT WriteEnable() override;
    HRESULT Connect() override;
    HRESULT Disconnect() override;
    HRESULT ShowStatus() override;
    HRESULT Defragment() override;
    HRESULT GetIrdaDevice(BSTR* name) override;
    HRESULT SetIrdaDevice(LPCOLESTR name) override;
    HRESULT GetIrdaDeviceName(BSTR* name) override;
    HRESULT CheckIrdaDevice(LPCOLESTR name) override;

private:
    IDeviceInfo& Model();
    PellionDevice& device_;
};

class PellionDevice : public OldDevices {
public:
    // The string and icon numbers of one of the family's models.
    PellionDevice(int32_t nameId, int32_t filterId, int32_t iconId);
    ~PellionDevice() override;

    HRESULT Initialize(os::HWND owner, LPCOLESTR parentPath) override;
    HRESULT Terminate() override;
    HRESULT QueryInterface(REFIID riid, void** object) override;

    HRESULT GetFlags(int32_t* flags) override;
    HRESULT GetAttributes(int32_t* attributes) override;
    HRESULT GetCommCapabilities(int32_t* capabilities) override;
    HRESULT CreateDirectory(LPCOLESTR name, IDirectoryInfo** created) override;
    HRESULT Copy(ISystemInfo* source) override;
    HRESULT CopyEx(ISystemInfo* source, IProgress* progress) override;
    HRESULT WriteProtect() override;
    HRESULT WriteEnable() override;
    HRESULT Defragment() override;
    // Lists the receiver's memory when the listing is marked for reload.
    HRESULT BeginEnum() override;
    HRESULT DeleteChildren(ISystemInfo** children, int32_t count) override;
    // Erases the whole memory; fails when the receiver does not report the
    // erase done within 85 s.
    HRESULT DeleteAll() override;
    HRESULT Connect() override;
    HRESULT Disconnect() override;
    // Connects, then shows the status window over the owner (E_NOTIMPL in a
    // process without the window library).
    HRESULT ShowStatus() override;

    // The infrared device chosen (its first 22 bytes), E_FAIL for empty.
    HRESULT SetIrdaDevice(LPCOLESTR name);
    HRESULT GetIrdaDevice(BSTR* name);
    // Whether a device name is one of the family's receivers.
    static HRESULT CheckIrdaDevice(LPCOLESTR name);
    IIrDAInfoEx* IrdaFace() { return &irdaFace_; }

    // The figures of the status window: zeros when the summary could not be
    // read, the identity of the last identification.
    PellionStatus ReadStatus();

    // What the download uses.
    Link& LinkLayer() { return link_; }
    LinkSettings CurrentSettings();
    void MarkHighSpeed() { highSpeed_ = true; }
    bool HighSpeed() const { return highSpeed_; }
    int32_t IconId() const { return iconId_; }
    void MarkForReload() { Refresh(); }

private:
    HRESULT ConnectLink();
    HRESULT LoadDirectory();

    int32_t nameId_, filterId_, iconId_;
    os::HWND owner_ = nullptr;
    PellionIrdaFace irdaFace_{*this};
    Link link_;
    std::string irdaName_;
    bool connected_ = false;
    bool busy_ = false;
    bool highSpeed_ = false;
};

}  // namespace nerabell::pellion
