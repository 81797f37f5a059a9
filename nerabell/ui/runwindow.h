#pragma once
// QVLCommunications::Run's window: the Download/Upload window over the PC's
// desktop tree and the instrument models, modal over the owner.

#include "nerabell/core/interfaces.h"
#include "platform/os/winuser.h"

namespace nerabell {

// E_INVALIDARG when `owner` is no window of the program's window layer.
HRESULT RunDownloadUpload(os::HWND owner, IDirectoryInfo* extra, BSTR* localPath, BSTR* devicePath);

}  // namespace nerabell
