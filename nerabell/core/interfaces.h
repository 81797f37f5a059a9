#pragma once
// The interfaces through which the panes, the PC-side and device-side
// objects, the prompt and the protocol dialogs of the library talk to each
// other. In-process only: objects are made by the library's own code.
//
// Conventions: every operation returns an HRESULT; text arguments are wide
// strings (may be null) that the callee copies; text results are new BSTRs
// the caller frees; objects returned through out arguments are AddRef'ed for
// the caller. QueryInterface sets its out argument to null first and answers
// E_NOINTERFACE for an IID the object does not offer. Two references denote
// one object when their IUnknown answers are equal (com::SameObject).

#include <cstdint>

#include "platform/com/bstr.h"
#include "platform/com/unknown.h"
#include "platform/os/filetime.h"  // SYSTEMTIME: file times here are UTC

namespace nerabell {

// Identifiers {2DF62Cxx-2765-11D4-A597-0060B0FCE1AD}.
constexpr IID NerabellIid(uint8_t xx)
{
    return {0x2DF62C00u | xx, 0x2765, 0x11D4, {0xA5, 0x97, 0x00, 0x60, 0xB0, 0xFC, 0xE1, 0xAD}};
}

}  // namespace nerabell

inline constexpr IID IID_ISystemInfo = nerabell::NerabellIid(0x00);
inline constexpr IID IID_IFileInfo = nerabell::NerabellIid(0x01);
inline constexpr IID IID_IDirectoryInfo = nerabell::NerabellIid(0x02);
inline constexpr IID IID_IDeviceInfo = nerabell::NerabellIid(0x03);
inline constexpr IID IID_IIrDAInfo = nerabell::NerabellIid(0x04);
inline constexpr IID IID_IPromptAdvise = nerabell::NerabellIid(0x05);
inline constexpr IID IID_IPrompt = nerabell::NerabellIid(0x06);
inline constexpr IID IID_IResponse = nerabell::NerabellIid(0x07);
inline constexpr IID IID_IIrDAInfoEx = nerabell::NerabellIid(0x08);
inline constexpr IID IID_IButtonHook = nerabell::NerabellIid(0x09);
inline constexpr IID IID_IFileInfoEx = nerabell::NerabellIid(0x0A);
inline constexpr IID IID_IDirectoryInfoEx = nerabell::NerabellIid(0x0B);
inline constexpr IID IID_IProgress = nerabell::NerabellIid(0x0C);
inline constexpr IID IID_IDeviceInfoEx = nerabell::NerabellIid(0x0D);
inline constexpr IID IID_IIdle = nerabell::NerabellIid(0x0E);
inline constexpr IID IID_ISystemInfoEx = nerabell::NerabellIid(0x0F);
inline constexpr IID IID_IConnectError = nerabell::NerabellIid(0x10);


// Capability flags of ISystemInfo::GetFlags.
namespace nerabell::flags {
inline constexpr int32_t kRenamable = 0x2;
inline constexpr int32_t kCanMakeDirectory = 0x4;
inline constexpr int32_t kCanDeleteChildren = 0x8;
inline constexpr int32_t kCanRefresh = 0x10;
inline constexpr int32_t kHasCommSettings = 0x20;
inline constexpr int32_t kCanShowStatus = 0x40;
inline constexpr int32_t kCanWriteProtect = 0x100;
inline constexpr int32_t kCanClear = 0x200;
inline constexpr int32_t kCanDefragment = 0x400;
inline constexpr int32_t kCanCopyOut = 0x800;
inline constexpr int32_t kCanCopyIn = 0x1000;
inline constexpr int32_t kNoListing = 0x2000;
// Values in use.
inline constexpr int32_t kPcFile = 0x2;
inline constexpr int32_t kDeviceRoot = 0x2;
inline constexpr int32_t kPcDirectory = 0x181E;
}  // namespace nerabell::flags

inline constexpr int32_t FILE_ATTRIBUTE_DIRECTORY = 0x10;

struct IProgress;
struct IPrompt;
struct IDirectoryInfo;

