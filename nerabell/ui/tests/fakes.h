/*
 * Implements the copy's interfaces in memory, so that a transfer between two panes runs in a unit
 * test with no instrument, window or real timer. A test sets public fields such as flags, results
 * and scripts, puts object pointers into a pane's selection, starts the transfer and then reads
 * the counters and vectors that the calls filled. Pane gives its PaneTransfer the directory, the
 * prompt and the selection through PaneSite. These pointers are borrowed, so the objects and the
 * prompt must outlive the panes that use them.
 */
#pragma once
// Small stand-ins for the objects, the prompt and the pane's window that a
// copy talks to. Each records what it was asked.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "nerabell/core/interfaces.h"
#include "nerabell/ui/panecopy.h"
#include "platform/com/ptr.h"

namespace fakes {

// Reference counting and QueryInterface over the IIDs an object offers.
// Objects live on the test's stack: Release never deletes.
#define FAKE_UNKNOWN(Primary)                                                  \
    HRESULT QueryInterface(REFIID riid, void** object) override                \
    {                                                                          \
        *object = nullptr;                                                     \
        if (!Offers(riid))                                                     \
            return E_NOINTERFACE;                                              \
        *object = static_cast<Primary*>(this);                                 \
        AddRef();                                                              \
        return S_OK;                                                           \
    }                                                                          \
    ULONG AddRef() override { return ++refs; }                                 \
    ULONG Release() override { return --refs; }                                \
    ULONG refs = 1;

inline std::u16string Wide(const std::string& s) { return com::Utf8ToWide(s); }

// A file: IFileInfo with a name and a size.
class File final : public IFileInfo {
public:
    File(std::string name, ULONG size) : name_(std::move(name)), size_(size) {}
    FAKE_UNKNOWN(IFileInfo)
    bool Offers(REFIID iid) const
    {
        // The macro casts to IFileInfo whichever of these was asked for, so an IID may be added
        // here only if IFileInfo derives from that interface.
        return iid == IID_IUnknown || iid == IID_ISystemInfo || iid == IID_IFileInfo;
    }
    // The comma operator stores the value first and then yields S_OK as the result; the other
    // one-line getters work the same way.
    HRESULT GetFlags(int32_t* f) override { return *f = 0, S_OK; }
    HRESULT GetName(BSTR* n) override { return *n = com::AllocBstrUtf8(name_), S_OK; }
    HRESULT GetPath(BSTR*) override { return E_FAIL; }
    HRESULT GetIcon(BSTR*) override { return E_FAIL; }
    HRESULT GetAttributes(int32_t* a) override { return *a = 0, S_OK; }
    HRESULT SetName(LPCOLESTR) override { return E_FAIL; }
    HRESULT GetSize(ULONG* s) override { return *s = size_, S_OK; }
    // Fails without writing to the out-parameter, as GetModifiedTime does; the row-key test relies
    // on both to see an empty type and a zero year.
    HRESULT GetTypeName(BSTR*) override { return E_FAIL; }
    HRESULT GetModifiedTime(SYSTEMTIME*) override { return E_NOTIMPL; }
    HRESULT CopyTo(LPCOLESTR) override { return E_FAIL; }

private:
    std::string name_;
    ULONG size_;
};

// The directory operations nobody calls in a copy.
template <class I>
class DirectoryBase : public I {
public:
    HRESULT GetName(BSTR* n) override { return *n = com::AllocBstrUtf8(name), S_OK; }
    HRESULT GetPath(BSTR*) override { return E_FAIL; }
    HRESULT GetIcon(BSTR*) override { return E_FAIL; }
    HRESULT GetAttributes(int32_t* a) override { return *a = FILE_ATTRIBUTE_DIRECTORY, S_OK; }
    HRESULT SetName(LPCOLESTR) override { return E_FAIL; }
    HRESULT CreateDirectory(LPCOLESTR, IDirectoryInfo**) override { return E_NOTIMPL; }
    HRESULT FindChild(LPCOLESTR, ISystemInfo**) override { return E_FAIL; }
    // Reports success but keeps neither the child nor a reference to it.
    HRESULT AddChild(ISystemInfo*) override { return S_OK; }
    HRESULT RemoveChild(ISystemInfo*) override { return S_OK; }
    HRESULT BeginEnum() override { return S_OK; }
    // Fails on the first call, so a listing that BeginEnum has started finds no children.
    HRESULT Next(ISystemInfo**) override { return E_FAIL; }
    HRESULT EndEnum() override { return S_OK; }
    HRESULT DeleteChildren(ISystemInfo**, int32_t) override { return E_FAIL; }
    HRESULT DeleteAll() override { return E_FAIL; }
    HRESULT Refresh() override { return S_OK; }

