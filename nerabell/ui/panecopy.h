#pragma once
// What a pane of the Download/Upload window does around a copy into the
// directory it shows: the order of the object copies, the progress in the
// prompt, a running estimate of the total and remaining time, and the
// learning of the source's transfer figures from every copy. The window
// side of the pane is a PaneSite; the copy runs on its thread.

#include <cstdint>
#include <vector>

#include "nerabell/core/interfaces.h"
#include "nerabell/ui/devicesettings.h"

namespace nerabell {

// What the pane's window provides.
class PaneSite {
public:
    // The directory the pane shows (no new reference); may be null.
    virtual IDirectoryInfo* TopDirectory() = 0;
    // The objects of the selected rows in list order (no new references);
    // null for a row without an object.
    virtual std::vector<ISystemInfo*> SelectedObjects() = 0;
    // The window's prompt (no new reference).
    virtual IPrompt* Prompt() = 0;
    // The local pane (a copy into it is a download).
    virtual bool IsLocal() = 0;
    virtual void StartTimer(int id, uint32_t milliseconds) = 0;
    virtual void StopTimer(int id) = 0;
    // Lists the directory again; a failure when the device shown could not
    // be reached or listed.
    virtual HRESULT FillList() = 0;
    // The operation guard: disables the window's controls and clears the
    // library's cancel flag; End enables them from the flags again.
    virtual void BeginOperation() = 0;
    virtual void EndOperation() = 0;

protected:
    ~PaneSite() = default;
};

// Time spent waiting for the user in a prompt, left out of the estimate.
// Lives on the copy's stack: its reference count only counts.
class CHook final : public IButtonHook {
public:
    HRESULT QueryInterface(REFIID riid, void** object) override;
    ULONG AddRef() override { return count_.Increment(); }
    ULONG Release() override { return count_.Decrement(); }
    HRESULT Start() override;
    HRESULT Stop(int32_t id) override;

    int32_t promptTotalMs = 0;
    bool idle = true;  // no prompt is waiting

private:
    com::RefCount count_;
    uint32_t start_ = 0;
};

class PaneTransfer {
public:
    static constexpr int kEstimateTimer = 5;
    static constexpr uint32_t kEstimatePeriodMs = 1000;

    explicit PaneTransfer(PaneSite& site) : site_(site) {}
    PaneTransfer(const PaneTransfer&) = delete;
    PaneTransfer& operator=(const PaneTransfer&) = delete;

    // Copies the selected objects of `source` into this pane's directory:
    // the result of the last object copied, S_OK when nothing was selected,
    // E_FAIL when the directory does not accept copies.
    HRESULT CopyFrom(PaneTransfer& source);
    // The timer's handler: refreshes the estimate line.
    void UpdateEstimate(int timerId);
    // The pane's IProgress, which the objects report to during a copy.
    IProgress* Progress() { return &progress_; }

    // The device settings of the pane's top entry, when it is a device.
    void SaveDeviceSettings();
    void LoadDeviceSettings();

    LearnedFigures& Figures() { return figures_; }

private:
    class Progressor final : public IProgress {
    public:
        explicit Progressor(PaneTransfer& pane) : pane_(pane) {}
        HRESULT QueryInterface(REFIID riid, void** object) override;
        ULONG AddRef() override { return count_.Increment(); }
        ULONG Release() override { return count_.Decrement(); }
        HRESULT OnProgress(ULONG bytes) override;

    private:
        PaneTransfer& pane_;
        com::RefCount count_;
    };

    void OnProgress(ULONG bytes);
    void Learn(int index);
    uint32_t ShiftedStart() const;

    PaneSite& site_;
    Progressor progress_{*this};
    LearnedFigures figures_;
    uint32_t rememberedBaud_ = 0;

    // The copy's state, while this pane is the destination.
    PaneTransfer* source_ = nullptr;
    CHook* hook_ = nullptr;
    uint32_t start_ = 0;
    uint32_t totalBytes_ = 0;
    double remainingBytes_ = 0;
    uint32_t currentSize_ = 0;
    double believedDone_ = 0;
    int32_t filesRemaining_ = 0;
    ULONG firstProgress_ = 0;
    ULONG lastProgressUsed_ = 0;
    uint32_t fileStart_ = 0;
    double keptRate_ = 0;
    PromptItem estimateLine_ = 0;
    bool rateChanged_ = false;
    // Sums of the least-squares fit of t = a*b + c*n.
    double bytesCopied_ = 0;
    double filesCopied_ = 0;
    double sbb_ = 0, snn_ = 0, snt_ = 0, sbt_ = 0, sbn_ = 0;
};

}  // namespace nerabell
