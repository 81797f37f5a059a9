/*
 * Turns a record's fields into an array of device properties and back, and writes that array to
 * the job's database. On saving, SaveRecord has the virtual WriteProperties fill a PropertyList,
 * which also owns the texts and blobs the array points at; on loading, ReadProperties picks values
 * out of a PropertyView by id. A record needs an owner from AttachToJob or BelongTo before it can
 * be saved or can look up another record.
 */
#include "gantrel/record.h"

#include <algorithm>

#include "gantrel/job.h"

namespace gantrel {

using namespace wince;

void PropertyList::U2(CEPROPID id, uint16_t value)
{
    CEPROPVAL p{};
    p.propid = id;
    p.val.uiVal = value;
    props_.push_back(p);
}

void PropertyList::I4(CEPROPID id, int32_t value)
{
    CEPROPVAL p{};
    p.propid = id;
    p.val.lVal = value;
    props_.push_back(p);
}

void PropertyList::Time(CEPROPID id, FILETIME value)
{
    CEPROPVAL p{};
    p.propid = id;
    p.val.filetime = value;
    props_.push_back(p);
}

void PropertyList::String(CEPROPID id, const Text& text, bool always)
{
    CEPROPVAL p{};
    p.propid = id;
    if (!text && !always) {
        p.wFlags = CEDB_PROPDELETE;
    } else {
        // The deque never moves its stored strings as it grows, so pointers already handed to
        // earlier properties stay valid; in a vector, short texts kept inside the string object
        // would move.
        texts_.push_back(text.value_or(u""));
        p.val.lpwstr = texts_.back().data();
    }
    props_.push_back(p);
}

void PropertyList::Blob(CEPROPID id, std::string bytes)
{
    blobs_.push_back(std::move(bytes));
    CEPROPVAL p{};
    p.propid = id;
    p.val.blob = {static_cast<DWORD>(blobs_.back().size()), reinterpret_cast<uint8_t*>(blobs_.back().data())};
    props_.push_back(p);
}

const CEPROPVAL* PropertyView::Find(CEPROPID id) const
{
    for (size_t i = 0; i < count_; ++i)
        if (props_[i].propid == id && !(props_[i].wFlags & CEDB_PROPNOTFOUND))
            return &props_[i];
    return nullptr;
}

Text PropertyView::String(CEPROPID id) const
{
    const CEPROPVAL* p = Find(id);
    if (!p)
        return std::nullopt;
    return std::u16string(com::WideView(p->val.lpwstr));
}

std::optional<std::string> PropertyView::Blob(CEPROPID id) const
{
    const CEPROPVAL* p = Find(id);
    if (!p)
        return std::nullopt;
    return std::string(reinterpret_cast<const char*>(p->val.blob.lpb), p->val.blob.dwCount);
}

// A 32-byte blob asked for as 36 bytes gains four zero bytes, and a longer one is cut, so callers
// can read at fixed offsets without checking.
std::string FixedBlob(const std::optional<std::string>& stored, size_t length)
{
    std::string blob(length, '\0');
    if (stored)
        std::copy_n(stored->begin(), std::min(length, stored->size()), blob.begin());
    return blob;
}

PellionRecord::~PellionRecord()
{
    if (job_ && static_cast<PellionRecord*>(job_) != this)
        job_->Release();
}

void PellionRecord::BelongTo(PellionJob* job)
{
    // The new reference is taken before the old one is dropped, so setting the same job again
    // cannot end it. The job takes no reference to itself, which would keep it alive forever.
    if (static_cast<PellionRecord*>(job) != this) {
        job->AddRef();
        if (job_)
            job_->Release();
    }
    job_ = job;
}

void PellionRecord::AttachToJob(PellionJob* job)
{
    BelongTo(job);
    oid_ = 0;
    sequence_ = job->TakeSequenceNumber();
    timeStamp_ = os::LocalSystemTime();
}

void PellionRecord::WriteProperties(PropertyList& list) const
{
    list.U2(prop::kRecordType, static_cast<uint16_t>(type_));
    list.U2(prop::kSequence, static_cast<uint16_t>(sequence_));
    // Only the low 16 bits are kept, and reading extends the sign: -1 is stored as 0xFFFF and
    // comes back as -1.
    list.U2(prop::kState, static_cast<uint16_t>(state_));
    FILETIME stamp{};
    os::SystemTimeToFileTime(timeStamp_, &stamp);
    list.Time(prop::kTimeStamp, stamp);
}

HRESULT PellionRecord::ReadProperties(const PropertyView& view)
{
    if (const CEPROPVAL* p = view.Find(prop::kSequence))
        sequence_ = static_cast<int16_t>(p->val.uiVal);
    if (const CEPROPVAL* p = view.Find(prop::kState))
        state_ = static_cast<int16_t>(p->val.uiVal);
    if (const CEPROPVAL* p = view.Find(prop::kTimeStamp))
        os::FileTimeToSystemTime(p->val.filetime, &timeStamp_);
    return S_OK;
}

HRESULT PellionRecord::SaveRecord()
{
    if (!job_ || !job_->IsOpen())
        return E_FAIL;
    PropertyList list;
    WriteProperties(list);
    const auto& props = list.Props();
    // An object id of zero means never stored, so this write adds a record; the flag is taken
    // before the new id replaces the zero.
    const bool added = oid_ == 0;
    oid_ = CeWriteRecordProps(job_->WriteCursor(), oid_, static_cast<WORD>(props.size()), props.data());
    if (oid_ == 0)
        return E_FAIL;
    // The job record keeps the counter that numbers the records: it is
    // stored with every new record, so a job opened again never hands out a
    // number that a stored record already has.
    if (added && static_cast<PellionRecord*>(job_) != this)
        return job_->SaveRecord();
    CeFlushDBVol(job_->Volume());
    return S_OK;
}

HRESULT PellionRecord::Lookup(int16_t sequence, IUnknown** out)
{
    *out = nullptr;
    // Zero means no reference and is no failure: the caller gets null with S_OK.
    if (sequence == 0 || !job_)
        return S_OK;
    return job_->FindBySequence(sequence, out);
}

PellionRecord* RecordOf(IUnknown* object) { return dynamic_cast<PellionRecord*>(object); }

HRESULT CopyOut(const Text& text, BSTR* out)
{
    *out = text ? com::AllocBstr(*text) : nullptr;
    return *out ? S_OK : E_OUTOFMEMORY;
}

Text CopyIn(BSTR text)
{
    if (!text)
        return std::nullopt;
    return std::u16string(com::WideView(text));
}

}  // namespace gantrel