struct ISystemInfo : IUnknown {
    virtual HRESULT GetFlags(int32_t* flags) = 0;
    virtual HRESULT GetName(BSTR* name) = 0;
    virtual HRESULT GetPath(BSTR* path) = 0;
    // The icon's name in the desktop's icon theme (freedesktop naming), a
    // new BSTR; E_FAIL when there is none.
    virtual HRESULT GetIcon(BSTR* icon) = 0;
    virtual HRESULT GetAttributes(int32_t* attributes) = 0;
    virtual HRESULT SetName(LPCOLESTR name) = 0;

protected:
    ~ISystemInfo() = default;
};

struct IFileInfo : ISystemInfo {
    virtual HRESULT GetSize(ULONG* size) = 0;
    virtual HRESULT GetTypeName(BSTR* type) = 0;
    virtual HRESULT GetModifiedTime(SYSTEMTIME* time) = 0;
    virtual HRESULT CopyTo(LPCOLESTR path) = 0;

protected:
    ~IFileInfo() = default;
};

struct IFileInfoEx : IFileInfo {
    virtual HRESULT CopyToEx(LPCOLESTR path, IProgress* progress) = 0;

protected:
    ~IFileInfoEx() = default;
};

struct ISystemInfoEx : IUnknown {
    virtual HRESULT GetLocalFileName(BSTR* name) = 0;

protected:
    ~ISystemInfoEx() = default;
};

struct IDirectoryInfo : ISystemInfo {
    virtual HRESULT CreateDirectory(LPCOLESTR name, IDirectoryInfo** created) = 0;
    virtual HRESULT FindChild(LPCOLESTR name, ISystemInfo** child) = 0;
    virtual HRESULT AddChild(ISystemInfo* child) = 0;
    virtual HRESULT RemoveChild(ISystemInfo* child) = 0;
    virtual HRESULT Copy(ISystemInfo* source) = 0;
    virtual HRESULT BeginEnum() = 0;
    virtual HRESULT Next(ISystemInfo** child) = 0;
    virtual HRESULT EndEnum() = 0;
    virtual HRESULT DeleteChildren(ISystemInfo** children, int32_t count) = 0;
    virtual HRESULT DeleteAll() = 0;
    virtual HRESULT Refresh() = 0;

protected:
    ~IDirectoryInfo() = default;
};

struct IDirectoryInfoEx : IDirectoryInfo {
    virtual HRESULT CopyEx(ISystemInfo* source, IProgress* progress) = 0;

protected:
    ~IDirectoryInfoEx() = default;
};

struct IDeviceInfo : IDirectoryInfo {
    virtual HRESULT GetFileFilter(BSTR* filter) = 0;
    virtual HRESULT GetCommCapabilities(int32_t* capabilities) = 0;
    virtual HRESULT GetCommSettings(int32_t* settings) = 0;
    virtual HRESULT SetCommSettings(int32_t settings) = 0;
    virtual HRESULT GetPort(int32_t* port) = 0;
    virtual HRESULT SetPort(int32_t port) = 0;
    virtual HRESULT WriteProtect() = 0;
    virtual HRESULT WriteEnable() = 0;
    virtual HRESULT Connect() = 0;
    virtual HRESULT Disconnect() = 0;
    virtual HRESULT ShowStatus() = 0;
    virtual HRESULT Defragment() = 0;

protected:
    ~IDeviceInfo() = default;
};

// Transfer-time figures of a device: rate in bytes per ten seconds, perFile
// in milliseconds; either may be null.
struct IDeviceInfoEx : IDeviceInfo {
    virtual HRESULT GetSendTiming(int32_t baud, double* rate, double* perFile) = 0;
    virtual HRESULT GetReceiveTiming(int32_t baud, double* rate, double* perFile) = 0;

protected:
    ~IDeviceInfoEx() = default;
};

struct IIrDAInfo : IDeviceInfo {
    virtual HRESULT GetIrdaDevice(BSTR* name) = 0;
    virtual HRESULT SetIrdaDevice(LPCOLESTR name) = 0;

protected:
    ~IIrDAInfo() = default;
};

struct IIrDAInfoEx : IIrDAInfo {
    virtual HRESULT GetIrdaDeviceName(BSTR* name) = 0;
    virtual HRESULT CheckIrdaDevice(LPCOLESTR name) = 0;

protected:
    ~IIrDAInfoEx() = default;
};

// Why a device's last Connect failed, in words for the user: an empty text
// when the device knows no more than that it failed.
struct IConnectError : IUnknown {
    virtual HRESULT GetConnectError(BSTR* text) = 0;

protected:
    ~IConnectError() = default;
};