    std::string name = "folder";
};

// A directory that is no file (a selected folder) or a PC destination
// whose copies run a script.
class Directory final : public DirectoryBase<IDirectoryInfoEx> {
public:
    FAKE_UNKNOWN(IDirectoryInfoEx)
    bool Offers(REFIID iid) const
    {
        // The extended flag is looked at on each query, so a test can withdraw IDirectoryInfoEx
        // between two copies and have the caller fall back to Copy.
        return iid == IID_IUnknown || iid == IID_ISystemInfo || iid == IID_IDirectoryInfo ||
               (extended && iid == IID_IDirectoryInfoEx);
    }
    HRESULT GetFlags(int32_t* f) override { return *f = flags, S_OK; }
    // Goes through CopyEx so that both entry points fill the copied list and run the same script.
    // A script reached this way gets a null progress and must not call it.
    HRESULT Copy(ISystemInfo* source) override { return CopyEx(source, nullptr); }
    HRESULT CopyEx(ISystemInfo* source, IProgress* progress) override
    {
        // Recorded before the script runs, so a copy that fails is listed too. The pointer is
        // stored without a reference and serves for comparing addresses.
        copied.push_back(source);
        // Without a script the copy succeeds at once and no clock time passes.
        return copy ? copy(source, progress) : S_OK;
    }

    int32_t flags = nerabell::flags::kPcDirectory;
    bool extended = true;
    std::function<HRESULT(ISystemInfo*, IProgress*)> copy;
    std::vector<ISystemInfo*> copied;
};

// An instrument model: settings word, port, IrDA name, optional timing and
// optional reason for a failed Connect.
class Device final : public DirectoryBase<IDeviceInfoEx>, public IConnectError {
public:
    // The IrDA interfaces come through a second object that shares the state.
    class Irda final : public DirectoryBase<IIrDAInfo> {
    public:
        explicit Irda(Device& d) : d_(d) {}
        // Forwarding this and the counts gives both objects one COM identity: a query for IUnknown
        // returns the same pointer from either, and a reference taken here shows in the device's
        // refs.
        HRESULT QueryInterface(REFIID riid, void** object) override { return d_.QueryInterface(riid, object); }
        ULONG AddRef() override { return d_.AddRef(); }
        ULONG Release() override { return d_.Release(); }
        HRESULT GetFlags(int32_t* f) override { return d_.GetFlags(f); }
        // Asks the device, because the name inherited here from DirectoryBase is a separate field
        // that still holds "folder".
        HRESULT GetName(BSTR* n) override { return d_.GetName(n); }
        HRESULT Copy(ISystemInfo*) override { return E_FAIL; }
        HRESULT GetFileFilter(BSTR*) override { return E_FAIL; }
        HRESULT GetCommCapabilities(int32_t* c) override { return d_.GetCommCapabilities(c); }
        HRESULT GetCommSettings(int32_t* s) override { return d_.GetCommSettings(s); }
        HRESULT SetCommSettings(int32_t s) override { return d_.SetCommSettings(s); }
        HRESULT GetPort(int32_t* p) override { return d_.GetPort(p); }
        HRESULT SetPort(int32_t p) override { return d_.SetPort(p); }
        HRESULT WriteProtect() override { return E_FAIL; }
        HRESULT WriteEnable() override { return E_FAIL; }
        // Fails without touching the device's connects, which counts calls made on the device
        // itself.
        HRESULT Connect() override { return E_FAIL; }
        HRESULT Disconnect() override { return E_FAIL; }
        HRESULT ShowStatus() override { return E_FAIL; }
        HRESULT Defragment() override { return E_NOTIMPL; }
        HRESULT GetIrdaDevice(BSTR* n) override { return *n = com::AllocBstrUtf8(d_.irdaName), S_OK; }
        HRESULT SetIrdaDevice(LPCOLESTR n) override { return d_.irdaName = com::WideToUtf8(n), S_OK; }

    private:
        // A copied Irda would keep referring to the device it was first bound to, so a Device has
        // to be built in place and not copied.
        Device& d_;
    };

