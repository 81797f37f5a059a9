#pragma once
// The one file of a model whose instrument cannot be listed: it stands for
// what the instrument will send. Copying it to the PC runs the model's
// download; it has a name and a path but no size, type or time. Each model
// family derives its own file, which says how the download runs.

#include <atomic>
#include <string>

#include "nerabell/core/interfaces.h"
#include "platform/com/bstr.h"

namespace nerabell {

class PseudoFile : public IFileInfoEx {
public:
    HRESULT QueryInterface(REFIID riid, void** object) override;
    ULONG AddRef() override { return static_cast<ULONG>(++refs_); }
    ULONG Release() override;
    HRESULT GetFlags(int32_t* flags) override;
    HRESULT GetName(BSTR* name) override { return Out(name_, name); }
    HRESULT GetPath(BSTR* path) override { return Out(path_, path); }
    HRESULT GetIcon(BSTR* icon) override;
    HRESULT GetAttributes(int32_t*) override { return E_FAIL; }
    HRESULT SetName(LPCOLESTR name) override;
    HRESULT GetSize(ULONG*) override { return E_FAIL; }
    HRESULT GetTypeName(BSTR*) override { return E_FAIL; }
    HRESULT GetModifiedTime(SYSTEMTIME*) override { return E_FAIL; }
    HRESULT CopyTo(LPCOLESTR path) override { return CopyToEx(path, nullptr); }
    HRESULT CopyToEx(LPCOLESTR path, IProgress* progress) override;

protected:
    // `nameId`: the file's name in the string table; `extended`: whether
    // the file also answers IFileInfoEx.
    PseudoFile(uint32_t nameId, int32_t iconId, const com::Bstr& devicePath, bool extended);
    virtual ~PseudoFile() = default;

    // The download to a local path (UTF-8), with the caller's progress sink
    // when one was given.
    virtual HRESULT Download(const std::string& path, IProgress* progress) = 0;

private:
    static HRESULT Out(const com::Bstr& text, BSTR* out);

    std::atomic<int32_t> refs_{0};
    int32_t iconId_;
    bool extended_;
    com::Bstr name_, path_;
};

}  // namespace nerabell
