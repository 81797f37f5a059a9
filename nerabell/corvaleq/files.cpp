// The file side of the binary-command receivers: listing, upload, deletions.

#include <algorithm>
#include <cstdio>
#include <memory>

#include "nerabell/corvaleq/device.h"
#include "nerabell/corvaleq/object.h"
#include "nerabell/objects/texts.h"
#include "platform/com/ptr.h"

namespace nerabell::corvaleq {

namespace {

// Lists, uploads and deletes files on the receiver over the device's command link. A listing is a
// series of directory logs that ends at sequence number 0. FindFile scans the series for one name,
// while ReadListing turns it into a linked list and hands that to the base class as the new
// children. CopyEx maps the PC name to a receiver name, removes a file already there and then
// sends the data in order, chunk by chunk. Upload and deletions call Refresh, so that the next
// BeginEnum reads the directory again instead of showing the old children.
constexpr int kUploadChunk = 256;
constexpr int32_t kTextNoFlashDisk = 359;
constexpr int32_t kTextUnknownDirectory = 360;
constexpr int32_t kTextLoadingDirectory = 361;
constexpr int32_t kTextOverwriteQuestion = 5007;
constexpr int32_t kTextConfirmReplace = 5014;

// The pseudo entry that says why nothing is listed.
DeviceFileEntry* PseudoEntry(int32_t textId) {
    auto* entry = new DeviceFileEntry();
    SetEntryText(entry->name, ("\x01" + LoadText(static_cast<uint32_t>(textId))).c_str());
    return entry;
}

}  // namespace

// Without a dot, find gives npos, and the min turns that into a cut at 8. "measurement1.txt"
// becomes "measurem.txt", and so does "measurement2.txt", so different PC files can meet under one
// receiver name. Only the first dot splits: "archive.tar.gz" becomes "archive.tar".
std::string ReceiverName(const std::string& pcName) {
    const size_t dot = pcName.find('.');
    std::string name = pcName.substr(0, std::min<size_t>(dot, 8));
    name += '.';
    if (dot != std::string::npos)
        name += pcName.substr(dot + 1, 3);
    return name;
}


HRESULT CorvaleQDevice::FindFile(const std::string& name) {
    if (HRESULT hr = Connect(); FAILED(hr))
        return hr;
    if (HRESULT hr = RequestDirectory(); FAILED(hr))
        return hr;
    HRESULT found = E_FAIL;
    // Read the series to its end, so no entry is left on the line.
    for (CorvaleQMessage m; SUCCEEDED(ReadMessageFromPort(&m));) {
        auto entry = ParseDirEntry(m);
        // A name from ReceiverName has at most 8 + 1 + 3 = 12 characters and is never cut here. A
        // longer one is compared by its first 12, which is also what AppendName would send.
        if (entry && !entry->name.empty() && entry->name == name.substr(0, kNameField))
            found = S_OK;
        if (!entry || entry->sequence == 0)
            break;
    }
    return found;
}

// --- listing ----------------------------------------------------------------

HRESULT CorvaleQDevice::ReadListing(bool* abandoned) {
    // The loading text is shown whether or not the request went out. On a failure here the
    // children stay as they are and *abandoned stays false, so BeginEnum still starts its
    // enumeration and returns this error.
    HRESULT result = Connect();
    if (SUCCEEDED(result))
        result = RequestDirectory();
    com::Ptr<IPrompt> prompt = com::Ptr<IPrompt>::Share(Prompt());
    if (prompt)
        prompt->AddText(Text(kTextLoadingDirectory).Get());
    if (FAILED(result))
        return result;
    DeviceFileEntry* head = nullptr;
    DeviceFileEntry** tail = &head;
    int32_t total = 0;
    for (bool first = true;; first = false) {
        port::PumpMessages();
        CorvaleQMessage m;
        // A failed read clears the flag, so an empty list is handed over. A message that is not a
        // directory log leaves it set, and the list then holds the "unknown directory" entry
        // instead.
        if (FAILED(ReadMessageFromPort(&m))) {
            listingIncomplete_ = false;
            result = E_FAIL;
            break;
        }
        auto entry = ParseDirEntry(m);
        if (!entry) {
            result = E_FAIL;
            break;
        }
        // An entry without a name means there is nothing to list, and the status log tells an
        // empty disk from a missing one. The flash disk bit is in a later status word, so fewer
        // than 3 words cannot answer the question.
        if (entry->name.empty()) {
            RxStatus status;
            if (HRESULT hr = QueryStatus(&status); FAILED(hr) || status.words < 3) {
                // Only the local list is freed. Returning before SetDirectoryList is what leaves
                // the existing children in place.
                FreeDeviceFileList(head);
                *abandoned = true;
                return FAILED(hr) ? hr : E_FAIL;
            }
            noFlashDisk_ = !status.FlashDisk();
            listingIncomplete_ = false;
            break;
        }
        // The first sequence number gives the size of the series: 4 means five entries, and the
        // progress then runs from 5 - 4 = 1 up to 5 - 0 = 5.
        if (first) {
            total = entry->sequence + 1;
            if (prompt)
                prompt->AddProgress(total);
        }
        if (prompt)
            prompt->SetProgress(total - entry->sequence);
        auto* e = new DeviceFileEntry();
        SetEntryText(e->name, entry->name.c_str());
        e->size = entry->size;
        // The date goes into bytes 0 to 3 of the model data and the time into bytes 4 to 7, both
        // low byte first.
        PutLe32(e->modelData1, entry->date);
        PutLe32(e->modelData1 + 4, entry->time);
        *tail = e;
        tail = &e->next;
        if (entry->sequence == 0) {
            listingIncomplete_ = false;
            break;
        }
    }
    if (FAILED(result)) {
        FreeDeviceFileList(head);
        head = nullptr;
    }
    if (noFlashDisk_)
        head = PseudoEntry(kTextNoFlashDisk);
    else if (listingIncomplete_)
        head = PseudoEntry(kTextUnknownDirectory);
    // The base keeps its children in the reverse order of the list it gets.
    DeviceFileEntry* reversed = nullptr;
    while (head) {
        DeviceFileEntry* next = head->next;
        head->next = reversed;
        reversed = head;
        head = next;
    }
    SetDirectoryList(nullptr);  // every object made afresh, with this listing's figures
    if (HRESULT hr = SetDirectoryList(reversed); SUCCEEDED(result) && FAILED(hr))
        result = hr;
    return result;
}

HRESULT CorvaleQDevice::BeginEnum() {
    if (!NeedsReload())
        return OldDevices::BeginEnum();
    com::Ptr<IPrompt> prompt = com::Ptr<IPrompt>::Share(Prompt());
    if (prompt)
        prompt->PushPlace();
    // Set before the read and cleared where the series comes to a known end, so ReadListing can
    // tell a broken series from a complete one.
    listingIncomplete_ = true;
    noFlashDisk_ = false;
    ClearNeedsReload();
    bool abandoned = false;
    const HRESULT result = ReadListing(&abandoned);
    if (prompt)
        prompt->PopPlace();
    if (abandoned) {
        // The receiver's state is unknown: the listing is read again next time.
        Refresh();
        return result;
    }
    // Runs even when the listing failed, so that a pseudo entry can still be enumerated; the
    // caller gets the listing's result, not this call's.
    OldDevices::BeginEnum();
    listingIncomplete_ = false;
    return result;
}

// An entry that cannot become an object is left out with S_OK, so that it does not fail the rest
// of the list. The object is deleted by hand until an interface pointer to it exists; from then on
// that reference goes to the list.
HRESULT CorvaleQDevice::CreateFileObject(const DeviceFileEntry& entry, NodeList* list) {
    auto* file = new CorvaleQObject(this);
    if (FAILED(file->Initialize(entry))) {
        delete file;
        return S_OK;
    }
    com::Ptr<ISystemInfo> face;
    if (SUCCEEDED(file->QueryInterface(IID_ISystemInfo, face.OutVoid())))
        list->push_front(std::move(face));
    else
        delete file;
    return S_OK;
}

// --- upload and deletions -----------------------------------------------------

HRESULT CorvaleQDevice::CopyEx(ISystemInfo* source, IProgress* progress) {
    if (!source)
        return E_INVALIDARG;
    com::Bstr name, path;
    if (HRESULT hr = source->GetName(name.Out()); FAILED(hr))
        return hr;
    if (HRESULT hr = source->GetPath(path.Out()); FAILED(hr))
        return hr;
    const std::string target = ReceiverName(name.Utf8());
    com::Ptr<IPrompt> prompt = com::Ptr<IPrompt>::Share(Prompt());
    if (SUCCEEDED(FindFile(target))) {
        // Starts as the first button's result, so without a prompt an existing file is replaced
        // unasked.
        HRESULT answer = prompt::kStandardButtons[0].runResult;
        if (prompt) {
            prompt->PushPlace();
            prompt->Clear();
            prompt->SetTitle(Text(kTextConfirmReplace).Get());
            prompt->AddText(Text(kTextOverwriteQuestion, target).Get());
            answer = prompt->Run(prompt::kOk | prompt::kCancel);
        }
        HRESULT hr = answer == prompt::kStandardButtons[0].runResult ? DeleteFile(target.c_str()) : E_FAIL;
        if (prompt)
            prompt->PopPlace();
        if (FAILED(hr))
            return E_FAIL;
    }
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.Utf8().c_str(), "rb"), &std::fclose);
    if (!file)
        return E_FAIL;
    // The size only sets the range of the progress bar. The loop below goes by what fread returns.
    std::fseek(file.get(), 0, SEEK_END);
    const long size = std::ftell(file.get());
    std::rewind(file.get());
    if (prompt) {
        prompt->PushPlace();
        prompt->AddProgress(static_cast<int32_t>(size));
    }
    HRESULT result = S_OK;
    uint32_t sent = 0;
    // A file of 600 bytes goes out as 256, 256 and 88, and the short chunk ends the loop. One of
    // 512 bytes needs a third read, which gives 0 and stops before another write.
    for (bool first = true;; first = false) {
        if (progress)
            progress->OnProgress(sent);
        port::PumpMessages();
        uint8_t chunk[kUploadChunk];
        const size_t count = std::fread(chunk, 1, sizeof chunk, file.get());
        if (std::ferror(file.get())) {
            result = E_FAIL;
            break;
        }
        // An empty file is still written once, so the receiver makes it.
        if (count == 0 && !first)
            break;
        sent += static_cast<uint32_t>(count);
        if (prompt)
            prompt->SetProgress(static_cast<int32_t>(sent));
        if (result = WriteFile(target.c_str(), chunk, static_cast<uint32_t>(count)); FAILED(result))
            break;
        if (count != sizeof chunk)
            break;
    }
    // Also after a failed write, since earlier chunks may already have changed the receiver's
    // directory.
    Refresh();
    if (prompt)
        prompt->PopPlace();
    return result;
}

// One failed deletion does not stop the others, but the result is then E_FAIL. Items without a
// name are skipped, and a null array deletes nothing.
HRESULT CorvaleQDevice::DeleteChildren(ISystemInfo** children, int32_t count) {
    HRESULT result = S_OK;
    for (int32_t i = 0; children && i < count; ++i) {
        const std::string name = ItemName(children[i]);
        if (name.empty())
            continue;
        if (FAILED(DeleteFile(name.c_str())))
            result = E_FAIL;
    }
    Refresh();
    return result;
}

HRESULT CorvaleQDevice::DeleteAll() {
    // Marked before the deletion, so the directory is read again whatever DeleteFile returns.
    Refresh();
    return DeleteFile(nullptr);
}

}  // namespace nerabell::corvaleq
