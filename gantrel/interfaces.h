/*
 * Fixes the binary contract between the job filter and its callers: the ids by which classes are
 * created and the virtual methods in the order of their table slots. A caller opens a job through
 * IPellionJob, receives records from it as IUnknown, asks each for its type number and then uses
 * the matching record interface. Records refer to one another by sequence number, and most links
 * can be read both as an object and as that number. Moving, adding or removing a virtual method
 * shifts the slots after it and breaks callers built against the old order.
 */
#pragma once
// The job filter's job and record interfaces, in slot order, with their
// class and interface ids, and the value types the records hold.

#include <cstdint>

#include "platform/com/bstr.h"
#include "platform/com/unknown.h"
#include "platform/os/filetime.h"

namespace gantrel {

// Being constexpr, it makes the ids compile-time constants, so static tables can use them without
// depending on the order of initialisation. The arguments follow the order of the printed form of
// a GUID.
constexpr GUID MakeGuid(uint32_t a, uint16_t b, uint16_t c, uint8_t d0, uint8_t d1, uint8_t d2, uint8_t d3,
                        uint8_t d4, uint8_t d5, uint8_t d6, uint8_t d7)
{
    return GUID{a, b, c, {d0, d1, d2, d3, d4, d5, d6, d7}};
}

// The common tail of the job filter's own ids.
#define GANTREL_A33A(a) MakeGuid(a, 0x3E49, 0x11D4, 0xA3, 0x3A, 0x00, 0x10, 0x83, 0x34, 0x9F, 0x2D)
// The second and third groups differ from those of GANTREL_A33A as well as the last digit of the
// name. GANTREL_A33C(0xFE01AA71) gives FE01AA71-42C9-11D4-A33C-001083349F2D.
#define GANTREL_A33C(a) MakeGuid(a, 0x42C9, 0x11D4, 0xA3, 0x3C, 0x00, 0x10, 0x83, 0x34, 0x9F, 0x2D)
#define GANTREL_A33D(a) MakeGuid(a, 0x4D3A, 0x11D4, 0xA3, 0x3D, 0x00, 0x10, 0x83, 0x34, 0x9F, 0x2D)

// In the pairs built with the macros the interface id is one below the class id, here 948152AB
// under 948152AC. Callers hold these values, so a published id must not change.
inline constexpr CLSID CLSID_PellionJob = GANTREL_A33A(0x948152AC);
inline constexpr IID IID_IPellionJob = GANTREL_A33A(0x948152AB);
inline constexpr CLSID CLSID_PellionNote = GANTREL_A33A(0x948152B1);
inline constexpr IID IID_IPellionNote = GANTREL_A33A(0x948152B0);
inline constexpr CLSID CLSID_PellionGpsReceiver = GANTREL_A33C(0xFE01AA72);
inline constexpr IID IID_IPellionGpsReceiver = GANTREL_A33C(0xFE01AA71);
inline constexpr CLSID CLSID_PellionGpsAntenna = GANTREL_A33C(0xFE01AA96);
inline constexpr IID IID_IPellionGpsAntenna = GANTREL_A33C(0xFE01AA95);
inline constexpr CLSID CLSID_PellionGpsReceiverStatus = GANTREL_A33D(0x3AED417E);
inline constexpr IID IID_IPellionGpsReceiverStatus = GANTREL_A33D(0x3AED417D);
inline constexpr CLSID CLSID_PellionGpsSettings = GANTREL_A33D(0x3AED4181);
inline constexpr IID IID_IPellionGpsSettings = GANTREL_A33D(0x3AED4180);
inline constexpr CLSID CLSID_PellionGpsTrackingStatus = GANTREL_A33D(0x3AED4184);
inline constexpr IID IID_IPellionGpsTrackingStatus = GANTREL_A33D(0x3AED4183);
inline constexpr CLSID CLSID_PellionGpsAntennaHeight = GANTREL_A33D(0x3AED4187);
inline constexpr IID IID_IPellionGpsAntennaHeight = GANTREL_A33D(0x3AED4186);
inline constexpr CLSID CLSID_PellionGpsPointObservation = GANTREL_A33D(0x3AED418A);
inline constexpr IID IID_IPellionGpsPointObservation = GANTREL_A33D(0x3AED4189);
// This pair follows no family: class and interface ids are unrelated and written out in full.
inline constexpr CLSID CLSID_PellionGpsTimeOffset =
    MakeGuid(0xCB466FF8, 0x7129, 0x4d52, 0xAE, 0xEB, 0x4B, 0x8C, 0x51, 0xAD, 0xD2, 0x52);
inline constexpr IID IID_IPellionGpsTimeOffset =
    MakeGuid(0x8C9B3A10, 0xD357, 0x4C85, 0x8A, 0x02, 0xC6, 0x88, 0x85, 0xA9, 0xC5, 0xB6);

#undef GANTREL_A33A
#undef GANTREL_A33C
#undef GANTREL_A33D

// Record types.
enum RecordType : int32_t {
    // These numbers are stored in the job volume with each record and also index the class tables,
    // so existing values must stay as they are. The job record is number 1, and no class belongs
    // to 2.
    kJobRecord = 1,
    // The enumerators below count on from 3, so the receiver is 4 and the time offset 11. A new
    // type belongs just before kRecordTypeCount; inserted earlier, it would renumber the types
    // after it and make stored records read as something else.
    kNote = 3,
    kGpsReceiver,
    kGpsAntenna,
    kGpsReceiverStatus,
    kGpsSettings,
    kGpsTrackingStatus,
    kGpsAntennaHeight,
    kGpsPointObservation,
    kGpsTimeOffset,
    kRecordTypeCount  // 12: types at or above it have no class
};

// The seconds need 32 bits: a GPS week has 604800 of them, far above the 32767 an int16_t can
// hold.
struct GpsWeekTime {
    int16_t week;
    int32_t seconds;
};

// A plain struct with a raw BSTR: copying an entry copies the pointer and not the text, and
// nothing is freed when an entry goes away.
struct FirmwareEntry {
    int32_t kind;  // 1 operational, 2 boot
    BSTR version;
};

struct SatelliteEntry {
    int16_t prn;  // 0: an empty entry
    int16_t azimuth;
    int16_t elevation;
    int16_t snr;
};
inline constexpr int kSatelliteSlots = 12;

// Slots 3 to 7 of every record interface.
struct IPellionRecord : IUnknown {
    // The three IUnknown methods take slots 0 to 2, so a derived interface's own methods start at
    // slot 8. The job calls this method through a cast from the IUnknown it has just read, to
    // learn which interface the record really has.
    virtual HRESULT GetRecordType(int32_t* type) = 0;
    // Usable numbers start at 1; the job's FindBySequence refuses anything lower.
    virtual HRESULT GetSequence(int16_t* sequence) = 0;
    // FindBySequence looks at this value when several records share a number: state 1 or 2 wins
    // over the others.
    virtual HRESULT GetState(int32_t* state) = 0;
    virtual HRESULT GetTimeStamp(SYSTEMTIME* time) = 0;
    virtual HRESULT Save() = 0;

protected:
    // Protected and not virtual, here and in the interfaces below: deleting through an interface
    // pointer does not compile, so lifetime goes through Release, and no destructor takes up a
    // table slot.
    ~IPellionRecord() = default;
};

struct IPellionJob : IUnknown {
    virtual HRESULT GetCreated(SYSTEMTIME* time) = 0;
    // Hands out a newly allocated string, which the caller must free.
    virtual HRESULT GetAutoPtId(BSTR* id) = 0;
    virtual HRESULT PutAutoPtId(BSTR id) = 0;
    // A length of 0 means no limit when the next automatic id is formed.
    virtual HRESULT GetAutoPtIdLength(int16_t* length) = 0;
    virtual HRESULT PutAutoPtIdLength(int16_t length) = 0;
    // Fails when the file already exists, whereas OpenJob needs it to exist. Both close the job
    // that is open at the time.
    virtual HRESULT CreateJob(BSTR path) = 0;
    virtual HRESULT OpenJob(BSTR path) = 0;
    virtual HRESULT RenameJob(BSTR path) = 0;
    virtual HRESULT CloseJob() = 0;
    // Accepts types 3 to 11 and ties the new record to this job; other numbers give E_NOTIMPL.
    virtual HRESULT CreateRecord(int32_t type, IUnknown** record) = 0;
    // Searches with a cursor of its own, so it can be called in the middle of a First/Next walk
    // without moving it.
    virtual HRESULT FindBySequence(int16_t sequence, IUnknown** record) = 0;
    // First, Last, Next and Previous share one cursor and report the end of the records as S_OK
    // with a null record, so callers must test the pointer and not just the result.
    virtual HRESULT First(IUnknown** record) = 0;
    virtual HRESULT Last(IUnknown** record) = 0;
    virtual HRESULT Next(IUnknown** record) = 0;
    virtual HRESULT Previous(IUnknown** record) = 0;
    // The pointer must be null or hold a reference the caller gives up, because a non-null value
    // is released first. The search also moves the cursor that Next continues from.
    virtual HRESULT GetTimeOffset(IUnknown** record) = 0;
    // Walks the receivers with the cursor of First and Next, so a walk in progress loses its
    // place.
    virtual HRESULT FindReceiver(BSTR serial, IUnknown** record) = 0;
    virtual HRESULT FirstReceiver(IUnknown** record) = 0;
    virtual HRESULT NextReceiver(IUnknown** record) = 0;
    // Uses the cursor of FirstPointId and NextPointId, so it must not be called between them.
    virtual HRESULT PointIdExists(BSTR id, int32_t* exists) = 0;
    virtual HRESULT FirstPointId(BSTR* id) = 0;
    // The string goes in and out: it must hold the previous id, which is freed and replaced, or
    // set to null after the last one.
    virtual HRESULT NextPointId(BSTR* id) = 0;

protected:
    ~IPellionJob() = default;
};

struct IPellionNote : IPellionRecord {
    virtual HRESULT GetOwner(IUnknown** observation) = 0;
    virtual HRESULT SetOwner(IUnknown* observation) = 0;
    virtual HRESULT GetOwnerSequence(int16_t* sequence) = 0;
    virtual HRESULT PutOwnerSequence(int16_t sequence) = 0;
    virtual HRESULT GetText(BSTR* text) = 0;
    virtual HRESULT PutText(BSTR text) = 0;

protected:
    ~IPellionNote() = default;
};

struct IPellionGpsReceiver : IPellionRecord {
    virtual HRESULT GetMake(BSTR* text) = 0;
    virtual HRESULT PutMake(BSTR text) = 0;
    virtual HRESULT GetModel(BSTR* text) = 0;
    virtual HRESULT PutModel(BSTR text) = 0;
    virtual HRESULT GetSerialNumber(BSTR* text) = 0;
    virtual HRESULT PutSerialNumber(BSTR text) = 0;
    // The 16-bit count and the list belong together; the list carries no end mark of its own.
    virtual HRESULT GetFirmware(int16_t* count, FirmwareEntry** list) = 0;
    virtual HRESULT PutFirmware(int16_t count, FirmwareEntry* list) = 0;
    virtual HRESULT GetOptions(BSTR* text) = 0;
    virtual HRESULT PutOptions(BSTR text) = 0;
    virtual HRESULT GetDescription(BSTR* text) = 0;
    virtual HRESULT PutDescription(BSTR text) = 0;
    virtual HRESULT GetNumberOfChannels(int16_t* channels) = 0;
    virtual HRESULT PutNumberOfChannels(int16_t channels) = 0;
    virtual HRESULT GetTotalStorage(int32_t* storage) = 0;
    virtual HRESULT PutTotalStorage(int32_t storage) = 0;
    // The links from here to the end have getters only. They are set from the other side, through
    // SetReceiver or PutReceiverSequence of the antenna, status, settings, tracking and
    // observation records.
    virtual HRESULT GetAntenna(IUnknown** record) = 0;
    virtual HRESULT GetAntennaSequence(int16_t* sequence) = 0;
    virtual HRESULT GetStatus(IUnknown** record) = 0;
    virtual HRESULT GetStatusSequence(int16_t* sequence) = 0;
    virtual HRESULT GetSettings(IUnknown** record) = 0;
    virtual HRESULT GetSettingsSequence(int16_t* sequence) = 0;
    virtual HRESULT GetTrackingStatus(IUnknown** record) = 0;
    virtual HRESULT GetTrackingStatusSequence(int16_t* sequence) = 0;
    virtual HRESULT GetObservation(IUnknown** record) = 0;
    virtual HRESULT GetObservationSequence(int16_t* sequence) = 0;

protected:
    ~IPellionGpsReceiver() = default;
};

struct IPellionGpsAntenna : IPellionRecord {
    virtual HRESULT GetReceiver(IUnknown** record) = 0;
    virtual HRESULT SetReceiver(IUnknown* receiver) = 0;
    virtual HRESULT GetReceiverSequence(int16_t* sequence) = 0;
    virtual HRESULT PutReceiverSequence(int16_t sequence) = 0;
    virtual HRESULT GetMake(BSTR* text) = 0;
    virtual HRESULT PutMake(BSTR text) = 0;
    virtual HRESULT GetModel(BSTR* text) = 0;
    virtual HRESULT PutModel(BSTR text) = 0;
    virtual HRESULT GetRadius(double* value) = 0;
    virtual HRESULT PutRadius(double value) = 0;
    virtual HRESULT GetSlantOffset(double* value) = 0;
    virtual HRESULT PutSlantOffset(double value) = 0;
    virtual HRESULT GetVerticalOffset(double* value) = 0;
    virtual HRESULT PutVerticalOffset(double value) = 0;
    virtual HRESULT GetDescription(BSTR* text) = 0;
    virtual HRESULT PutDescription(BSTR text) = 0;

protected:
    ~IPellionGpsAntenna() = default;
};

struct IPellionGpsReceiverStatus : IPellionRecord {
    virtual HRESULT GetReceiver(IUnknown** record) = 0;
    virtual HRESULT SetReceiver(IUnknown* receiver) = 0;
    virtual HRESULT GetReceiverSequence(int16_t* sequence) = 0;
    virtual HRESULT PutReceiverSequence(int16_t sequence) = 0;
    virtual HRESULT GetAvailableStorage(int32_t* value) = 0;
    virtual HRESULT PutAvailableStorage(int32_t value) = 0;
    virtual HRESULT GetBatteryLevel(double* value) = 0;
    virtual HRESULT PutBatteryLevel(double value) = 0;
    virtual HRESULT GetBatteryRemaining(int32_t* value) = 0;
    virtual HRESULT PutBatteryRemaining(int32_t value) = 0;

protected:
    ~IPellionGpsReceiverStatus() = default;
};

struct IPellionGpsSettings : IPellionRecord {
    virtual HRESULT GetReceiver(IUnknown** record) = 0;
    virtual HRESULT SetReceiver(IUnknown* receiver) = 0;
    virtual HRESULT GetReceiverSequence(int16_t* sequence) = 0;
    virtual HRESULT PutReceiverSequence(int16_t sequence) = 0;
    virtual HRESULT GetReceiverMode(int32_t* mode) = 0;
    virtual HRESULT PutReceiverMode(int32_t mode) = 0;
    virtual HRESULT GetElevationMask(int16_t* mask) = 0;
    virtual HRESULT PutElevationMask(int16_t mask) = 0;
    virtual HRESULT GetEpochLogInterval(int16_t* interval) = 0;
    virtual HRESULT PutEpochLogInterval(int16_t interval) = 0;
    virtual HRESULT GetFileName(BSTR* name) = 0;
    virtual HRESULT PutFileName(BSTR name) = 0;
    virtual HRESULT GetFileSize(int32_t* size) = 0;
    virtual HRESULT PutFileSize(int32_t size) = 0;
    virtual HRESULT GetObservationDuration(int16_t* duration) = 0;
    virtual HRESULT PutObservationDuration(int16_t duration) = 0;

protected:
    ~IPellionGpsSettings() = default;
};

struct IPellionGpsTrackingStatus : IPellionRecord {
    virtual HRESULT GetReceiver(IUnknown** record) = 0;
    virtual HRESULT SetReceiver(IUnknown* receiver) = 0;
    virtual HRESULT GetReceiverSequence(int16_t* sequence) = 0;
    virtual HRESULT PutReceiverSequence(int16_t sequence) = 0;
    virtual HRESULT GetGpsTime(GpsWeekTime* time) = 0;
    // Takes the time by value, unlike the observation and time offset records, which take a
    // pointer. The difference is part of the calling contract.
    virtual HRESULT PutGpsTime(GpsWeekTime time) = 0;
    virtual HRESULT GetSatellitesTracked(int16_t* count) = 0;
    virtual HRESULT PutSatellitesTracked(int16_t count) = 0;
    virtual HRESULT GetPDOP(double* value) = 0;
    virtual HRESULT PutPDOP(double value) = 0;
    virtual HRESULT GetHDOP(double* value) = 0;
    virtual HRESULT PutHDOP(double value) = 0;
    virtual HRESULT GetVDOP(double* value) = 0;
    virtual HRESULT PutVDOP(double value) = 0;
    virtual HRESULT GetSatellites(int16_t* count, SatelliteEntry** table) = 0;
    virtual HRESULT PutSatellites(int16_t count, SatelliteEntry* table) = 0;

protected:
    ~IPellionGpsTrackingStatus() = default;
};

// Refers to an antenna and not to a receiver, so the way from an observation to its antenna leads
// through this record.
struct IPellionGpsAntennaHeight : IPellionRecord {
    virtual HRESULT GetAntenna(IUnknown** record) = 0;
    virtual HRESULT SetAntenna(IUnknown* antenna) = 0;
    virtual HRESULT GetAntennaSequence(int16_t* sequence) = 0;
    virtual HRESULT PutAntennaSequence(int16_t sequence) = 0;
    virtual HRESULT GetHeight(double* value) = 0;
    virtual HRESULT PutHeight(double value) = 0;
    virtual HRESULT GetMethod(int32_t* method) = 0;
    virtual HRESULT PutMethod(int32_t method) = 0;

protected:
    ~IPellionGpsAntennaHeight() = default;
};

struct IPellionGpsPointObservation : IPellionRecord {
    virtual HRESULT GetReceiver(IUnknown** record) = 0;
    virtual HRESULT SetReceiver(IUnknown* receiver) = 0;
    virtual HRESULT GetReceiverSequence(int16_t* sequence) = 0;
    virtual HRESULT PutReceiverSequence(int16_t sequence) = 0;
    virtual HRESULT GetPointId(BSTR* id) = 0;
    virtual HRESULT PutPointId(BSTR id) = 0;
    virtual HRESULT GetInitialization(int32_t* type) = 0;
    virtual HRESULT PutInitialization(int32_t type) = 0;
    virtual HRESULT GetKnownPoint(int32_t* type) = 0;
    virtual HRESULT PutKnownPoint(int32_t type) = 0;
    virtual HRESULT GetAntennaHeight(IUnknown** record) = 0;
    virtual HRESULT SetAntennaHeight(IUnknown* height) = 0;
    virtual HRESULT GetAntennaHeightSequence(int16_t* sequence) = 0;
    virtual HRESULT PutAntennaHeightSequence(int16_t sequence) = 0;
    // Start and stop can each be given as GPS time or as local time. The kind has no setter in
    // this interface; it can only be read.
    virtual HRESULT GetStartTimeKind(int32_t* kind) = 0;
    virtual HRESULT GetStopTimeKind(int32_t* kind) = 0;
    virtual HRESULT GetGpsStartTime(GpsWeekTime* time) = 0;
    virtual HRESULT PutGpsStartTime(GpsWeekTime* time) = 0;
    virtual HRESULT GetGpsStopTime(GpsWeekTime* time) = 0;
    virtual HRESULT PutGpsStopTime(GpsWeekTime* time) = 0;
    virtual HRESULT GetLocalStartTime(SYSTEMTIME* time) = 0;
    virtual HRESULT PutLocalStartTime(SYSTEMTIME* time) = 0;
    virtual HRESULT GetLocalStopTime(SYSTEMTIME* time) = 0;
    virtual HRESULT PutLocalStopTime(SYSTEMTIME* time) = 0;
    virtual HRESULT GetDescription(BSTR* text) = 0;
    virtual HRESULT PutDescription(BSTR text) = 0;
    virtual HRESULT GetSettings(IUnknown** record) = 0;
    virtual HRESULT GetSettingsSequence(int16_t* sequence) = 0;
    // Read only here; the link is made from the note, through SetOwner or PutOwnerSequence.
    virtual HRESULT GetNote(IUnknown** record) = 0;
    virtual HRESULT GetNoteSequence(int16_t* sequence) = 0;

protected:
    ~IPellionGpsPointObservation() = default;
};

// Pairs one moment in GPS time with one in local time. It names no receiver; the job's
// GetTimeOffset returns the first such record in sequence order.
struct IPellionGpsTimeOffset : IPellionRecord {
    virtual HRESULT GetGpsTime(GpsWeekTime* time) = 0;
    virtual HRESULT PutGpsTime(GpsWeekTime* time) = 0;
    virtual HRESULT GetLocalTime(SYSTEMTIME* time) = 0;
    virtual HRESULT PutLocalTime(SYSTEMTIME* time) = 0;

protected:
    ~IPellionGpsTimeOffset() = default;
};

}  // namespace gantrel
