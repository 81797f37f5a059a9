/*
 * Copies one file of the receiver to the PC and turns it into the local format. CopyToEx connects
 * the device, lets a Download fill a staged temporary file, hands that to ConvertDownload and
 * commits it only when both succeeded. Inside Download, Run opens the transfer, Stream takes the
 * blocks as they come and notes the gaps, Recover asks for those one by one, and Close ends the
 * transfer. The cancel flag is shared with the prompt's side: the code here polls it, and also
 * sets it on write errors and on a recovery timeout.
 */
#include "nerabell/pellion/download.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>
#include <vector>

#include "nerabell/core/strings.h"
#include "nerabell/objects/cancelflag.h"
#include "nerabell/objects/systemtime.h"
#include "nerabell/objects/texts.h"
#include "nerabell/pellion/device.h"
#include "nerabell/pellion/plqfile.h"
#include "platform/os/clock.h"
#include "platform/os/stagedfile.h"

namespace nerabell::pellion {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

constexpr int32_t kTextCannotCreate = 5012;
constexpr int32_t kTextBadFormat = 118;
// Longest time Stream goes on without a block taken; what is still outstanding then counts as
// missing, not as a failure.
constexpr auto kGapBound = seconds(15);
constexpr auto kKeepAlive = seconds(5);
// Measured from the last block recovered, not over the whole recovery, so many missing blocks may
// take longer in total.
constexpr auto kRecoveryBound = seconds(10);
// A data frame holds the block number and its data after 10 bytes.
constexpr size_t kDataOffset = 10;


// The result of fclose is dropped here, which is why Close flushes first and checks that.
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// A text of the string table with its one "%s" replaced (never used as a
// format).
std::u16string TextWith(int32_t id, const std::string& value)
{
    std::string text = LoadText(static_cast<uint32_t>(id));
    const size_t at = text.find("%s");
    // A text without "%s" is returned unchanged, and the value does not appear.
    if (at != std::string::npos)
        text.replace(at, 2, value);
    return com::Utf8ToWide(text);
}

class Download {
public:
    Download(PellionDevice& device, const DirectoryEntry& entry, IProgress* progress)
        : device_(device), link_(device.LinkLayer()), entry_(entry), progress_(progress),
          prompt_(com::Ptr<IPrompt>::Share(device.Prompt()))
    {
    }

    // Streams the receiver file into `path` (created empty beforehand).
    HRESULT Run(const std::string& path);
    const HeldBytes& Held() const { return held_; }

private:
    // kShort means the block can be asked for again; kBeyondEnd and kFailed end the transfer.
    enum class Written { kOk, kBeyondEnd, kShort, kFailed };
    Written WriteBlock(const Frame& frame);
    HRESULT RequestBlock(uint32_t block);
    void Advance();
    HRESULT Stream();
    HRESULT Recover();
    void Close(HRESULT* hr);
    bool Serial() const { return link_.Kind() == LinkKind::kSerial; }

