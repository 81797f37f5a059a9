/*
 * Keeps a job as one database in a mounted Windows CE volume and is itself that database's first
 * record. CreateJob or OpenJob mounts the volume and opens three cursors: one for searches by
 * sequence number, one for walking the records and one for walking the point ids. Each read moves
 * its cursor on, so walks rely on the position the last call left. ReadRecord turns stored
 * properties into record objects through class factories cached for all jobs, while the job's own
 * record is read into the job or skipped. CloseJob gives back cursors and volume and restores the
 * defaults.
 */
#include "gantrel/job.h"

#include <cstdlib>
#include <mutex>

#include "classlib/base/bytefield.h"
#include "platform/com/ptr.h"

namespace gantrel {

namespace {

using namespace wince;

// The table below is indexed by record type number, so its rows must stay in the order of the
// RecordType enum.
struct TypeEntry {
    CLSID clsid;
    IID iid;
};

// Class and interface of the record types 3 to 11.
const TypeEntry kTypes[kRecordTypeCount] = {
    {},
    {},
    {},
    {CLSID_PellionNote, IID_IPellionNote},
    {CLSID_PellionGpsReceiver, IID_IPellionGpsReceiver},
    {CLSID_PellionGpsAntenna, IID_IPellionGpsAntenna},
    {CLSID_PellionGpsReceiverStatus, IID_IPellionGpsReceiverStatus},
    {CLSID_PellionGpsSettings, IID_IPellionGpsSettings},
    {CLSID_PellionGpsTrackingStatus, IID_IPellionGpsTrackingStatus},
    {CLSID_PellionGpsAntennaHeight, IID_IPellionGpsAntennaHeight},
    {CLSID_PellionGpsPointObservation, IID_IPellionGpsPointObservation},
    {CLSID_PellionGpsTimeOffset, IID_IPellionGpsTimeOffset},
};

// Guards the array indexing: a type read from a volume can be any number, and only 3 to 11 have a
// row with a class.
bool HasClass(int32_t type) { return type >= kNote && type < kRecordTypeCount; }

// The class factories of the record types, fetched once and shared by every
// job; callers may come from several apartments, hence the lock.
class FactoryCache {
public:
    // The type must have passed HasClass, since it is used as an index unchecked. A failed fetch
    // leaves the slot empty, so the next call tries again.
    HRESULT Get(int32_t type, com::Ptr<IClassFactory>& out)
    {
        std::lock_guard lock(mutex_);
        if (!factories_[type]) {
            const HRESULT hr = GetClassObject(kTypes[type].clsid, IID_IClassFactory, factories_[type].OutVoid());
            if (FAILED(hr))
                return hr;
        }
        out = factories_[type];
        return S_OK;
    }
    void Clear()
    {
        // Declared outside the locked block so that the factories are released after the mutex is
        // free; a release may run code of another object, which must not find the lock held.
        std::array<com::Ptr<IClassFactory>, kRecordTypeCount> old;
        {
            std::lock_guard lock(mutex_);
            old.swap(factories_);
        }
    }

private:
    std::mutex mutex_;
    std::array<com::Ptr<IClassFactory>, kRecordTypeCount> factories_;
};

FactoryCache& Factories()
{
    static FactoryCache cache;
    return cache;
}

// The decimal increment of a run of digits, keeping its width: "0099" ->
// "0100", "999" -> "1000", "" -> "1". Never overflows.
std::u16string Increment(std::u16string digits)
{
    // Works from the right: a 9 becomes 0 and carries on, the first other digit takes the carry
    // and ends the loop. "1299" goes through "1290" and "1200" to "1300".
    for (size_t i = digits.size(); i-- > 0;) {
        if (digits[i] != u'9') {
            ++digits[i];
            return digits;
        }
        digits[i] = u'0';
    }
    // Reached when every digit was 9, or when there were none; this is the one case in which the
    // text grows.
    return u"1" + digits;
}

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// A second job record (a damaged or foreign volume) is never read over the
// open job: its point id, sequence counter and object id are the job's own.
constexpr HRESULT kJobRecordMet = S_FALSE;

}  // namespace

PellionJob* PellionJob::Create()
{
    auto* job = new PellionJob;
    job->AddRef();
    return job;
}

PellionJob::PellionJob() : PellionRecord(kJobRecord)
{
    // Volume and cursors get their invalid marks here because Reset does not touch them, and
    // CloseJob tells open from closed by these marks.
    volume_ = InvalidVolume();
    cursors_.fill(INVALID_HANDLE_VALUE);
    Reset();
}

PellionJob::~PellionJob()
{
    if (HoldsVolume())
        CloseJob();
    // The cache serves every job, so another job still alive simply fetches its factories again at
    // the next use.
    Factories().Clear();
}

// Restores the values of a job never saved, so nothing of a closed job shows in the next one.
// Attaching comes last because it works with the sequence counter cleared above.
void PellionJob::Reset()
{
    oid_ = 0;
    nextSequence_ = 0;
    lengthLimit_ = 0;
    reserved_ = 0;
    autoPtId_ = u"1000";
    AttachToJob(this);
}

HRESULT PellionJob::QueryInterface(REFIID riid, void** object)
{
    return com::QueryFace(static_cast<IPellionJob*>(this), riid, object, {IID_IUnknown, IID_IPellionJob});
}

HRESULT PellionJob::GetCreated(SYSTEMTIME* time)
{
    if (!time)
        return E_POINTER;
    *time = timeStamp_;
    return S_OK;
}

HRESULT PellionJob::GetAutoPtId(BSTR* id)
{
    if (!id)
        return E_INVALIDARG;
    *id = com::AllocBstr(autoPtId_);
    return *id ? S_OK : E_OUTOFMEMORY;
}

HRESULT PellionJob::PutAutoPtId(BSTR id)
{
    // The new id is in the object before the save, so it stays there even when the save fails and
    // its error is returned.
    autoPtId_ = com::WideView(id);
    return SaveRecord();
}

HRESULT PellionJob::GetAutoPtIdLength(int16_t* length)
{
    if (!length)
        return E_INVALIDARG;
    *length = lengthLimit_;
    return S_OK;
}

HRESULT PellionJob::PutAutoPtIdLength(int16_t length)
{
    lengthLimit_ = length;
    return SaveRecord();
}

void PellionJob::WriteProperties(PropertyList& list) const
{
    PellionRecord::WriteProperties(list);
    list.String(prop::kAutoPtId, autoPtId_, true);
    // Eight bytes, little-endian: the sequence counter at 0, the length limit at 2, the reserved
    // value at 4. Counter 5, limit 8 and reserved 0 give 05 00 08 00 00 00 00 00. ReadProperties
    // uses the same offsets, and stored jobs depend on them.
    std::string blob(8, '\0');
    bytefield::PutLE(blob.data(), nextSequence_);
    bytefield::PutLE(blob.data() + 2, lengthLimit_);
    bytefield::PutLE(blob.data() + 4, reserved_);
    list.Blob(prop::kFixedFields, std::move(blob));
}

HRESULT PellionJob::ReadProperties(const PropertyView& view)
{
    const HRESULT hr = PellionRecord::ReadProperties(view);
    if (FAILED(hr))
        return hr;
    // A property the record lacks leaves the member as it is, which after Reset means the default,
    // such as "1000" for the point id.
    if (Text id = view.String(prop::kAutoPtId))
        autoPtId_ = *id;
    if (auto stored = view.Blob(prop::kFixedFields)) {
        const std::string blob = FixedBlob(stored, 8);
        nextSequence_ = bytefield::GetLE<int16_t>(blob.data());
        lengthLimit_ = bytefield::GetLE<int16_t>(blob.data() + 2);
        reserved_ = bytefield::GetLE<int32_t>(blob.data() + 4);
    }
    return S_OK;
}

// Cursors 0 and 1 run in sequence order and cursor 2 in point id order. OpenJob passes false
// because it has opened cursor 0 itself. When one fails, those already open stay in cursors_ for
// CloseJob to close.
HRESULT PellionJob::OpenCursors(CEOID db, bool all)
{
    for (size_t i = all ? 0 : 1; i < 3; ++i) {
        CEOID oid = db;
        cursors_[i] = CeOpenDatabaseEx(&volume_, &oid, kJobDatabaseName, i < 2 ? prop::kSequence : prop::kPointId,
                                       CEDB_AUTOINCREMENT, nullptr);
    }
    for (HANDLE c : cursors_)
        if (c == INVALID_HANDLE_VALUE)
            return E_FAIL;
    return S_OK;
}

HRESULT PellionJob::CreateJob(BSTR path)
{
    volumePath_ = com::WideView(path);
    if (HoldsVolume())
        CloseJob();
    // A job that exists is never overwritten: the user would lose it.
    if (!CeMountDBVol(&volume_, volumePath_.c_str(), CREATE_NEW))
        return E_FAIL;
    CEDBASEINFO info{};
    info.dwFlags = CEDB_VALIDNAME | CEDB_VALIDTYPE | CEDB_VALIDSORTSPEC | CEDB_VALIDDBFLAGS | CEDB_NOCOMPRESS;
    // The structure was zeroed above, so the rest of the name is already null.
    std::char_traits<char16_t>::copy(info.szDbaseName, kJobDatabaseName, 4);
    info.dwDbaseType = kJobDatabaseType;
    // Both orders must be declared at creation, since OpenCursors can open a cursor only in an
    // order the database has.
    info.wNumSortOrder = 2;
    info.rgSortSpecs[0] = {prop::kSequence, 0};
    info.rgSortSpecs[1] = {prop::kPointId, 0};
    const CEOID db = CeCreateDatabaseEx(&volume_, &info);
    if (db == 0)
        return E_FAIL;
    if (FAILED(OpenCursors(db, true)))
        return E_FAIL;
    // Saving at once makes the job record the first in sequence order, which OpenJob demands.
    return SaveRecord();
}

// A failure after the mount can leave the volume mounted, so callers should call CloseJob whatever
// the result.
HRESULT PellionJob::OpenJob(BSTR path)
{
    volumePath_ = com::WideView(path);
    if (HoldsVolume())
        CloseJob();
    if (!CeMountDBVol(&volume_, volumePath_.c_str(), OPEN_EXISTING))
        return E_FAIL;
    // An id of 0 asks for the database by name; the call then fills in the id that the other
    // cursors are opened with.
    CEOID db = 0;
    cursors_[0] = CeOpenDatabaseEx(&volume_, &db, kJobDatabaseName, prop::kSequence, CEDB_AUTOINCREMENT, nullptr);
    if (cursors_[0] == INVALID_HANDLE_VALUE) {
        // A job database under another name is adopted and renamed.
        HANDLE find = CeFindFirstDatabaseEx(&volume_, kJobDatabaseType);
        if (find == INVALID_HANDLE_VALUE)
            return E_FAIL;
        db = CeFindNextDatabaseEx(find, &volume_);
        CEOIDINFO info{};
        if (db == 0 || !CeOidGetInfoEx(&volume_, db, &info)) {
            CeCloseHandle(find);
            return E_FAIL;
        }
        // A copy, because the call takes the id by address and the rename below still needs the
        // original.
        CEOID byId = db;
        cursors_[0] = CeOpenDatabaseEx(&volume_, &byId, info.infDatabase.szDbaseName, prop::kSequence,
                                       CEDB_AUTOINCREMENT, nullptr);
        CEDBASEINFO rename{};
        rename.dwFlags = CEDB_VALIDNAME | CEDB_NOCOMPRESS;
        std::char_traits<char16_t>::copy(rename.szDbaseName, kJobDatabaseName, 4);
        if (!CeSetDatabaseInfoEx(&volume_, db, &rename)) {
            CeCloseHandle(find);
            CloseJob();
            return E_FAIL;
        }
        CeCloseHandle(find);
    }
    if (FAILED(OpenCursors(db, false)))
        return E_FAIL;
    // The first record in sequence order must be the job record, which the
    // job reads into itself; any other record is handed out.
    IUnknown* first = nullptr;
    // The job's own record leaves `first` null and gives the result of reading it. An empty
    // database also leaves it null, with S_OK and the default values.
    const HRESULT hr = ReadRecord(cursors_[0], &first, true);
    if (first) {
        int32_t type = 0;
        static_cast<IPellionRecord*>(first)->GetRecordType(&type);
        first->Release();
        return HasClass(type) ? E_INVALIDARG : E_NOTIMPL;
    }
    return hr;
}

HRESULT PellionJob::RenameJob(BSTR path)
{
    // Both paths are copied first, because OpenJob overwrites volumePath_. The job is closed
    // before the move so that the file is no longer mounted.
    const std::u16string from = volumePath_;
    const std::u16string to(com::WideView(path));
    CloseJob();
    // The job lies on the device: it is moved there, and the old job is
    // opened again when the move fails, so the object is never left closed.
    if (!CeMoveFile(from.c_str(), to.c_str())) {
        // The error is read before the old job is opened again, as those calls may replace it.
        const HRESULT hr = CeGetLastError() == ERROR_ALREADY_EXISTS ? E_ACCESSDENIED : E_FAIL;
        com::Bstr old = com::Bstr::Copy(from);
        OpenJob(old.Get());
        return hr;
    }
    com::Bstr moved = com::Bstr::Copy(to);
    return OpenJob(moved.Get()) == E_FAIL ? E_FAIL : S_OK;
}

HRESULT PellionJob::CloseJob()
{
    // Cursors are closed before their volume is unmounted. Each is marked invalid afterwards, so a
    // second call finds nothing to close.
    for (HANDLE& c : cursors_) {
        if (c != INVALID_HANDLE_VALUE)
            CeCloseHandle(c);
        c = INVALID_HANDLE_VALUE;
    }
    if (!IsInvalidVolume(volume_))
        CeUnmountDBVol(&volume_);
    volume_ = InvalidVolume();
    Reset();
    return S_OK;
}

HRESULT PellionJob::CreateRecord(int32_t type, IUnknown** record)
{
    if (!HasClass(type))
        return E_NOTIMPL;
    if (!record)
        return E_INVALIDARG;
    com::Ptr<IClassFactory> factory;
    HRESULT hr = Factories().Get(type, factory);
    if (FAILED(hr))
        return hr;
    hr = factory->CreateInstance(nullptr, kTypes[type].iid, reinterpret_cast<void**>(record));
    if (FAILED(hr))
        return hr;
    // Attaching makes this a new record of the job. Records read from the volume get BelongTo
    // instead, which leaves the sequence counter alone.
    RecordOf(*record)->AttachToJob(this);
    return S_OK;
}

// Reads at the cursor, which then stands on the next record. S_OK with null means the end, S_FALSE
// a job record that was not wanted, E_NOTIMPL a type without a class. Only OpenJob sets intoJob;
// on success `*out` holds a reference the caller must release.
HRESULT PellionJob::ReadRecord(HANDLE cursor, IUnknown** out, bool intoJob)
{
    uint8_t* buffer = nullptr;
    WORD count = 0;
    // The call allocates the buffer itself, and the view points into it, so it is freed only after
    // the record has taken its properties.
    const CEOID oid = CeReadRecordProps(cursor, CEDB_ALLOWREALLOC, &count, nullptr, &buffer, nullptr);
    if (oid == 0) {
        LocalFree(buffer);
        if (CeGetLastError() == ERROR_NO_MORE_ITEMS) {
            *out = nullptr;
            return S_OK;
        }
        return E_FAIL;
    }
    const PropertyView view(reinterpret_cast<const CEPROPVAL*>(buffer), count);
    HRESULT hr = E_FAIL;
    const CEPROPVAL* type = view.Find(prop::kRecordType);
    if (!type) {
        hr = E_FAIL;
    } else if (type->val.uiVal == kJobRecord) {
        if (intoJob) {
            hr = ReadProperties(view);
            if (SUCCEEDED(hr))
                oid_ = oid;
        } else {
            *out = nullptr;
            hr = kJobRecordMet;
        }
    } else if (!HasClass(type->val.uiVal)) {
        hr = E_NOTIMPL;
    } else {
        // A record read is not a new record: it is not attached, so reading
        // never moves the job's sequence counter on.
        com::Ptr<IClassFactory> factory;
        hr = Factories().Get(type->val.uiVal, factory);
        IUnknown* record = nullptr;
        if (SUCCEEDED(hr))
            hr = factory->CreateInstance(nullptr, kTypes[type->val.uiVal].iid, reinterpret_cast<void**>(&record));
        if (SUCCEEDED(hr)) {
            PellionRecord* r = RecordOf(record);
            r->BelongTo(this);
            hr = r->ReadProperties(view);
            r->setOid(oid);
            if (SUCCEEDED(hr))
                *out = record;
            else
                record->Release();
        }
    }
    LocalFree(buffer);
    return hr;
}

// Forwards, the read has already moved on and the loop just reads again. Backwards, a job record
// at position 6 leaves the cursor at 7, and -2 leads to 5, the record before it; -1 would meet the
// same job record for ever.
HRESULT PellionJob::ReadSkippingJobRecords(HANDLE cursor, bool backwards, IUnknown** out)
{
    for (;;) {
        const HRESULT hr = ReadRecord(cursor, out);
        if (hr != kJobRecordMet)
            return hr;
        // The read moved the cursor past the job record: back over it and
        // the record before.
        if (backwards && CeSeekDatabase(cursor, CEDB_SEEK_CURRENT, -2, nullptr) == 0)
            return CeGetLastError() == ERROR_SEEK ? S_OK : E_FAIL;
    }
}

HRESULT PellionJob::SeekAndRead(DWORD seekType, intptr_t value, IUnknown** out, bool backwards)
{
    if (!out)
        return E_INVALIDARG;
    *out = nullptr;
    // A position outside the records is not an error: it gives S_OK with the null set above.
    if (CeSeekDatabase(cursors_[1], seekType, value, nullptr) == 0)
        return CeGetLastError() == ERROR_SEEK ? S_OK : E_FAIL;
    return ReadSkippingJobRecords(cursors_[1], backwards, out);
}

// Starts at position 1 because position 0 holds the job record.
HRESULT PellionJob::First(IUnknown** record) { return SeekAndRead(CEDB_SEEK_BEGINNING, 1, record, false); }
HRESULT PellionJob::Last(IUnknown** record) { return SeekAndRead(CEDB_SEEK_END, 0, record, true); }
HRESULT PellionJob::Previous(IUnknown** record) { return SeekAndRead(CEDB_SEEK_CURRENT, -1, record, true); }

HRESULT PellionJob::Next(IUnknown** record)
{
    // No seek is needed, as the last read left the cursor on the record to come.
    if (!record)
        return E_INVALIDARG;
    *record = nullptr;
    return ReadSkippingJobRecords(cursors_[1], false, record);
}

HRESULT PellionJob::FindBySequence(int16_t sequence, IUnknown** record)
{
    if (sequence < 1 || !record)
        return E_INVALIDARG;
    *record = nullptr;
    CEPROPVAL key{};
    key.propid = prop::kSequence;
    key.val.uiVal = static_cast<uint16_t>(sequence);
    HRESULT hr = S_OK;
    // The first search finds the first record with the number; the later ones go on to the next
    // equal one. For states 3, 1, 2 the first is released and the second returned. No match gives
    // S_OK with null.
    DWORD seek = CEDB_SEEK_VALUEFIRSTEQUAL;
    // Records may share a number; the first of state 1 or 2 wins, else the last.
    while (CeSeekDatabase(cursors_[0], seek, reinterpret_cast<intptr_t>(&key), nullptr) != 0) {
        seek = CEDB_SEEK_VALUENEXTEQUAL;
        IUnknown* read = nullptr;
        const HRESULT result = ReadRecord(cursors_[0], &read);
        if (result == kJobRecordMet)
            continue;
        if (*record)
            (*record)->Release();
        *record = read;
        hr = result;
        if (SUCCEEDED(hr) && *record) {
            const int32_t state = RecordOf(*record)->state();
            if (state == 1 || state == 2)
                break;
        }
    }
    return hr;
}

// Steps through the records until one has the wanted type, releasing the others. `*out` must be
// null or a reference to give up, and on return it is null unless a record was found.
HRESULT PellionJob::WalkTo(int32_t type, bool first, IUnknown** out)
{
    if (!out)
        return E_INVALIDARG;
    if (*out)
        (*out)->Release();
    *out = nullptr;
    for (HRESULT hr = first ? First(out) : Next(out);; hr = Next(out)) {
        if (FAILED(hr) || !*out)
            return hr;
        if (RecordOf(*out)->type() == type)
            return S_OK;
        (*out)->Release();
        *out = nullptr;
    }
}

HRESULT PellionJob::GetTimeOffset(IUnknown** record) { return WalkTo(kGpsTimeOffset, true, record); }

HRESULT PellionJob::FirstReceiver(IUnknown** record)
{
    // Cleared first so that WalkTo does not release whatever an uninitialised pointer holds; a
    // null `record` is refused there.
    if (record)
        *record = nullptr;
    return WalkTo(kGpsReceiver, true, record);
}

HRESULT PellionJob::NextReceiver(IUnknown** record)
{
    if (record)
        *record = nullptr;
    return WalkTo(kGpsReceiver, false, record);
}

HRESULT PellionJob::FindReceiver(BSTR serial, IUnknown** record)
{
    if (!record)
        return E_INVALIDARG;
    *record = nullptr;
    for (HRESULT hr = FirstReceiver(record);; hr = NextReceiver(record)) {
        if (FAILED(hr) || !*record)
            return hr;
        com::Bstr text;
        // The cast holds because the walk returns only records of the receiver type.
        static_cast<IPellionGpsReceiver*>(*record)->GetSerialNumber(text.Out());
        if (text.View() == com::WideView(serial))
            return S_OK;
        (*record)->Release();
        *record = nullptr;
    }
}

// Reads just the point id and moves the cursor on. S_FALSE means there are no more: records
// without a point id sort after those with one, so the first of them ends the walk like the end of
// the database does.
HRESULT PellionJob::ReadPointId(std::u16string& id)
{
    uint8_t* buffer = nullptr;
    WORD count = 1;
    const CEPROPID wanted = prop::kPointId;
    const CEOID oid = CeReadRecordProps(cursors_[2], CEDB_ALLOWREALLOC, &count, &wanted, &buffer, nullptr);
    HRESULT hr = S_OK;
    if (oid == 0) {
        const DWORD error = CeGetLastError();
        hr = error == ERROR_NO_DATA || error == ERROR_NO_MORE_ITEMS ? S_FALSE : E_FAIL;
    } else {
        const auto* p = reinterpret_cast<const CEPROPVAL*>(buffer);
        if (p->wFlags & CEDB_PROPNOTFOUND)
            hr = S_FALSE;
        else
            id = com::WideView(p->val.lpwstr);
    }
    LocalFree(buffer);
    return hr;
}

HRESULT PellionJob::FirstPointId(BSTR* id)
{
    if (!id)
        return E_INVALIDARG;
    *id = nullptr;
    if (CeSeekDatabase(cursors_[2], CEDB_SEEK_BEGINNING, 0, nullptr) == 0)
        return E_FAIL;
    std::u16string text;
    const HRESULT hr = ReadPointId(text);
    if (hr != S_OK)
        return hr == S_FALSE ? S_OK : hr;
    *id = com::AllocBstr(text);
    return *id ? S_OK : E_OUTOFMEMORY;
}

HRESULT PellionJob::NextPointId(BSTR* id)
{
    if (!id)
        return E_INVALIDARG;
    // Copied because `*id` is freed below. Equal ids lie next to each other in this order, so
    // comparing with the previous one is enough: after "P1", a stored "P1", "P1", "P2" gives "P2".
    const std::u16string previous(com::WideView(*id));
    for (;;) {
        std::u16string text;
        const HRESULT hr = ReadPointId(text);
        if (FAILED(hr))
            return hr;
        if (hr == S_FALSE) {
            SysFreeString(*id);
            *id = nullptr;
            return S_OK;
        }
        if (text != previous) {
            BSTR copy = com::AllocBstr(text);
            if (!copy)
                return E_OUTOFMEMORY;
            // The old string goes only once its successor exists, so after a failure the caller
            // still owns a valid one.
            SysFreeString(*id);
            *id = copy;
            return S_OK;
        }
    }
}

HRESULT PellionJob::PointIdExists(BSTR id, int32_t* exists)
{
    if (!exists)
        return E_INVALIDARG;
    *exists = 0;
    const std::u16string wanted(com::WideView(id));
    com::Bstr current;
    HRESULT hr = FirstPointId(current.Out());
    while (SUCCEEDED(hr) && current.Get()) {
        if (current.View() == wanted) {
            *exists = 1;
            break;
        }
        // Ownership passes to the raw pointer, since NextPointId frees and replaces the string,
        // and Reset takes back whatever it left, also after a failure.
        BSTR text = current.Detach();
        hr = NextPointId(&text);
        current.Reset(text);
    }
    return hr;
}

// Counts up the digits at the end until no record uses the id: "PT0099" becomes "PT0100", or
// "PT0101" if that is taken. The work is done on a copy, so the current id is unchanged when the
// search fails.
HRESULT PellionJob::AdvanceAutoPtId()
{
    std::u16string id = autoPtId_;
    for (;;) {
        size_t split = id.size();
        while (split > 0 && IsDigit(id[split - 1]))
            --split;
        const std::u16string prefix = id.substr(0, split);
        const std::u16string number = Increment(id.substr(split));
        // Applies to ids made of digits alone. With a limit of 5, "1001" passes as 4 + 1 is not
        // above 5, while "9999" would become "10000", and 5 + 1 gives E_FAIL.
        if (lengthLimit_ != 0 && static_cast<int>(prefix.size() + number.size() + 1) > lengthLimit_ &&
            prefix.empty())
            return E_FAIL;
        id = prefix + number;
        com::Bstr candidate = com::Bstr::Copy(id);
        int32_t exists = 0;
        const HRESULT hr = PointIdExists(candidate.Get(), &exists);
        if (FAILED(hr))
            return hr;
        if (!exists)
            return PutAutoPtId(candidate.Get());
    }
}

}  // namespace gantrel
