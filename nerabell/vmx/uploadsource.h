#pragma once
// What the uploads of the dialog-driven models share: the source's path
// and the selected-file list the transfer dialogs read it from.

#include <string>

#include "nerabell/core/interfaces.h"
#include "nerabell/core/selectedfiles.h"
#include "platform/com/bstr.h"

namespace nerabell {

// The path of an upload's source (UTF-8), or its failure.
inline HRESULT SourcePath(ISystemInfo* source, std::string* path) {
    if (!source)
        return E_INVALIDARG;
    com::Bstr wide;
    if (HRESULT hr = source->GetPath(wide.Out()); FAILED(hr))
        return hr;
    *path = wide.Utf8();
    return S_OK;
}

// One path on the selected-file list, cleared however the upload ends.
struct SelectedFile {
    explicit SelectedFile(const std::string& path) { added = AddSelectedFile(path.c_str()) == 1; }
    ~SelectedFile() { ClearSelectedFiles(); }
    SelectedFile(const SelectedFile&) = delete;
    SelectedFile& operator=(const SelectedFile&) = delete;
    bool added;
};

}  // namespace nerabell