    PellionDevice& device_;
    Link& link_;
    // A reference to the PellionObject's own entry, so a Download must not outlive the object that
    // made it.
    const DirectoryEntry& entry_;
    IProgress* progress_;
    com::Ptr<IPrompt> prompt_;
    File file_;
    uint32_t rate_ = 0;
    uint32_t blockSize_ = 0, blocks_ = 0;
    // Bytes from the head of block 1 that are not written to the file; ConvertDownload receives
    // them separately. They stay zero when the file is too short to hold them.
    HeldBytes held_{};
    std::vector<uint32_t> missing_;  // the last added is asked for first
    ULONG total_ = 0;
    int32_t counter_ = 0;
};

// Places a block by its number alone, so arrival order does not matter. The size in the directory
// entry, not the frame, decides how many bytes count: with blocks of 512 and a size of 1100, block
// 3 starts at 1024 and gives 76 bytes.
Download::Written Download::WriteBlock(const Frame& frame)
{
    const auto block = ReadDataBlock(frame);
    if (!block || block->number == 0)
        return Written::kShort;
    // Widened before multiplying, since number and block size both come from the receiver and
    // their 32-bit product could wrap.
    const uint64_t start = uint64_t{block->number - 1} * blockSize_;
    const uint64_t n = entry_.size < start ? 0 : std::min<uint64_t>(blockSize_, entry_.size - start);
    if (n == 0)
        return Written::kBeyondEnd;
    // A frame that holds fewer bytes than the block it announces is taken as
    // not arrived; it is asked for again.
    if (block->data.size() < n)
        return Written::kShort;
    // The local file lacks the first kWriteStart (19) bytes, so each later block moves down by
    // that much: block 2 of 512 goes to 493, right behind the 493 bytes block 1 leaves. Block 1
    // itself would be negative and is held at 0.
    const int64_t offset = static_cast<int64_t>(start) - kWriteStart;
    if (std::fseek(file_.get(), static_cast<long>(std::max<int64_t>(offset, 0)), SEEK_SET) != 0) {
        SetCancel();
        return Written::kFailed;
    }
    const uint8_t* data = block->data.data();
    size_t count = static_cast<size_t>(n);
    if (block->number == 1) {
        if (n <= kWriteStart)
            return Written::kOk;
        std::copy_n(data + kSkippedBytes, kHeldBytes, held_.begin());
        data += kWriteStart;
        count -= kWriteStart;
    }
    if (std::fwrite(data, 1, count, file_.get()) != count) {
        SetCancel();
        return Written::kFailed;
    }
    return Written::kOk;
}

// Fetches a single block. E_ABORT tells Recover to give up, other failures to try again; a frame
// with another block's number, such as a late one, is such a failure and is not written.
HRESULT Download::RequestBlock(uint32_t block)
{
    HRESULT hr = link_.SendTransferControl(Mode::kBlock, entry_.name, true, block, rate_);
    if (SUCCEEDED(hr) && Serial())
        hr = link_.WaitAck(kMsgFileSystem);
    Frame frame;
    if (SUCCEEDED(hr))
        hr = link_.ReadDataMessage(frame);
    if (FAILED(hr))
        return hr;
    const auto data = ReadDataBlock(frame);
    if (!data || data->number != block)
        return E_FAIL;
    switch (WriteBlock(frame)) {
    case Written::kOk:
        return S_OK;
    case Written::kShort:
        return E_FAIL;
    default:
        return E_ABORT;
    }
}

// Progress counts whole blocks, so the total may pass the file's size: three blocks of 512 report
// 1536 for a file of 1100 bytes.
void Download::Advance()
{
    total_ += blockSize_;
    if (progress_)
        progress_->OnProgress(total_);
    if (prompt_)
        prompt_->SetProgress(counter_);
    ++counter_;
    port::PumpMessages();
}

// Returns S_OK even with blocks outstanding; missing_ then lists them for Recover. A cancel or a
// block that cannot be placed fails the transfer.
HRESULT Download::Stream()
{
    os::Clock& clock = os::CurrentClock();
    auto lastBlock = clock.Monotonic(), lastKeepAlive = lastBlock;
    uint32_t next = 1;
    while (next <= blocks_) {
        const auto now = clock.Monotonic();
        if (now - lastBlock > kGapBound)
            break;
        if (Serial() && now - lastKeepAlive >= kKeepAlive) {
            link_.SendKeepAlive();
            lastKeepAlive = now;
        }
        if (CancelSet())
            return E_ABORT;
        Frame frame;
        // A failed read only goes round again, where the gap bound and the cancel flag are
        // checked; lastBlock stays, so repeated failures do run into the bound.
        if (FAILED(link_.ReadDataMessage(frame)))
            continue;
        const auto block = ReadDataBlock(frame);
        if (!block || block->number == 0 || block->number > blocks_)
            return E_FAIL;
        const Written w = WriteBlock(frame);
        if (w == Written::kShort)
            continue;  // the gap it leaves is asked for later
        // Notes the numbers jumped over: with next at 4 and block 7 arriving, 4, 5 and 6 are added
        // and next becomes 8.
        for (uint32_t b = next; b < block->number; ++b)
            missing_.push_back(b);
        lastBlock = clock.Monotonic();
        next = block->number + 1;
        if (w != Written::kOk)
            return CancelSet() ? E_ABORT : E_FAIL;
        Advance();
    }
    // The tail that never came, after the gap bound ended the loop or the last frames were short.
    for (uint32_t b = next; b <= blocks_; ++b)
        missing_.push_back(b);
    return S_OK;
}

HRESULT Download::Recover()
{
    os::Clock& clock = os::CurrentClock();
    auto t = clock.Monotonic();
    while (!missing_.empty()) {
        if (CancelSet())
            return E_ABORT;
        if (clock.Monotonic() - t >= kRecoveryBound) {
            SetCancel();
            return E_FAIL;
        }
        const HRESULT hr = RequestBlock(missing_.back());
        if (hr == E_ABORT)
            return E_FAIL;
        // The block stays at the back of missing_ and is asked for again after the pause; it is
        // removed only once written.
        if (FAILED(hr)) {
            Pause(milliseconds(1000));
            continue;
        }
        t = clock.Monotonic();
        missing_.pop_back();
        Advance();
    }
    return S_OK;
}

// Runs after failures too, so that the receiver is told to stop and the port rate is set back. An
// earlier error in *hr is kept; otherwise a failed close message or flush becomes the result.
void Download::Close(HRESULT* hr)
{
    if (SUCCEEDED(link_.SendTransferControl(Mode::kStop, entry_.name, true, 1, rate_)))
        link_.WaitAck(kMsgFileSystem);
    const HRESULT closed = link_.SendTransferControl(Mode::kClose, entry_.name, true, 1, rate_);
    if (SUCCEEDED(closed))
        link_.WaitAck(kMsgFileSystem);
    if (SUCCEEDED(*hr))
        *hr = closed;
    if (file_ && std::fflush(file_.get()) != 0 && SUCCEEDED(*hr))
        *hr = E_FAIL;
    file_.reset();
    // Only after the close exchange, which still runs at the transfer rate.
    if (Serial())
        link_.SetPortRate(CommandRate(rate_));
}

HRESULT Download::Run(const std::string& path)
{
    if (prompt_) {
        prompt_->PushPlace();
        prompt_->AddButton(com::Bstr(LoadBstr(kTextCancel)).Get(), device_.ResponseFace(), prompt::kRespondCancel);
    }
    HRESULT hr = E_FAIL;
    // Without a configured rate hr stays E_FAIL, and the steps up to Close are skipped.
    if (const auto rate = ConfiguredRate(device_.CurrentSettings().word))
        rate_ = *rate, hr = S_OK;
    link_.BeginOperation();
    if (SUCCEEDED(hr))
        hr = link_.SendTransferControl(Mode::kOpen, entry_.name, true, 1, rate_);
    if (SUCCEEDED(hr)) {
        Pause(milliseconds(1000));
        if (Serial())
            hr = link_.WaitAck(kMsgFileSystem);
    }
    Frame frame;
    if (SUCCEEDED(hr))
        hr = link_.ReadDataMessage(frame);
    if (SUCCEEDED(hr)) {
        const auto info = ReadTransferInfo(frame);
        // A block must fit in one frame after its number.
        if (!info || info->blockSize == 0 || kDataOffset + info->blockSize > kDataLimit)
            hr = E_FAIL;
        else
            blockSize_ = info->blockSize, blocks_ = info->blocks;
    }
    if (SUCCEEDED(hr)) {
        if (prompt_)
            prompt_->AddProgress(static_cast<int32_t>(blocks_));
        file_.reset(std::fopen(path.c_str(), "wb"));
        if (!file_)
            hr = E_FAIL;
    }
    // The port changes rate only once the open reply and the transfer info have been read; the
    // start message is the first one sent at the new rate.
    if (SUCCEEDED(hr) && Serial()) {
        if (rate_ > 19200)
            device_.MarkHighSpeed();
        link_.SetPortRate(rate_);
    }
    if (SUCCEEDED(hr)) {
        hr = link_.SendTransferControl(Mode::kStart, entry_.name, true, 1, rate_);
        if (SUCCEEDED(hr) && Serial())
            hr = link_.WaitAck(kMsgFileSystem);
    }
    if (SUCCEEDED(hr))
        hr = Stream();
    if (SUCCEEDED(hr)) {
        // Ends the streaming before single blocks are requested; its result is ignored, as Recover
        // finds out itself whether the link still works.
        link_.SendTransferControl(Mode::kStop, entry_.name, true, 1, rate_);
        hr = Recover();
    }
    Close(&hr);
    if (SUCCEEDED(hr))
        Pause(milliseconds(200));
    if (prompt_)
        prompt_->PopPlace();
    return hr;
}

void ShowModal(IPrompt* prompt, const std::u16string& text)
{
    if (!prompt)
        return;
    prompt->PushPlace();
    prompt->AddText(text.c_str());
    prompt->Run(prompt::kOk);
    prompt->PopPlace();
}

}  // namespace

