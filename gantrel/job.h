#pragma once
// PellionJob: one job of the hand controller. It mounts the job's database
// volume on the device, opens the database "Job" with three cursors, turns
// stored records into record objects and back, and keeps the job record
// (type 1): creation time, automatic point id and the sequence counter.

#include <array>
#include <string>

#include "gantrel/interfaces.h"
#include "gantrel/record.h"

namespace gantrel {

inline constexpr uint32_t kJobDatabaseType = 1234;
inline constexpr char16_t kJobDatabaseName[] = u"Job";

class PellionJob final : public IPellionJob, public PellionRecord, public ModuleObject {
public:
    // A new job object with one reference.
    static PellionJob* Create();

    HRESULT QueryInterface(REFIID riid, void** object) override;
    GANTREL_REFCOUNT

    HRESULT GetCreated(SYSTEMTIME* time) override;
    HRESULT GetAutoPtId(BSTR* id) override;
    HRESULT PutAutoPtId(BSTR id) override;
    HRESULT GetAutoPtIdLength(int16_t* length) override;
    HRESULT PutAutoPtIdLength(int16_t length) override;
    HRESULT CreateJob(BSTR path) override;
    HRESULT OpenJob(BSTR path) override;
    HRESULT RenameJob(BSTR path) override;
    HRESULT CloseJob() override;
    HRESULT CreateRecord(int32_t type, IUnknown** record) override;
    HRESULT FindBySequence(int16_t sequence, IUnknown** record) override;
    HRESULT First(IUnknown** record) override;
    HRESULT Last(IUnknown** record) override;
    HRESULT Next(IUnknown** record) override;
    HRESULT Previous(IUnknown** record) override;
    HRESULT GetTimeOffset(IUnknown** record) override;
    HRESULT FindReceiver(BSTR serial, IUnknown** record) override;
    HRESULT FirstReceiver(IUnknown** record) override;
    HRESULT NextReceiver(IUnknown** record) override;
    HRESULT PointIdExists(BSTR id, int32_t* exists) override;
    HRESULT FirstPointId(BSTR* id) override;
    HRESULT NextPointId(BSTR* id) override;

    void WriteProperties(PropertyList& list) const override;
    HRESULT ReadProperties(const PropertyView& view) override;

    // Used by the records.
    int16_t TakeSequenceNumber() { return nextSequence_++; }
    const std::u16string& AutoPtId() const { return autoPtId_; }
    // Moves the automatic point id on to the next free one and saves it.
    HRESULT AdvanceAutoPtId();
    wince::HANDLE WriteCursor() const { return cursors_[0]; }
    wince::CEGUID* Volume() { return &volume_; }
    bool IsOpen() const { return cursors_[0] != wince::INVALID_HANDLE_VALUE; }
    // Open, or left with the volume mounted by a create or open that failed
    // half-way: CloseJob cleans up either.
    bool HoldsVolume() const { return IsOpen() || !wince::IsInvalidVolume(volume_); }

private:
    PellionJob();
    ~PellionJob() override;
    void Reset();
    HRESULT OpenCursors(wince::CEOID db, bool all);
    // Reads the record at the cursor into a record object. Only the open
    // reads the job record (into the job itself); a job record met anywhere
    // else gives kJobRecordMet and no record.
    HRESULT ReadRecord(wince::HANDLE cursor, IUnknown** out, bool intoJob = false);
    // Reads at the cursor, stepping over job records forwards, or backwards
    // for a walk towards the start.
    HRESULT ReadSkippingJobRecords(wince::HANDLE cursor, bool backwards, IUnknown** out);
    HRESULT SeekAndRead(wince::DWORD seekType, intptr_t value, IUnknown** out, bool backwards);
    // Walks on from `first` (First) or from the current position (Next) to the
    // first record of `type`.
    HRESULT WalkTo(int32_t type, bool first, IUnknown** out);
    // The point id at cursor 3's position: S_FALSE at the end or for a
    // record without one.
    HRESULT ReadPointId(std::u16string& id);

    wince::CEGUID volume_;
    std::array<wince::HANDLE, 3> cursors_;
    std::u16string autoPtId_;
    int16_t nextSequence_ = 0;
    int16_t lengthLimit_ = 0;
    int32_t reserved_ = 0;
    std::u16string volumePath_;
};

}  // namespace gantrel
