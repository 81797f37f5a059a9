/*
 * Runs the Download/Upload window over two newly built trees, the PC's desktop and the device
 * models, and hands the caller the paths the two panes ended on. Both roots are initialised first,
 * then held by smart pointers declared ahead of the window, so they outlast it.
 */
#include "nerabell/ui/runwindow.h"

#include "nerabell/models/models.h"
#include "nerabell/objects/deviceroot.h"
#include "nerabell/objects/pcobjects.h"
#include "nerabell/ui/importexporter.h"
#include "platform/os/debugout.h"

namespace nerabell {

HRESULT RunDownloadUpload(os::HWND owner, IDirectoryInfo* extra, BSTR* localPath, BSTR* devicePath)
{
    owl::TWindow* parent = owl::TWindow::GetWindowPtr(owner);
    if (!parent || !localPath || !devicePath) {
        os::OutputDebugString("Nerabell: the Download/Upload window needs a window of this program as its owner");
        return E_INVALIDARG;
    }
    // Initialising a root starts its count afresh: references are taken after.
    auto* desktopRoot = new DesktopDirectoryObject;
    auto* deviceRoot = new DeviceDirectoryObject(ModelTable());
    const bool ready = SUCCEEDED(desktopRoot->InitDesktop(owner, nullptr)) &&
                       SUCCEEDED(deviceRoot->Initialize(owner, extra, nullptr));
    auto desktop = com::Ptr<DesktopDirectoryObject>::Share(desktopRoot);
    auto devices = com::Ptr<DeviceDirectoryObject>::Share(deviceRoot);
    if (!ready)
        return E_FAIL;
    ImportExporter window(parent, desktop.Get(), com::WideView(*localPath), devices.Get(), com::WideView(*devicePath));
    window.Execute();
    com::Bstr local, device;
    // The caller's strings are freed only once both new ones exist. If the paths can't be had, the
    // old ones stay in place and the result is still S_OK.
    if (SUCCEEDED(window.GetPanePaths(local.Out(), device.Out()))) {
        SysFreeString(*localPath);
        SysFreeString(*devicePath);
        *localPath = local.Detach();
        *devicePath = device.Detach();
    }
    return S_OK;
}

}  // namespace nerabell