// Week 1 with 86400 seconds gives 14 January 1980 00:00 UTC, then shown in local time. The week is
// widened first because 65535 weeks of seconds exceed 32 bits.
SYSTEMTIME GpsToLocalTime(uint16_t week, uint32_t seconds)
{
    const std::time_t gpsEpoch = 315964800;  // 6 January 1980 00:00 UTC
    const std::time_t t = gpsEpoch + std::time_t{week} * 604800 + seconds;
    std::tm tm{};
    localtime_r(&t, &tm);
    return SystemTimeOf(tm);
}

HRESULT PellionObject::Initialize(const DirectoryEntry& entry, const std::u16string& directoryPath,
                                  PellionDevice* device)
{
    if (!device)
        return E_FAIL;
    device_ = device;
    entry_ = entry;
    const int32_t attributes = entry.flags & 0x4 ? 0 : 0x20;
    // The second time pair is preferred; week 0 marks it as absent and the first is used.
    time_ = entry.week2 != 0 ? GpsToLocalTime(entry.week2, entry.seconds2) : GpsToLocalTime(entry.week1, entry.seconds1);
    const std::u16string name = com::Utf8ToWide(entry.name + ".plq");
    return DeviceFileObject::Initialize(name.c_str(), directoryPath.c_str(), entry.size, attributes, device->IconId(),
                                        0);
}

