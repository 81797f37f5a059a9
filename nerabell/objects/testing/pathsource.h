#pragma once
// A PC file as the pane hands it to a model's upload: only its path (an
// empty path is a source whose GetPath fails).

#include <string>

#include "nerabell/core/interfaces.h"
#include "platform/com/bstr.h"

namespace simdev {

class PathSource final : public ISystemInfo {
public:
    explicit PathSource(std::string path) : path_(std::move(path)) {}
    HRESULT QueryInterface(REFIID, void** object) override { return *object = nullptr, E_NOINTERFACE; }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT GetFlags(int32_t* flags) override { return *flags = 0, S_OK; }
    HRESULT GetName(BSTR*) override { return E_NOTIMPL; }
    HRESULT GetPath(BSTR* path) override {
        if (path_.empty())
            return E_NOTIMPL;
        *path = com::AllocBstrUtf8(path_);
        return S_OK;
    }
    HRESULT GetIcon(BSTR*) override { return E_NOTIMPL; }
    HRESULT GetAttributes(int32_t*) override { return E_NOTIMPL; }
    HRESULT SetName(LPCOLESTR) override { return E_NOTIMPL; }

private:
    std::string path_;
};

}  // namespace simdev
