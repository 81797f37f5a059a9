/*
 * Runs a copy, called on the destination's PaneTransfer with the source's as argument, and keeps a
 * time estimate meanwhile. CopyFrom sets up the prompt, hook, timer and sums, then copies object
 * by object. Progressor forwards byte reports to OnProgress, which measures the rate;
 * UpdateEstimate turns the figures into seconds, and Learn refines them after a copy that returned
 * S_OK. Rates count ten units to a byte, so 9600 means 960 bytes a second. The figures refined are
 * the source's, the counters are the destination's, and source_ links the two until the copy ends.
 */
#include "nerabell/ui/panecopy.h"

#include "nerabell/core/baud.h"
#include "nerabell/core/bstrformat.h"
#include "nerabell/core/elapsed.h"
#include "nerabell/core/settingsword.h"
#include "nerabell/core/strings.h"
#include "platform/com/ptr.h"

namespace nerabell {

namespace {

// An object without IFileInfo, or whose size cannot be read, counts as 0 bytes.
ULONG SizeOf(ISystemInfo* object)
{
    auto file = com::QueryOf<IFileInfo>(object, IID_IFileInfo);
    ULONG size = 0;
    if (!file || FAILED(file->GetSize(&size)))
        return 0;
    return size;
}

}  // namespace

HRESULT CHook::QueryInterface(REFIID riid, void** object)
{
    return com::QueryFace(this, riid, object, {IID_IUnknown, IID_IButtonHook});
}

HRESULT CHook::Start()
{
    start_ = ElapsedMs(0);
    idle = false;
    return S_OK;
}

// Adds this wait to a running total, since one copy may prompt more than once, and lets
// UpdateEstimate write again.
HRESULT CHook::Stop(int32_t)
{
    promptTotalMs += static_cast<int32_t>(ElapsedMs(start_));
    idle = true;
    return S_OK;
}

HRESULT PaneTransfer::Progressor::QueryInterface(REFIID riid, void** object)
{
    return com::QueryFace(this, riid, object, {IID_IUnknown, IID_IProgress});
}

HRESULT PaneTransfer::Progressor::OnProgress(ULONG bytes)
{
    pane_.OnProgress(bytes);
    return S_OK;
}

// Moves the start forward by the time spent in prompts: with a start of 1000, 4000 ms of waiting
// and a clock at 8000, the copy counts as 3000 ms long instead of 7000.
uint32_t PaneTransfer::ShiftedStart() const
{
    return start_ + static_cast<uint32_t>(hook_ ? hook_->promptTotalMs : 0);
}

HRESULT PaneTransfer::CopyFrom(PaneTransfer& source)
{
    auto prompt = com::Ptr<IPrompt>::Share(site_.Prompt());
    if (prompt)
        prompt->PushPlace();
    site_.BeginOperation();
    // The returns below go through here, so the early exits also undo BeginOperation and
    // PushPlace.
    auto finish = [&](HRESULT result) {
        site_.EndOperation();
        if (prompt)
            prompt->PopPlace();
        return result;
    };

    IDirectoryInfo* destination = site_.TopDirectory();
    int32_t flags = 0;
    if (!destination || FAILED(destination->GetFlags(&flags)) || !(flags & flags::kCanCopyIn))
        return finish(E_FAIL);
    const std::vector<ISystemInfo*> objects = source.site_.SelectedObjects();
    if (objects.empty())
        return finish(S_OK);

    source_ = &source;
    totalBytes_ = 0;
    for (ISystemInfo* object : objects)
        totalBytes_ += object ? SizeOf(object) : 0;
    remainingBytes_ = totalBytes_;
    rateChanged_ = false;
    estimateLine_ = 0;
    if (totalBytes_ != 0 && prompt) {
        com::Bstr raw;
        BstrLoadString(raw.Out(), Module(), kTextEstimate);
        if (FAILED(prompt->AddTextItem(raw.Get(), &estimateLine_)))
            estimateLine_ = 0;
    }

    // The figures used and refined are the source's.
    LearnedFigures& figures = source.figures_;
    IDirectoryInfo* sourceTop = source.site_.TopDirectory();
    uint32_t baud = 9600;
    if (auto device = com::QueryOf<IDeviceInfo>(sourceTop, IID_IDeviceInfo)) {
        int32_t word = 0;
        if (SUCCEEDED(device->GetCommSettings(&word)) && (static_cast<uint32_t>(word) & settings::kLinkSerial))
            BaudBitsToNumber(static_cast<uint32_t>(word), baud);
    }
    // Figures already learned win. Otherwise the source gives its receive timing, or the
    // destination its send timing when the source has no IDeviceInfoEx.
    if (!(figures.rate > 0)) {
        HRESULT hr = E_FAIL;
        if (auto timing = com::QueryOf<IDeviceInfoEx>(sourceTop, IID_IDeviceInfoEx))
            hr = timing->GetReceiveTiming(static_cast<int32_t>(baud), &figures.rate, &figures.perFile);
        else if (auto timing = com::QueryOf<IDeviceInfoEx>(destination, IID_IDeviceInfoEx))
            hr = timing->GetSendTiming(static_cast<int32_t>(baud), &figures.rate, &figures.perFile);
        if (FAILED(hr))
            figures = LearnedFigures{};
    }
    // UpdateEstimate and Learn divide by the rate, so it must be positive from here on. The baud
    // number fits its unit, with ten bits to a byte.
    if (!(figures.rate > 0))
        figures.rate = baud;
    if (figures.perFile < 0)
        figures.perFile = kDefaultPerFileMs;

    CHook hook;
    hook_ = &hook;
    if (prompt)
        prompt->SetHook(&hook);
    site_.StartTimer(kEstimateTimer, kEstimatePeriodMs);
    start_ = ElapsedMs(0);
    bytesCopied_ = filesCopied_ = 0;
    sbb_ = snn_ = snt_ = sbt_ = sbn_ = 0;
    PromptItem bar = 0;
    const int count = static_cast<int>(objects.size());
    if (count > 1 && totalBytes_ != 0 && prompt && FAILED(prompt->AddProgressItem(count, &bar)))
        bar = 0;

    auto destinationEx = com::QueryOf<IDirectoryInfoEx>(destination, IID_IDirectoryInfoEx);
    HRESULT result = S_OK;
    // A failure does not end the loop: the next object is still tried, and its result replaces the
    // earlier one.
    for (int i = 0; i < count; ++i) {
        filesRemaining_ = count - i - 1;
        if (bar)
            prompt->SetItemProgress(i, bar);
        // The direct call shows the new object's estimate without waiting for the next timer tick.
        if (estimateLine_) {
            believedDone_ = 0;
            firstProgress_ = 0;
            UpdateEstimate(kEstimateTimer);
        }
        ISystemInfo* object = objects[static_cast<size_t>(i)];
        if (!object)
            continue;  // a row without an object is neither copied nor learnt from
        if (prompt) {
            prompt->PushPlace();
            com::Bstr name;
            if (SUCCEEDED(object->GetName(name.Out())) && name.Get()) {
                com::Bstr line;
                BstrFormatResource(line.Out(), Module(), site_.IsLocal() ? kTextDownloadingFile : kTextUploadingFile,
                                   name.Get());
                prompt->AddText(line.Get());
            }
        }
        // Must be set before the copy, because OnProgress weighs its reports against this size
        // while the copy runs.
        currentSize_ = SizeOf(object);
        bytesCopied_ += currentSize_;
        result = destinationEx ? destinationEx->CopyEx(object, &progress_) : destination->Copy(object);
        if (prompt)
            prompt->PopPlace();
        if (FAILED(result))
            continue;
        remainingBytes_ -= currentSize_;
        if (result == S_OK)
            Learn(i);
    }

    // The hook is a local of this method, so the prompt has to let go of it before the return.
    if (prompt)
        prompt->SetHook(nullptr);
    site_.StopTimer(kEstimateTimer);
    hook_ = nullptr;
    if (FAILED(result))
        source.site_.FillList();
    source_ = nullptr;
    estimateLine_ = 0;
    SaveDeviceSettings();
    return finish(result);
}

// Refines the source's figures from the copies so far: a least-squares fit
// of the elapsed time t = a*bytes + c*files, or, when progress reports have
// measured the rate already, the time the bytes do not explain.
void PaneTransfer::Learn(int index)
{
    LearnedFigures& figures = source_->figures_;
    const double t = ElapsedMs(ShiftedStart());
    filesCopied_ += 1;
    const double b = bytesCopied_;
    const double n = filesCopied_;
    // The sums take running totals, not single files. Copies of 1000 and 2000 bytes that end at
    // 1200 and 3400 ms give the points b 1000, n 1 and b 3000, n 2; d is then 1000000, a is 1 ms
    // per byte and c is 200 ms per file.
    sbb_ += b * b;
    snn_ += n * n;
    snt_ += n * t;
    sbt_ += b * t;
    sbn_ += b * n;
    if (!rateChanged_) {
        const double d = snn_ * sbb_ - sbn_ * sbn_;
        // With one point, or files of equal size, d is 0: bytes and files grow in step and their
        // shares of the time cannot be told apart.
        if (d != 0 && index != 0) {
            const double a = (snn_ * sbt_ - sbn_ * snt_) / d;  // milliseconds per byte
            double c = (snt_ * sbb_ - sbt_ * sbn_) / d;        // milliseconds per file
            if (c < 0)
                c = 0;
            // The average moves the figure half the way to the new fit: 100 and 200 ms give 150.
            figures.perFile = (figures.perFile + c) * 0.5;
            // A fit without a positive time per byte says nothing about the rate.
            if (a > 0)
                figures.rate = (figures.rate + 10000 / a) * 0.5;
        }
    } else {
        // At rate 9600, 9600 bytes explain 10000 ms; if 4 files took 10800 ms, the other 800 give
        // 200 ms per file.
        const double over = t - b * 10 * 1000 / figures.rate;
        if (n != 0 && over > 0)
            figures.perFile = (figures.perFile + over / n) * 0.5;
    }
}

void PaneTransfer::OnProgress(ULONG bytes)
{
    if (!source_)
        return;
    LearnedFigures& figures = source_->figures_;
    // The first report is the base of the measurement, so the time before it stays out of the
    // rate.
    if (firstProgress_ == 0) {
        firstProgress_ = bytes;
        fileStart_ = ElapsedMs(0);
        keptRate_ = figures.rate;
        lastProgressUsed_ = 0;
    }
    const uint32_t elapsed = ElapsedMs(fileStart_);
    // Skips reports too close in bytes or time to measure by, and sizes that would spoil the
    // weights below or divide by 0.
    if (bytes - lastProgressUsed_ < 500 || bytes == firstProgress_ || bytes > currentSize_ || elapsed < 10 ||
        currentSize_ == 0)
        return;
    const double measured = double(bytes - firstProgress_) * 10 * 1000 / elapsed;
    // Weighs the measured rate by the part of the file done and the rate from before the
    // measurement by the rest. With 2500 of 10000 bytes done, 20000 measured and 9600 kept, the
    // result is 12200.
    figures.rate = (double(bytes) * measured + double(currentSize_ - bytes) * keptRate_) / currentSize_;
    believedDone_ = bytes;
    lastProgressUsed_ = bytes;
    rateChanged_ = true;
}

void PaneTransfer::UpdateEstimate(int timerId)
{
    if (timerId != kEstimateTimer || !estimateLine_ || !source_ || (hook_ && !hook_->idle))
        return;
    const LearnedFigures& figures = source_->figures_;
    // 9600 bytes left at rate 9600, with 3 more files at 200 ms each, give 10 + 0.6 = 10.6
    // seconds.
    double remaining =
        (remainingBytes_ - believedDone_) / (0.1 * figures.rate) + filesRemaining_ * figures.perFile * 0.001;
    if (remaining < 0)
        remaining = 0;
    const double total = ElapsedMs(ShiftedStart()) * 0.001 + remaining;
    com::Bstr text;
    BstrFormatResource(text.Out(), Module(), kTextEstimate, total, remaining);
    if (auto* prompt = site_.Prompt())
        prompt->SetItemText(text.Get(), estimateLine_);
    // Assumes one more second of data by the next tick, so the time counts down between progress
    // reports; OnProgress replaces the guess with a real count.
    believedDone_ += 0.1 * figures.rate;
}

void PaneTransfer::SaveDeviceSettings()
{
    // The qualified name reaches the free function, which the member of the same name would
    // otherwise hide.
    if (auto device = com::QueryOf<IDeviceInfo>(site_.TopDirectory(), IID_IDeviceInfo))
        nerabell::SaveDeviceSettings(device.Get(), figures_, rememberedBaud_);
}

void PaneTransfer::LoadDeviceSettings()
{
    if (auto device = com::QueryOf<IDeviceInfo>(site_.TopDirectory(), IID_IDeviceInfo))
        nerabell::LoadDeviceSettings(device.Get(), figures_, rememberedBaud_);
}

}  // namespace nerabell
