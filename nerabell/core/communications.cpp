/*
 * Implements the library's entry object, its COM wrapper and class factory, and the counts that
 * decide whether the library may unload. The entry object reads two pane paths from the user's
 * registry when it is made, lends them to the Download/Upload window during Run and writes them
 * back when it is destroyed. The COM class embeds such an object and forwards its operations to
 * it. The window function must be registered before Run can open anything.
 */
#include <atomic>
#include <new>

#include "nerabell/core/server.h"
#include "nerabell/port/portwrapper.h"
#include "platform/irda/irda.h"
#include "platform/com/activation.h"
#include "platform/os/debugout.h"
#include "platform/os/registry.h"

namespace nerabell {

namespace {

// What keeps the library loaded. Atomic: a copy may run on another thread.
std::atomic<int32_t> gLiveObjects{0};
// Raised and lowered by LockServer on the class factory.
std::atomic<int32_t> gServerLocks{0};
// Counts the LibraryHold objects alive.
std::atomic<int32_t> gHolds{0};

// With a lower port library version Run answers E_FAIL and does not open the window.
constexpr int32_t kLeastPortLibVersion = 2;

// Null until SetDownloadUploadWindow is called; Run then answers E_NOTIMPL.
std::atomic<DownloadUploadWindow> gWindow{nullptr};

// A null result can mean a null text or a failed allocation, so the caller has to compare it with
// its input.
BSTR CopyOrNull(LPCOLESTR text) { return text ? SysAllocString(text) : nullptr; }

// Lives either on its own, deleted by its last Release, or as a member of the COM class, which
// leaves this count alone.
class ImplimentCommunications final : public QVLCommunications {
public:
    ImplimentCommunications()
    {
        // The outcome is kept because only a successful OleInitialize may be balanced by
        // OleUninitialize.
        oleInitialised_ = SUCCEEDED(OleInitialize(nullptr));
        auto store = os::UserRegistry();
        store.CreateKey(kImportExportKey);
        localPath_ = ReadPath(store, "CurrentPath1");
        devicePath_ = ReadPath(store, "CurrentPath2");
        ++gLiveObjects;
    }
    ~ImplimentCommunications()
    {
        auto store = os::UserRegistry();
        std::string error;
        // Saving stops at the first failure, so the device path is not written when the local path
        // could not be. A destructor has no result to return, so the error goes to the debug
        // output.
        if (!store.SetValue(kImportExportKey, "CurrentPath1", os::RegValue::Text(com::WideToUtf8(localPath_)),
                            &error) ||
            !store.SetValue(kImportExportKey, "CurrentPath2", os::RegValue::Text(com::WideToUtf8(devicePath_)),
                            &error))
            os::OutputDebugString("Nerabell: the pane paths were not saved: " + error);
        if (oleInitialised_)
            OleUninitialize();
        --gLiveObjects;
        SysFreeString(localPath_);
        SysFreeString(devicePath_);
    }

    ULONG AddRef() override { return count_.Increment(); }
    ULONG Release() override
    {
        // The count is copied to a local because the member no longer exists after the delete.
        ULONG n = count_.Decrement();
        if (n == 0)
            delete this;
        return n;
    }
    HRESULT SetDevicePath(LPCOLESTR path) override { return Replace(devicePath_, path); }
    HRESULT SetLocalPath(LPCOLESTR path) override { return Replace(localPath_, path); }
    HRESULT GetDevicePath(BSTR* out) override { return Copy(devicePath_, out); }
    HRESULT GetLocalPath(BSTR* out) override { return Copy(localPath_, out); }
    HRESULT Run(os::HWND owner, IDirectoryInfo* extra) override
    {
        // Read once, so the pointer tested is the one called even if another thread registers a
        // different window meanwhile.
        DownloadUploadWindow window = gWindow;
        if (!owner || !window) {
            os::OutputDebugString(owner ? "Nerabell: the Download/Upload window is not available"
                                        : "Nerabell: the Download/Upload window needs an owner window");
            return owner ? E_NOTIMPL : E_INVALIDARG;
        }
        // The port layers run while the window is open; each keeps its own
        // started flag, so a second start changes nothing.
        port::PortLibInit();
        irda::IrdaLibInit();
        // Stays E_FAIL when the version test fails; the port layers are still shut down below, in
        // reverse order of their start.
        HRESULT result = E_FAIL;
        // The window gets the addresses of both paths, so what it stores there is what the
        // destructor later saves.
        if (port::PortLibVersion() >= kLeastPortLibVersion)
            result = window(owner, extra, &localPath_, &devicePath_);
        irda::IrdaLibTerm();
        port::PortLibTerm();
        return result;
    }

private:
    static BSTR ReadPath(const os::RegistryStore& store, const char* name)
    {
        auto value = store.GetValue(kImportExportKey, name);
        // The stored data is cut at its first NUL, if it has one. A missing value gives an empty
        // text.
        return com::AllocBstrUtf8(value ? value->data.substr(0, value->data.find('\0')) : std::string());
    }
    // Copies before freeing, so a failed allocation leaves the old path in place and `text` may be
    // the current path itself.
    static HRESULT Replace(BSTR& path, LPCOLESTR text)
    {
        BSTR copy = CopyOrNull(text);
        if (text && !copy)
            return E_OUTOFMEMORY;
        SysFreeString(path);
        path = copy;
        return S_OK;
    }
    // A cleared path gives a null copy with S_OK; only a path that exists but could not be copied
    // is E_OUTOFMEMORY.
    static HRESULT Copy(BSTR path, BSTR* out)
    {
        if (!out)
            return E_FAIL;
        *out = path ? SysAllocStringLen(path, SysStringLen(path)) : nullptr;
        return path && !*out ? E_OUTOFMEMORY : S_OK;
    }

