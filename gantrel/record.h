#pragma once
// PellionRecord, the base of the job record and of every record class: the
// properties every record carries and how a record is stored as, and loaded
// from, an array of device properties.

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "gantrel/interfaces.h"
#include "gantrel/module.h"
#include "platform/wince/rapi.h"

namespace gantrel {

class PellionJob;

// Property ids shared by all record types.
namespace prop {
inline constexpr wince::CEPROPID kRecordType = 0x00010012;
inline constexpr wince::CEPROPID kSequence = 0x00020012;
inline constexpr wince::CEPROPID kState = 0x00030012;
inline constexpr wince::CEPROPID kTimeStamp = 0x00040040;
inline constexpr wince::CEPROPID kAutoPtId = 0x0005001F;
inline constexpr wince::CEPROPID kFixedFields = 0x00060041;
inline constexpr wince::CEPROPID kOwner = 0x00070012;
inline constexpr wince::CEPROPID kNoteText = 0x0008001F;
inline constexpr wince::CEPROPID kPointId = 0x0009001F;
inline constexpr wince::CEPROPID kMake = 0x000A001F;
inline constexpr wince::CEPROPID kModel = 0x000B001F;
inline constexpr wince::CEPROPID kSerialNumber = 0x000C001F;
inline constexpr wince::CEPROPID kOptions = 0x000D001F;
inline constexpr wince::CEPROPID kDescription = 0x000E001F;
inline constexpr wince::CEPROPID kLogFileName = 0x000F001F;
inline constexpr wince::CEPROPID kGpsTime = 0x00100041;
inline constexpr wince::CEPROPID kLocalTime = 0x00110041;
inline constexpr wince::CEPROPID kInitialization = 0x00120003;
}  // namespace prop

// A text field: nullopt when it has no value.
using Text = std::optional<std::u16string>;

// The properties a record writes, with the texts and blobs they point at.
class PropertyList {
public:
    void U2(wince::CEPROPID id, uint16_t value);
    void I4(wince::CEPROPID id, int32_t value);
    void Time(wince::CEPROPID id, FILETIME value);
    // An absent text is written as empty when `always`, else removed.
    void String(wince::CEPROPID id, const Text& text, bool always);
    void Blob(wince::CEPROPID id, std::string bytes);
    const std::vector<wince::CEPROPVAL>& Props() const { return props_; }

private:
    std::vector<wince::CEPROPVAL> props_;
    std::deque<std::u16string> texts_;
    std::deque<std::string> blobs_;
};

// The properties a record was read from.
class PropertyView {
public:
    PropertyView(const wince::CEPROPVAL* props, size_t count) : props_(props), count_(count) {}
    const wince::CEPROPVAL* Find(wince::CEPROPID id) const;
    // A text property; nullopt when the record lacks it.
    Text String(wince::CEPROPID id) const;
    // A blob's bytes; nullopt when the record lacks it.
    std::optional<std::string> Blob(wince::CEPROPID id) const;

private:
    const wince::CEPROPVAL* props_;
    size_t count_;
};

// A fixed-length blob with its fields at their offsets; gaps stay zero.
// Reading takes what the stored blob holds and leaves the rest zero.
std::string FixedBlob(const std::optional<std::string>& stored, size_t length);

class PellionRecord {
public:
    explicit PellionRecord(int32_t type) : type_(type) {}
    virtual ~PellionRecord();
    PellionRecord(const PellionRecord&) = delete;
    PellionRecord& operator=(const PellionRecord&) = delete;

    // A new record of `job`: the job's next sequence number and the time now.
    virtual void AttachToJob(PellionJob* job);
    // A record read from `job`'s database: only the owner is set.
    void BelongTo(PellionJob* job);
    virtual void WriteProperties(PropertyList& list) const;
    virtual HRESULT ReadProperties(const PropertyView& view);

    // Writes the record through the job's first cursor (a new record when it
    // was never stored) and flushes the volume.
    HRESULT SaveRecord();

    int32_t type() const { return type_; }
    int16_t sequence() const { return sequence_; }
    int32_t state() const { return state_; }
    const SYSTEMTIME& timeStamp() const { return timeStamp_; }
    wince::CEOID oid() const { return oid_; }
    void setOid(wince::CEOID oid) { oid_ = oid; }
    PellionJob* job() const { return job_; }

protected:
    // The record a reference points at (null for 0 or none found), with the
    // job's find result.
    HRESULT Lookup(int16_t sequence, IUnknown** out);

    wince::CEOID oid_ = 0;
    int32_t type_;
    int16_t sequence_ = 0;
    int32_t state_ = 0;
    SYSTEMTIME timeStamp_{};
    PellionJob* job_ = nullptr;  // a counted reference, unless the record is the job itself
};

// The record object behind an interface pointer of this module; null for any
// other object.
PellionRecord* RecordOf(IUnknown* object);

// A value for the caller; `ifNull` for a null pointer.
template <class T>
HRESULT Give(T* out, const T& value, HRESULT ifNull)
{
    if (!out)
        return ifNull;
    *out = value;
    return S_OK;
}

// Copies for the caller: a BSTR of `text`; E_OUTOFMEMORY and null when the
// field has no value.
HRESULT CopyOut(const Text& text, BSTR* out);
Text CopyIn(BSTR text);

// The common part of every record interface (slots 3 to 7), on a class that
// derives from the interface `Face` and from PellionRecord.
template <class Face>
class RecordObject : public Face, public PellionRecord, public ModuleObject {
public:
    RecordObject(int32_t type, REFIID iid) : PellionRecord(type), iid_(iid) {}
    HRESULT QueryInterface(REFIID riid, void** object) override
    {
        return com::QueryFace(static_cast<Face*>(this), riid, object, {IID_IUnknown, iid_});
    }
    GANTREL_REFCOUNT
    HRESULT GetRecordType(int32_t* type) override { return Give(type, type_, E_POINTER); }
    HRESULT GetSequence(int16_t* sequence) override { return Give(sequence, sequence_, E_POINTER); }
    HRESULT GetState(int32_t* state) override { return Give(state, state_, E_POINTER); }
    HRESULT GetTimeStamp(SYSTEMTIME* time) override { return Give(time, timeStamp_, E_POINTER); }
    HRESULT Save() override { return SaveRecord(); }

private:
    IID iid_;
};

// A new record object of a type 3 to 11, with one reference; null for other
// types.
IUnknown* NewRecordObject(int32_t type);

}  // namespace gantrel
