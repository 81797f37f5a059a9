/*
 * Turns one directory entry into a file object and carries out its renaming and download through
 * the device model. Initialize fills in the name, size and time that the other methods answer
 * from, so it has to run first. CopyToEx selects the file on the receiver, requests the dump and
 * has DumpSeries write each series into a staged file, which is committed only when the byte count
 * equals the listed size.
 */
#include "nerabell/corvaleq/object.h"

#include <unistd.h>

#include <cstdio>
#include <memory>

#include "nerabell/corvaleq/device.h"
#include "nerabell/objects/cancelflag.h"
#include "nerabell/objects/icons.h"
#include "platform/com/ptr.h"
#include "platform/os/stagedfile.h"

namespace nerabell::corvaleq {

namespace {
constexpr int32_t kTextCannotCreate = 5012;
// One repeat is allowed: a series that ends broken or with the wrong byte count is requested a
// second time, then the download fails.
constexpr int kDumpRequests = 2;
}  // namespace

HRESULT CorvaleQObject::Initialize(const DeviceFileEntry& entry) {
    name_ = entry.name;
    pseudo_ = !name_.empty() && name_[0] == '\x01';
    size_ = pseudo_ ? 0 : entry.size;
    // Both words hold decimal digits: a date of 20260315 splits into 2026, 3 and 15, a clock of
    // 134501 into 13, 45 and 1.
    const uint32_t date = GetLe32(entry.modelData1), clock = GetLe32(entry.modelData1 + 4);
    time_ = SYSTEMTIME{static_cast<uint16_t>(date / 10000),
                       static_cast<uint16_t>(date % 10000 / 100),
                       0,
                       static_cast<uint16_t>(date % 100),
                       static_cast<uint16_t>(clock / 10000),
                       static_cast<uint16_t>(clock % 10000 / 100),
                       static_cast<uint16_t>(clock % 100),
                       0};
    com::Bstr dir;
    model_->GetPath(dir.Out());
    const com::Bstr name = com::Bstr::Copy(com::Utf8ToWide(name_));
    return DeviceFileObject::Initialize(name.Get(), dir.Get(), size_, 0, model_->Row().iconId - kFileIconBase, 0);
}

HRESULT CorvaleQObject::GetFlags(int32_t* flags) {
    if (!flags)
        return E_INVALIDARG;
    *flags = flags::kRenamable;
    return S_OK;
}

HRESULT CorvaleQObject::GetIcon(BSTR* icon) {
    if (pseudo_) {
        // Cleared before failing, so the caller is not left with a stale pointer.
        if (icon)
            *icon = nullptr;
        return E_FAIL;
    }
    return DeviceFileObject::GetIcon(icon);
}

HRESULT CorvaleQObject::GetModifiedTime(SYSTEMTIME* time) {
    if (!time)
        return E_INVALIDARG;
    *time = time_;
    // An entry with neither year nor month has no date to show; the structure is filled in even
    // then.
    return time_.wYear == 0 && time_.wMonth == 0 ? E_FAIL : S_OK;
}

HRESULT CorvaleQObject::SetName(LPCOLESTR name) {
    if (!name || pseudo_)
        return E_INVALIDARG;
    const HRESULT hr = model_->RenameFile(name_.c_str(), com::WideToUtf8(name).c_str());
    // Runs after a failed rename too; the result returned is still the rename's.
    model_->Refresh();
    return hr;
}

HRESULT CorvaleQObject::CopyTo(LPCOLESTR path) { return CopyToEx(path, nullptr); }

HRESULT CorvaleQObject::DumpSeries(FILE* out, IProgress* progress, uint32_t* written, bool* broken) {
    com::Ptr<IPrompt> prompt = com::Ptr<IPrompt>::Share(model_->Prompt());
    *written = 0;
    *broken = false;
    uint32_t total = 0;
    for (bool first = true;; first = false) {
        CorvaleQMessage m;
        const HRESULT read = model_->ReadMessageFromPort(&m);
        auto block = SUCCEEDED(read) ? ParseDumpBlock(m, model_->DumpLog()) : std::nullopt;
        if (!block) {
            *broken = true;
            // A failed read or an unparsable block is reported through `broken` with S_OK, so
            // CopyToEx can ask again; E_FAIL would end the download at once.
            return S_OK;
        }
        // Sequence numbers count down to 0, so the first one gives the length: 3 means four
        // blocks, shown as 25, 50 and 75 percent before the last block returns.
        if (first)
            total = block->sequence + 1u;
        if (block->count) {
            if (std::fwrite(block->data, 1, block->count, out) != block->count)
                return E_FAIL;
            *written += block->count;
            if (progress)
                progress->OnProgress(*written);
        }
        port::PumpMessages();
        if (block->sequence == 0)
            return S_OK;
        if (prompt && total)
            prompt->SetProgress(static_cast<int32_t>((total - block->sequence) * 100ull / total));
        if (CancelSet())
            return E_FAIL;
    }
}

HRESULT CorvaleQObject::CopyToEx(LPCOLESTR path, IProgress* progress) {
    if (!path)
        return E_INVALIDARG;
    if (pseudo_)
        return E_FAIL;
    model_->PrepareFile(name_.c_str());
    // Returns before PushPlace, so there is no prompt place to pop on this path.
    if (HRESULT hr = model_->SelectFile(name_.c_str()); FAILED(hr))
        return hr;
    com::Ptr<IPrompt> prompt = com::Ptr<IPrompt>::Share(model_->Prompt());
    if (prompt) {
        prompt->PushPlace();
        prompt->AddProgress(100);
    }
    const std::string destination = com::WideToUtf8(path);
    HRESULT result = S_OK;
    os::StagedFile staged(destination);
    if (!staged.Ready()) {
        model_->Warn(kTextCannotCreate, destination);
        result = E_FAIL;
    } else if (size_ != 0) {
        // An empty file skips the dump altogether, and the staged file is committed with nothing
        // in it.
        result = model_->SetDumpMode(0);
        uint32_t written = 0;
        bool broken = true;
        // A block lost in the middle does not set `broken`; it shows only as `written` falling
        // short of size_.
        for (int request = 0; SUCCEEDED(result) && request < kDumpRequests && (broken || written != size_); ++request) {
            if (result = model_->RequestDump(); FAILED(result))
                break;
            // A series asked for again starts the file afresh.
            const bool emptied = ::ftruncate(staged.Descriptor(), 0) == 0 && ::lseek(staged.Descriptor(), 0, SEEK_SET) == 0;
            std::unique_ptr<FILE, int (*)(FILE*)> out(emptied ? staged.OpenStream() : nullptr, &std::fclose);
            result = out ? DumpSeries(out.get(), progress, &written, &broken) : E_FAIL;
            // Buffered bytes may fail to reach the disk only at the close, so its result counts;
            // release() keeps the deleter from closing the stream twice.
            if (out && std::fclose(out.release()) != 0)
                result = E_FAIL;
        }
        if (SUCCEEDED(result) && (broken || written != size_))
            result = E_FAIL;
        if (SUCCEEDED(result))
            result = model_->SetDumpMode(1);
    }
    if (SUCCEEDED(result) && !staged.Commit())
        result = E_FAIL;
    // Every path past PushPlace comes through here, so a cancel of this download does not stop the
    // next operation.
    ClearCancel();
    if (prompt)
        prompt->PopPlace();
    return result;
}

}  // namespace nerabell::corvaleq