HRESULT PellionObject::GetFlags(int32_t* flags) { return flags ? (*flags = 0, S_OK) : E_INVALIDARG; }

// Sizes below kWriteStart give 0 instead of wrapping round: 1019 bytes on the receiver are
// reported as 1000, 10 bytes as 0.
HRESULT PellionObject::GetSize(ULONG* size)
{
    if (!size)
        return E_INVALIDARG;
    *size = entry_.size < kWriteStart ? 0 : entry_.size - kWriteStart;
    return S_OK;
}

HRESULT PellionObject::GetModifiedTime(SYSTEMTIME* time)
{
    if (!time)
        return E_INVALIDARG;
    *time = time_;
    return S_OK;
}

HRESULT PellionObject::CopyTo(LPCOLESTR path) { return CopyToEx(path, nullptr); }

HRESULT PellionObject::CopyToEx(LPCOLESTR path, IProgress* progress)
{
    if (!path)
        return E_INVALIDARG;
    const std::string destination = com::WideToUtf8(path);
    HRESULT hr = device_->Connect();
    if (SUCCEEDED(hr)) {
        os::StagedFile staged(destination);
        if (!staged.Ready()) {
            ShowModal(device_->Prompt(), TextWith(kTextCannotCreate, destination));
            hr = E_FAIL;
        } else {
            Download download(*device_, entry_, progress);
            hr = download.Run(staged.TempPath());
            if (SUCCEEDED(hr)) {
                bool badFormat = false;
                Link& link = device_->LinkLayer();
                // Reads the file's directory entry afresh for ConvertDownload. It needs the link
                // free, which holds here because Run has already closed the transfer.
                auto lookUp = [&]() -> std::optional<DirectoryEntry> {
                    link.BeginOperation();
                    DirectoryEntry entry;
                    if (FAILED(link.RequestDirectory(entry_.name)) || FAILED(link.ReadDirectoryEntry(&entry)))
                        return std::nullopt;
                    return entry;
                };
                if (!ConvertDownload(staged.TempPath().c_str(), download.Held(), lookUp, &badFormat)) {
                    if (badFormat)
                        ShowModal(device_->Prompt(), com::Utf8ToWide(LoadText(kTextBadFormat)));
                    hr = E_FAIL;
                }
            }
            if (SUCCEEDED(hr) && !staged.Commit())
                hr = E_FAIL;
        }
    }
    // After a failure the listing may no longer match the receiver, so it is read again at the
    // next enumeration.
    if (FAILED(hr))
        device_->MarkForReload();
    // The download may have set the flag itself; left set, it would end the next copy at its first
    // check.
    ClearCancel();
    return hr;
}

}  // namespace nerabell::pellion
