#pragma once
// The library's entry object: the host creates it with
// QVLCommunications::Create, sets the paths the two panes show first and
// runs the Download/Upload window over one of its windows. The same object
// is served as the COM class "Communications Class" (ICommunications).

#include "nerabell/core/interfaces.h"
#include "platform/os/winuser.h"

#define NERABELL_EXPORT __attribute__((visibility("default")))

// {2DF62B00-2765-11D4-A597-0060B0FCE1AD}
inline constexpr CLSID CLSID_Communications = {0x2DF62B00,
                                               0x2765,
                                               0x11D4,
                                               {0xA5, 0x97, 0x00, 0x60, 0xB0, 0xFC, 0xE1, 0xAD}};
// {2DF62B01-2765-11D4-A597-0060B0FCE1AD}
inline constexpr IID IID_ICommunications = {0x2DF62B01,
                                            0x2765,
                                            0x11D4,
                                            {0xA5, 0x97, 0x00, 0x60, 0xB0, 0xFC, 0xE1, 0xAD}};

// Objects end only through Release.
class QVLCommunications {
public:
    // E_INVALIDARG for a null `out`; E_OUTOFMEMORY (and *out null) when the
    // object cannot be made; else S_OK with one reference for the caller.
    NERABELL_EXPORT static HRESULT Create(QVLCommunications** out);

    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;
    // The caller keeps its string; null clears the path.
    virtual HRESULT SetDevicePath(LPCOLESTR path) = 0;
    virtual HRESULT SetLocalPath(LPCOLESTR path) = 0;
    // A new copy (null when there is none) for the caller; E_FAIL for null.
    virtual HRESULT GetDevicePath(BSTR* out) = 0;
    virtual HRESULT GetLocalPath(BSTR* out) = 0;
    // Runs the Download/Upload window modally over `owner`; `extra` is one
    // more device shown beside the models (may be null).
    virtual HRESULT Run(os::HWND owner, IDirectoryInfo* extra) = 0;

protected:
    ~QVLCommunications() = default;
};

struct ICommunications : IUnknown {
    virtual HRESULT SetDevicePath(LPCOLESTR path) = 0;
    virtual HRESULT SetLocalPath(LPCOLESTR path) = 0;
    virtual HRESULT GetDevicePath(BSTR* out) = 0;
    virtual HRESULT GetLocalPath(BSTR* out) = 0;
    virtual HRESULT Run(os::HWND owner, IDirectoryInfo* extra) = 0;

protected:
    ~ICommunications() = default;
};
