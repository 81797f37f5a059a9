// A stand-in for the job filter's remote job access, built as a COM server
// library for the hand-controller tests: the handheld is a folder (named by
// ORBELLE_FAKE_HANDHELD), the synchronisation service is connected when
// ORBELLE_FAKE_CONNECTED is "1", and a job database is "converted" into a
// small job XML file that names it and holds its bytes.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>
#include <string>
#include <vector>

#include "gantrel/pellionjob.h"
#include "platform/com/activation.h"
#include "platform/com/taskmem.h"
#include "platform/os/registry.h"

namespace {

namespace fs = std::filesystem;

// "\My Documents\Travek Pellion\*.*" -> <handheld>/My Documents/Travek Pellion
fs::path Local(std::u16string_view devicePath)
{
    // The leading separator has to go, because joining a folder with an absolute path would
    // discard the folder. relative_path() strips it. Without the variable the root is a folder
    // that should not exist, so lookups fail.
    std::string path = com::WideToUtf8(devicePath);
    const char* root = std::getenv("ORBELLE_FAKE_HANDHELD");
    for (char& c : path)
        if (c == '\\')
            c = '/';
    return fs::path(root ? root : "/nonexistent") / fs::path(path).relative_path();
}

class FakeJobs final : public ICePellionJob {
public:
    // Success hands out a counted reference that the caller must release; an unknown interface
    // leaves null in *object.
    HRESULT QueryInterface(REFIID riid, void** object) override {
        *object = nullptr;
        if (riid != IID_IUnknown && riid != IID_ICePellionJob)
            return E_NOINTERFACE;
        *object = static_cast<ICePellionJob*>(this);
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override {
        // The count is copied first because the object may be gone by the time it is returned.
        const ULONG left = --refs_;
        if (left == 0)
            delete this;
        return left;
    }
    // Reads the variable on each call, so a test can switch the connection between two calls.
    // Anything but exactly "1" counts as not connected, and the other methods fail until a call
    // here succeeds.
    HRESULT InitializeConnection() override {
        const char* on = std::getenv("ORBELLE_FAKE_CONNECTED");
        connected_ = on && std::string(on) == "1";
        return connected_ ? S_OK : E_FAIL;
    }
    HRESULT GetFileList(BSTR pattern, PellionJobList** list, uint32_t* count) override {
        if (!connected_)
            return E_FAIL;
        // Local() keeps the last part of the pattern, such as "*.*", and parent_path() drops it.
        // The pattern therefore only picks the folder: everything in it is listed, sub-folders
        // included but not entered.
        fs::path folder = Local(com::WideView(pattern)).parent_path();
        std::vector<PellionJobList> found;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(folder, ec)) {
            PellionJobList r{};
            r.FileAttributes = e.is_directory() ? 0x10 : 0x20;
            r.nFileSizeLow = e.is_directory() ? 0 : static_cast<uint32_t>(e.file_size());
            r.ftLastWriteTime = {0xE3A74000, 0x01C96BA3};  // 2009-01-01 00:00 UTC
            // One byte less than the field is copied, and the record starts zeroed, so a long name
            // is cut but still ends in NUL.
            e.path().filename().string().copy(r.cFileName, sizeof r.cFileName - 1);
            found.push_back(r);
        }
        *count = static_cast<uint32_t>(found.size());
        *list = static_cast<PellionJobList*>(CoTaskMemAlloc(sizeof(PellionJobList) * (found.size() + 1)));
        // The array comes from CoTaskMemAlloc, so the caller frees it with CoTaskMemFree. It has
        // room for one record more than was found, which keeps the request above zero for an empty
        // folder. A folder that cannot be opened still sets both outputs, to an array and a count
        // of 0, and returns E_FAIL.
        std::copy(found.begin(), found.end(), *list);
        return ec ? E_FAIL : S_OK;
    }
    HRESULT TransferFile(BSTR source, BSTR destination) override {
        if (!connected_)
            return E_FAIL;
        // The source is opened before the destination, so a missing source fails without creating
        // a file.
        std::ifstream in(Local(com::WideView(source)), std::ios::binary);
        if (!in)
            return E_FAIL;
        // The extra parentheses around the first iterator keep this from being parsed as a
        // function declaration.
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::string name = com::WideToUtf8(com::WideView(source));
        const std::string ext = name.size() >= 4 ? name.substr(name.size() - 4) : "";
        std::ofstream out(com::WideToUtf8(com::WideView(destination)), std::ios::binary);
        if (ext == ".sta" || ext == ".kin")
            out << "<?xml version=\"1.0\"?>\n<Job source=\"" << name << "\">" << bytes << "</Job>\n";
        else
            out << bytes;
        return out.good() ? S_OK : E_FAIL;
    }

private:
    ULONG refs_ = 0;
    bool connected_ = false;
};

// A single static object serves every request, so its reference counts are constants and it is
// never deleted.
class Factory final : public IClassFactory {
public:
    HRESULT QueryInterface(REFIID riid, void** object) override {
        *object = nullptr;
        if (riid != IID_IUnknown && riid != IID_IClassFactory)
            return E_NOINTERFACE;
        *object = static_cast<IClassFactory*>(this);
        return S_OK;
    }
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** object) override {
        if (outer)
            return CLASS_E_NOAGGREGATION;
        auto* jobs = new (std::nothrow) FakeJobs();
        if (!jobs)
            return E_OUTOFMEMORY;
        // Holds one reference during the query. On success QueryInterface raises the count to 2
        // and Release brings it back to the caller's 1; for an unknown interface Release takes it
        // to 0 and deletes the object.
        jobs->AddRef();
        const HRESULT hr = jobs->QueryInterface(riid, object);
        jobs->Release();
        return hr;
    }
    // Needs no lock count, because DllCanUnloadNow() never allows unloading.
    HRESULT LockServer(int32_t) override { return S_OK; }
};

Factory g_factory;

}  // namespace

extern "C" HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** object)
{
    if (clsid != CLSID_CePellionJob)
        return CLASS_E_CLASSNOTAVAILABLE;
    return g_factory.QueryInterface(riid, object);
}

extern "C" HRESULT DllCanUnloadNow() { return S_FALSE; }

extern "C" HRESULT DllRegisterServer()
{
    // The address of this very function finds the library file it was loaded from, so the
    // registration follows the library to whatever folder it lies in.
    const auto self = com::ModuleFileOf(reinterpret_cast<const void*>(&DllRegisterServer));
    return os::UserRegistry().SetValue(com::ClassKey(CLSID_CePellionJob) + "\\InprocServer32", "",
                                       os::RegValue::Text(self.string()))
               ? S_OK
               : E_FAIL;
}

extern "C" HRESULT DllUnregisterServer() { return S_OK; }
