#pragma once
// The entry object, its COM class and the server's state behind the
// library's exports (nerabell/export.cpp).

#include <filesystem>

#include "nerabell/core/communications.h"

namespace nerabell {

// The library's settings key under HKEY_CURRENT_USER, and the panes' paths.
inline constexpr const char* kSettingsKey = "Software\\TRAVEK\\Nerabell v3";
inline constexpr const char* kImportExportKey = "Software\\TRAVEK\\Nerabell v3\\ImportExport";

HRESULT CreateCommunications(QVLCommunications** out);

// The Download/Upload window as the library's windows provide it: runs it
// over `owner` starting at the two paths, and leaves the paths the panes
// ended on in them. The library sets it when it is loaded.
using DownloadUploadWindow = HRESULT (*)(os::HWND owner, IDirectoryInfo* extra, BSTR* localPath, BSTR* devicePath);
void SetDownloadUploadWindow(DownloadUploadWindow window);
HRESULT GetClassObject(REFCLSID clsid, REFIID riid, void** object);
// S_OK when no entry object, COM object or class factory lives, no server
// lock is held and no LibraryHold is; else S_FALSE.
HRESULT CanUnloadNow();

// Keeps the library loaded while a thread of its own runs on after the
// window that started it (an infrared discovery left to finish).
class LibraryHold {
public:
    LibraryHold();
    ~LibraryHold();
    LibraryHold(const LibraryHold&) = delete;
    LibraryHold& operator=(const LibraryHold&) = delete;
};
// Writes the class's keys under HKEY_CLASSES_ROOT, naming `module` as its
// in-process server.
HRESULT RegisterServer(const std::filesystem::path& module);
HRESULT UnregisterServer();

}  // namespace nerabell
