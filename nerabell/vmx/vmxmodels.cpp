/*
 * Turns the operations of two device families into runs of the transfer dialogs. A memory model
 * puts one pseudo-file in its listing, whose download comes back to the device as ReceiveJobs; a
 * KOR model has no such child and goes to its instrument from Connect, CopyEx and DeleteAll. The
 * operations share no connection, so Connect leaves no port open for a later copy. A dialog result
 * of 1 becomes S_OK, while cancel and error alike become E_FAIL.
 */
#include "nerabell/vmx/vmxmodels.h"

#include "nerabell/objects/cancelflag.h"
#include "nerabell/objects/cancelwaits.h"
#include "nerabell/objects/commbase.h"
#include "nerabell/objects/instrumentwait.h"
#include "nerabell/objects/promptgroup.h"
#include "nerabell/objects/texts.h"
#include "nerabell/port/porttransport.h"
#include "nerabell/vmx/korline.h"
#include "nerabell/vmx/uploadsource.h"
#include "nerabell/vmx/vmxdialogs.h"
#include "nerabell/vmx/vmxobjects.h"
#include "nerabell/vmx/vmxport.h"

namespace nerabell {

namespace {

constexpr int32_t kMemoryFlags = 0x1830;
constexpr int32_t kMemoryCapabilities = 0x83FFF;
constexpr int32_t kKorFlags = 0x3230;
constexpr uint32_t kTextPrepare = 150;

// The devices keep a reference to their figures, not a copy, so these must live as long as the
// devices do; a temporary passed to the constructor would dangle.
constexpr VmxModelFigures kVandrel{3126, 4816, 3128, true};
constexpr VmxModelFigures kKor100{4166, 4894, 3128, true};
constexpr VmxModelFigures kVexmorVmx{101, 4801, 107, false};
constexpr KorModelFigures kKorB{115, 4897, 117, 0x82A86};
constexpr KorModelFigures kKor6F{4167, 4896, 117, 0x82A92};
constexpr KorModelFigures kKor5F{4168, 4895, 4170, 0x82A92};

}  // namespace

VandrelDevice::VandrelDevice() : VmxMemoryDevice(kVandrel) {}
Kor100Device::Kor100Device() : VmxMemoryDevice(kKor100) {}
VexmorVMXDevice::VexmorVMXDevice() : VmxMemoryDevice(kVexmorVmx) {}

ISystemInfo* VandrelDevice::CreatePseudoFile() { return new VandrelObject(this); }
ISystemInfo* Kor100Device::CreatePseudoFile() { return new Kor100Object(this); }
ISystemInfo* VexmorVMXDevice::CreatePseudoFile() { return new VexmorVMXObject(this); }

// The pseudo-file takes the device's Path() when it is built, so an old one is dropped and the
// next BeginEnum builds one for the path then in force.
HRESULT VmxMemoryDevice::Initialize(os::HWND owner, LPCOLESTR parentPath) {
    pseudo_.Reset();
    return InitModel(owner, parentPath, figures_.nameId, figures_.iconId, figures_.filterId);
}

HRESULT VmxMemoryDevice::Terminate() {
    pseudo_.Reset();
    return OldDevices::Terminate();
}

HRESULT VmxMemoryDevice::GetFlags(int32_t* flags) {
    if (!flags)
        return E_INVALIDARG;
    *flags = kMemoryFlags;
    return S_OK;
}

HRESULT VmxMemoryDevice::GetCommCapabilities(int32_t* capabilities) {
    if (!capabilities)
        return E_INVALIDARG;
    *capabilities = kMemoryCapabilities;
    return S_OK;
}

// This method opens no port and does not identify the instrument, unlike KorSendDevice::Connect.
// Models that do not list here get their pseudo-file at the first BeginEnum.
HRESULT VmxMemoryDevice::Connect() {
    Refresh();
    if (!figures_.enumeratesOnConnect)
        return S_OK;
    if (HRESULT hr = BeginEnum(); FAILED(hr))
        return hr;
    return EndEnum();
}

HRESULT VmxMemoryDevice::Disconnect() { return S_OK; }

HRESULT VmxMemoryDevice::BeginEnum() {
    // Built and added once: a repeated listing finds pseudo_ set and does not add a second child.
    // It is added before the base class starts the listing.
    if (!pseudo_) {
        // A static model: it outlives its file.
        pseudo_ = com::Ptr<ISystemInfo>::Share(CreatePseudoFile());
        AddChild(pseudo_.Get());
    }
    return OldDevices::BeginEnum();
}

HRESULT VmxMemoryDevice::CopyEx(ISystemInfo* source, IProgress*) {
    std::string path;
    if (HRESULT hr = SourcePath(source, &path); FAILED(hr))
        return hr;
    // The dialog is given no path and takes its files from NextSelectedFile, so the path is
    // entered as selected first and stays in scope through Run.
    SelectedFile selected(path);
    if (!selected.added)
        return E_FAIL;
    if (AskInGroup(Prompt(), std::string(), {LoadText(kTextPrepare)}, prompt::kOk | prompt::kCancel) !=
        kAnswerOk)
        return E_FAIL;
    if (!Prompt())
        return E_FAIL;
    VMXSendingDlg dialog(Prompt(), &Serial());
    return dialog.Run() == 1 ? S_OK : E_FAIL;
}

HRESULT VmxMemoryDevice::ReceiveJobs(const std::string& path, bool useJobNames) {
    if (!Prompt())
        return E_FAIL;
    VMXRecvDlg dialog(Prompt(), &Serial(), path, useJobNames ? 1 : 0);
    return dialog.Run() == 1 ? S_OK : E_FAIL;
}

KorBDevice::KorBDevice() : KorSendDevice(kKorB) {}
Kor6FDevice::Kor6FDevice() : KorSendDevice(kKor6F) {}
Kor5FDevice::Kor5FDevice() : KorSendDevice(kKor5F) {}

HRESULT KorSendDevice::Initialize(os::HWND owner, LPCOLESTR parentPath) {
    return InitModel(owner, parentPath, figures_.nameId, figures_.iconId, figures_.filterId);
}

HRESULT KorSendDevice::GetFlags(int32_t* flags) {
    if (!flags)
        return E_INVALIDARG;
    *flags = kKorFlags;
    return S_OK;
}

HRESULT KorSendDevice::GetCommCapabilities(int32_t* capabilities) {
    if (!capabilities)
        return E_INVALIDARG;
    *capabilities = static_cast<int32_t>(figures_.capabilities);
    return S_OK;
}

HRESULT KorSendDevice::Connect() {
    // Emptied first, so that a success or a cancel leaves no text of an earlier attempt.
    connectError_.clear();
    transport::Millis readWait{3000};
    port::PortHandle port = OpenVmxPort(&Serial(), &readWait);
    if (!port) {
        connectError_ = "Cannot open the port of " + WaitTarget(*this) +
                        ": check that it exists and that no other program uses it.";
        return E_FAIL;
    }
    int32_t found = -1;
    {
        // The inner block ends the transport and the waits before PortClose takes the handle away
        // from them.
        port::PortTransport link(port);
        transport::WaitContext waits;
        WatchCancel(waits);
        found = KorLine(port, link, waits, readWait).CheckInstrument();
    }
    port::PortClose(port);
    if (found == kAck)
        return S_OK;
    // Tested before the messages are built, since a check cut short by Cancel would otherwise be
    // blamed on the cable or the instrument.
    if (CancelSet())
        return E_ABORT;
    const std::string target = WaitTarget(*this);
    if (found == kNak)
        connectError_ = target + " answers that it is busy in a menu: leave the menu on the instrument and try again.";
    else if (found == -1)
        connectError_ = "No answer from " + target + ": check the cable and that the instrument is on.";
    else
        connectError_ = target + " answers, but not as a KOR total station: choose the model of the instrument on "
                                 "that port.";
    return E_FAIL;
}

HRESULT KorSendDevice::CopyEx(ISystemInfo* source, IProgress*) {
    std::string path;
    if (HRESULT hr = SourcePath(source, &path); FAILED(hr))
        return hr;
    SelectedFile selected(path);
    if (!selected.added || !Prompt())
        return E_FAIL;
    KORBSendDlg dialog(Prompt(), &Serial());
    return dialog.Run() == 1 ? S_OK : E_FAIL;
}

HRESULT KorSendDevice::DeleteAll() {
    // The clear identifies the instrument itself before asking.
    if (!Prompt())
        return E_FAIL;
    KORBSendDlg dialog(Prompt(), &Serial());
    // Set before Run, because Start reads the mode to decide whether a file is needed.
    dialog.SetMode(kKorClearMode);
    return dialog.Run() == 1 ? S_OK : E_FAIL;
}

}  // namespace nerabell