    bool oleInitialised_ = false;
    com::RefCount count_;
    BSTR devicePath_ = nullptr;
    BSTR localPath_ = nullptr;
};

// The COM class: its own count, and an embedded entry object to which the
// operations after IUnknown go.
class ImplimentCommunicationsCOM final : public ICommunications {
public:
    HRESULT QueryInterface(REFIID riid, void** object) override
    {
        return com::QueryFace(this, riid, object, {IID_IUnknown, IID_ICommunications});
    }
    ULONG AddRef() override { return count_.Increment(); }
    ULONG Release() override
    {
        ULONG n = count_.Decrement();
        if (n == 0)
            delete this;
        return n;
    }
    HRESULT SetDevicePath(LPCOLESTR path) override { return inner_.SetDevicePath(path); }
    HRESULT SetLocalPath(LPCOLESTR path) override { return inner_.SetLocalPath(path); }
    HRESULT GetDevicePath(BSTR* out) override { return inner_.GetDevicePath(out); }
    HRESULT GetLocalPath(BSTR* out) override { return inner_.GetLocalPath(out); }
    HRESULT Run(os::HWND owner, IDirectoryInfo* extra) override { return inner_.Run(owner, extra); }

private:
    // Private, so that the object cannot be deleted from outside and ends through Release.
    ~ImplimentCommunicationsCOM() = default;

    com::RefCount count_;
    // Being a member, it is built and destroyed with the wrapper, so the paths are saved when the
    // wrapper's last reference goes. Calling Release on it would delete memory that is not its
    // own.
    ImplimentCommunications inner_;
};

class ImplementCommunicationsCOMClassFactory final : public IClassFactory {
public:
    // A factory that lives keeps the library loaded, so that its code is
    // there when it is called.
    ImplementCommunicationsCOMClassFactory() { ++gLiveObjects; }

    HRESULT QueryInterface(REFIID riid, void** object) override
    {
        return com::QueryFace(this, riid, object, {IID_IUnknown, IID_IClassFactory});
    }
    ULONG AddRef() override { return count_.Increment(); }
    ULONG Release() override
    {
        ULONG n = count_.Decrement();
        if (n == 0)
            delete this;
        return n;
    }
    HRESULT CreateInstance(IUnknown*, REFIID riid, void** object) override
    {
        if (!object)
            return E_INVALIDARG;
        *object = nullptr;
        auto* made = new (std::nothrow) ImplimentCommunicationsCOM;
        if (!made)
            return E_OUTOFMEMORY;
        // This temporary reference holds the object during the query. If the query fails, the
        // Release below drops the last reference and destroys it.
        made->AddRef();
        HRESULT hr = made->QueryInterface(riid, object);
        made->Release();  // the caller's reference remains when the query succeeded
        return hr;
    }
    // Locks nest: after two calls with a nonzero value, two with zero are needed before this count
    // allows unloading.
    HRESULT LockServer(int32_t lock) override
    {
        if (lock)
            ++gServerLocks;
        else
            --gServerLocks;
        return S_OK;
    }

private:
    ~ImplementCommunicationsCOMClassFactory() { --gLiveObjects; }

    com::RefCount count_;
};

}  // namespace

// A new object starts with no references; the one added here belongs to the caller, whose Release
// may delete it.
HRESULT CreateCommunications(QVLCommunications** out)
{
    if (!out)
        return E_INVALIDARG;
    *out = new (std::nothrow) ImplimentCommunications;
    if (!*out)
        return E_OUTOFMEMORY;
    (*out)->AddRef();
    return S_OK;
}

HRESULT GetClassObject(REFCLSID clsid, REFIID riid, void** object)
{
    if (object)
        *object = nullptr;
    // The out argument is already null here, so a caller asking for another class is not left with
    // a stale pointer.
    if (!IsEqualGUID(clsid, CLSID_Communications))
        return E_FAIL;
    auto* factory = new (std::nothrow) ImplementCommunicationsCOMClassFactory;
    if (!factory)
        return E_OUTOFMEMORY;
    // The same temporary reference as in CreateInstance: a refused interface destroys the factory,
    // which also lowers the live count.
    factory->AddRef();
    HRESULT hr = factory->QueryInterface(riid, object);
    factory->Release();
    return hr;
}

void SetDownloadUploadWindow(DownloadUploadWindow window) { gWindow = window; }

// All three counts must be 0. A single factory still referenced is enough for S_FALSE, even when
// no entry object exists.
HRESULT CanUnloadNow() { return gLiveObjects == 0 && gServerLocks == 0 && gHolds == 0 ? S_OK : S_FALSE; }

// Holds add up, so the library stays loaded until the last one is destroyed.
LibraryHold::LibraryHold() { ++gHolds; }
LibraryHold::~LibraryHold() { --gHolds; }

}  // namespace nerabell