    HRESULT QueryInterface(REFIID riid, void** object) override
    {
        *object = nullptr;
        // Each branch needs its own cast, because the three interfaces lie at different addresses.
        // IUnknown is reachable through more than one base; answering it from the IDeviceInfoEx
        // side each time keeps the identity stable.
        if (irda && (riid == IID_IIrDAInfo)) {
            *object = static_cast<IIrDAInfo*>(&irda_);
        } else if (riid == IID_IUnknown || riid == IID_ISystemInfo || riid == IID_IDirectoryInfo ||
                   riid == IID_IDeviceInfo || (timing && riid == IID_IDeviceInfoEx)) {
            *object = static_cast<IDeviceInfoEx*>(this);
        } else if (connectReason && riid == IID_IConnectError) {
            *object = static_cast<IConnectError*>(this);
        } else {
            // Leaves with the pointer already null and the count unchanged.
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    // One override serves both bases, so references taken through IDeviceInfoEx and IConnectError
    // land in the same count.
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override { return --refs; }

    HRESULT GetFlags(int32_t* f) override { return *f = 0x1800, S_OK; }
    HRESULT Copy(ISystemInfo*) override { return E_FAIL; }
    HRESULT GetFileFilter(BSTR*) override { return E_FAIL; }
    HRESULT GetCommCapabilities(int32_t* c) override { return *c = static_cast<int32_t>(capability), S_OK; }
    HRESULT GetCommSettings(int32_t* s) override { return *s = static_cast<int32_t>(settings), S_OK; }
    HRESULT SetCommSettings(int32_t s) override
    {
        // Returns before the store, so the settings word still shows the old value after a refused
        // change.
        if (refuseSettings)
            return E_FAIL;
        settings = static_cast<uint32_t>(s);
        return S_OK;
    }
    HRESULT GetPort(int32_t* p) override { return *p = port, S_OK; }
    HRESULT SetPort(int32_t p) override { return port = p, S_OK; }
    HRESULT WriteProtect() override { return E_FAIL; }
    HRESULT WriteEnable() override { return E_FAIL; }
    // A device named "Model X" has the path "\Model X", one backslash and the name.
    HRESULT GetPath(BSTR* p) override { return *p = com::AllocBstrUtf8("\\" + name), S_OK; }
    // Counts the attempt before returning the result, so failed attempts are included. The result
    // is E_FAIL until a test sets another.
    HRESULT Connect() override { return ++connects, connectResult; }
    HRESULT Disconnect() override { return ++disconnects, E_FAIL; }
    HRESULT BeginEnum() override { return listResult; }
    HRESULT ShowStatus() override { return E_FAIL; }
    HRESULT Defragment() override { return E_NOTIMPL; }
    // Dereferences the optional without a check. QueryInterface hands out IConnectError only while
    // a reason is set, so a test must not clear the reason while a caller holds that interface.
    HRESULT GetConnectError(BSTR* text) override { return *text = com::AllocBstrUtf8(*connectReason), S_OK; }
    HRESULT GetSendTiming(int32_t, double*, double*) override { return E_NOTIMPL; }
    HRESULT GetReceiveTiming(int32_t baud, double* rate, double* perFile) override
    {
        // Timing is known for this baud rate alone; for another the call fails and leaves both
        // outputs untouched.
        if (baud != 38400)
            return E_FAIL;
        // Either output may be null when the caller wants just one figure. The rate counts ten
        // units per byte: 14415 stands for 1441.5 bytes a second, so a file of 14,415 bytes takes
        // 10 seconds.
        if (rate)
            *rate = 14415;
        // In milliseconds, so each further file adds about 2.3 seconds.
        if (perFile)
            *perFile = 2298;
        return S_OK;
    }

    ULONG refs = 1;
    uint32_t capability = 0x1B3FF0 | 0xC0000;
    uint32_t settings = 0x82A10;  // 9600 8N1 serial
    int32_t port = 1;
    bool irda = false;
    bool timing = false;
    bool refuseSettings = false;
    std::string irdaName;
    std::optional<std::string> connectReason;  // offers IConnectError when set
    HRESULT connectResult = E_FAIL;
    HRESULT listResult = S_OK;
    int connects = 0, disconnects = 0;

private:
    Irda irda_{*this};
};

// The prompt: records the lines and the items' texts.
class Prompt final : public IPrompt {
public:
    FAKE_UNKNOWN(IPrompt)
    bool Offers(REFIID iid) const { return iid == IID_IUnknown || iid == IID_IPrompt; }
    HRESULT PushPlace() override { return ++depth, S_OK; }
    // An unmatched pop gives E_POINTER and leaves the depth at 0, so it shows in the result and
    // not in the depth.
    HRESULT PopPlace() override { return depth == 0 ? E_POINTER : (--depth, S_OK); }
    HRESULT AddText(LPCOLESTR t) override { return lines.push_back(com::WideToUtf8(t)), S_OK; }
    HRESULT SetText(LPCOLESTR) override { return S_OK; }
    HRESULT AddProgress(int32_t) override { return S_OK; }
    HRESULT SetProgress(int32_t) override { return S_OK; }
    HRESULT AddButton(LPCOLESTR, IResponse*, int32_t) override { return S_OK; }
    // Returns at once without waiting for an answer; a test that needs waiting time uses Ask.
    HRESULT Run(int32_t) override { return 0; }
    HRESULT AddTextItem(LPCOLESTR t, PromptItem* item) override
    {
        // Handles are one-based: the first item is stored at index 0 and gets handle 1, which is
        // why SetItemText subtracts 1.
        items.push_back({com::WideToUtf8(t)});
        *item = static_cast<PromptItem>(items.size());
        return S_OK;
    }
    HRESULT SetItemText(LPCOLESTR t, PromptItem item) override
    {
        // A handle that was not given out makes at() throw instead of writing outside the vector.
        items.at(item - 1).push_back(com::WideToUtf8(t));
        return S_OK;
    }
    HRESULT AddProgressItem(int32_t maximum, PromptItem* item) override
    {
        // Bars get handles from 1001 up, apart from the text items' small numbers, so a bar's
        // handle passed to SetItemText is caught. The second bar has handle 1002 and index 1.
        bars.push_back({maximum});
        *item = static_cast<PromptItem>(1000 + bars.size());
        return S_OK;
    }
    HRESULT SetItemProgress(int32_t value, PromptItem item) override
    {
        bars.at(item - 1001).push_back(value);
        return S_OK;
    }
    // Keeps the bare pointer without a reference; passing null takes the hook back.
    HRESULT SetHook(IButtonHook* h) override { return hook = h, S_OK; }
    HRESULT ClearButtons() override { return S_OK; }
    HRESULT Hide() override { return S_OK; }
    HRESULT Show() override { return S_OK; }
    HRESULT SetTitle(LPCOLESTR) override { return S_OK; }
    HRESULT SetIcon(int32_t) override { return S_OK; }
    HRESULT Clear() override { return S_OK; }

    // The user answers a question after `waitMs` of the test's clock.
    void Ask(const std::function<void()>& wait)
    {
        // The wait runs between Start and Stop, so the clock time it advances counts as time in
        // the prompt. The hook is used unchecked, so Ask may be called only while one is set, as
        // it is from a copy's script.
        hook->Start();
        wait();
        hook->Stop(4221);
    }

    int depth = 0;
    std::vector<std::string> lines;
    std::vector<std::vector<std::string>> items;  // each item's texts, the first as added
    std::vector<std::vector<int>> bars;           // each bar's maximum, then its values
    IButtonHook* hook = nullptr;
};

// A pane's window around a PaneTransfer.
class Pane final : public nerabell::PaneSite {
public:
    Pane(IDirectoryInfo* top, fakes::Prompt& prompt, bool local) : top_(top), prompt_(prompt), local_(local) {}
    IDirectoryInfo* TopDirectory() override { return top_; }
    std::vector<ISystemInfo*> SelectedObjects() override { return selected; }
    IPrompt* Prompt() override { return &prompt_; }
    bool IsLocal() override { return local_; }
    void StartTimer(int id, uint32_t ms) override { timers.push_back({id, int(ms)}); }
    // Recorded as a period of 0: starting timer 5 at 1000 ms and stopping it leaves {5, 1000} and
    // {5, 0}. No timer runs, so a test calls UpdateEstimate itself.
    void StopTimer(int id) override { timers.push_back({id, 0}); }
    HRESULT FillList() override { return ++refills, S_OK; }
    void BeginOperation() override { ++operations; }
    // Undoes one BeginOperation, so a balanced transfer ends at 0 and a missing or extra call
    // leaves another value.
    void EndOperation() override { --operations; }

    // Members are built in order of declaration, so this one receives a site whose directory,
    // prompt and local flag are not yet set. Its constructor may keep the reference but must not
    // call the site.
    nerabell::PaneTransfer transfer{*this};
    std::vector<ISystemInfo*> selected;
    std::vector<std::pair<int, int>> timers;
    int refills = 0;
    int operations = 0;

private:
    IDirectoryInfo* top_;
    // Qualified because inside this class the plain name Prompt means the member function.
    fakes::Prompt& prompt_;
    bool local_;
};

}  // namespace fakes