struct IIdle : IUnknown {
    virtual HRESULT OnIdle() = 0;

protected:
    ~IIdle() = default;
};

struct IPromptAdvise : IUnknown {
    virtual HRESULT Advise(IPrompt* prompt) = 0;

protected:
    ~IPromptAdvise() = default;
};

struct IResponse : IUnknown {
    virtual HRESULT Respond(int32_t id) = 0;

protected:
    ~IResponse() = default;
};

struct IButtonHook : IUnknown {
    virtual HRESULT Start() = 0;
    virtual HRESULT Stop(int32_t id) = 0;

protected:
    ~IButtonHook() = default;
};

struct IProgress : IUnknown {
    virtual HRESULT OnProgress(ULONG bytes) = 0;

protected:
    ~IProgress() = default;
};

// Names one text line or progress bar of a prompt.
using PromptItem = uint32_t;

// The library's one progress and question window: a stack of groups, each
// with a title, an icon, text lines, progress bars and buttons. Operations
// that add, change or lay out controls answer E_FAIL while the window does
// not exist and E_POINTER while the stack is empty.
struct IPrompt : IUnknown {
    virtual HRESULT PushPlace() = 0;
    virtual HRESULT PopPlace() = 0;
    virtual HRESULT AddText(LPCOLESTR text) = 0;
    virtual HRESULT SetText(LPCOLESTR text) = 0;
    virtual HRESULT AddProgress(int32_t maximum) = 0;
    virtual HRESULT SetProgress(int32_t value) = 0;
    virtual HRESULT AddButton(LPCOLESTR caption, IResponse* response, int32_t value) = 0;
    // Waits for one of the standard buttons (nerabell::prompt bits); returns
    // the pressed one's nerabell::prompt::k…Result, E_INVALIDARG for 0.
    virtual HRESULT Run(int32_t buttons) = 0;
    virtual HRESULT AddTextItem(LPCOLESTR text, PromptItem* item) = 0;
    virtual HRESULT SetItemText(LPCOLESTR text, PromptItem item) = 0;
    virtual HRESULT AddProgressItem(int32_t maximum, PromptItem* item) = 0;
    virtual HRESULT SetItemProgress(int32_t value, PromptItem item) = 0;
    virtual HRESULT SetHook(IButtonHook* hook) = 0;
    virtual HRESULT ClearButtons() = 0;
    virtual HRESULT Hide() = 0;
    virtual HRESULT Show() = 0;
    virtual HRESULT SetTitle(LPCOLESTR title) = 0;
    virtual HRESULT SetIcon(int32_t kind) = 0;
    virtual HRESULT Clear() = 0;

protected:
    ~IPrompt() = default;
};

// The prompt's standard buttons, in the order they are added (the first is
// the default): the bit for Run, the caption's string number, the value
// passed to IResponse::Respond, and Run's result.
namespace nerabell::prompt {
inline constexpr int32_t kOk = 0x2;
inline constexpr int32_t kCancel = 0x1;
inline constexpr int32_t kRename = 0x4;
inline constexpr int32_t kAppend = 0x8;
inline constexpr int32_t kOverwrite = 0x10;
inline constexpr int32_t kYes = 0x20;
inline constexpr int32_t kNo = 0x40;

struct StandardButton {
    int32_t bit;
    int32_t captionString;
    int32_t respondValue;
    HRESULT runResult;
};
inline constexpr StandardButton kStandardButtons[] = {
    {kOk, 3001, 1, 0},          {kCancel, 4217, 2, 1},       {kRename, 4219, 4219, 2},
    {kAppend, 4220, 4220, 3},   {kOverwrite, 4221, 4221, 4}, {kYes, 4222, 4222, 5},
    {kNo, 4223, 4223, 6},
};

// Values passed to IResponse::Respond.
inline constexpr int32_t kRespondOk = 1;
inline constexpr int32_t kRespondCancel = 2;

// SetIcon kinds.
inline constexpr int32_t kIconNone = 0;
inline constexpr int32_t kIconApplication = 1;
inline constexpr int32_t kIconInformation = 2;
inline constexpr int32_t kIconWarning = 3;
inline constexpr int32_t kIconError = 4;
inline constexpr int32_t kIconQuestion = 5;
}  // namespace nerabell::prompt
