/*
 * Implements the nine record types, each as getters and setters over plain fields plus a pair that
 * packs the fields into device properties and unpacks them. Many numbers go into little-endian
 * blobs at fixed offsets, so a WriteProperties and its ReadProperties must change together.
 * Records refer to each other by sequence number, not by pointer: a getter looks the number up in
 * the job, a setter stores it. Some setters also put this record's number into the other record
 * and save that one, so a record must be attached to a job before it is linked.
 */
#include "gantrel/records.h"

#include <cstring>

#include "classlib/base/bytefield.h"
#include "gantrel/job.h"
#include "platform/com/taskmem.h"

namespace gantrel {

namespace {

using bytefield::GetLE;
using bytefield::PutLE;

// A null `out` gives the code the caller names, since the interface methods differ in it. A field
// without a value leaves null in `out` and returns E_OUTOFMEMORY, which CopyOut also gives when
// the allocation fails.
HRESULT GiveText(const Text& text, BSTR* out, HRESULT ifNull)
{
    if (!out)
        return ifNull;
    return CopyOut(text, out);
}

// With `refuseNull` a null text is an error and the old value stays; without it, null takes the
// value away. An empty but non-null text counts as a value in both cases.
HRESULT TakeText(BSTR text, Text& field, bool refuseNull)
{
    if (!text && refuseNull)
        return E_FAIL;
    field = CopyIn(text);
    return S_OK;
}

// The receiver's reference to `self` := self's number, the receiver is
// saved, and `ref` := the receiver's number.
HRESULT LinkReceiver(IUnknown* receiver, PellionGpsReceiver::Link link, const PellionRecord& self, int16_t& ref,
                     HRESULT ifNull)
{
    if (!receiver)
        return ifNull;
    auto* r = dynamic_cast<PellionGpsReceiver*>(receiver);
    if (!r)
        return E_INVALIDARG;
    // `self` must already have its number from AttachToJob, or the receiver would be saved with a
    // link of 0, which means none. Only the receiver is stored here: `ref` is changed in memory
    // and reaches the database when the caller's own record is saved.
    r->SetLink(link, self.sequence());
    r->Save();
    ref = r->sequence();
    return S_OK;
}

// Eight bytes: the week at 0, two bytes left untouched, the seconds at 4. Because of the gap,
// callers hand in a buffer that is already zero.
void PutWeekTime(char* at, const GpsWeekTime& t)
{
    PutLE(at, t.week);
    PutLE(at + 4, t.seconds);
}

GpsWeekTime GetWeekTime(const char* at) { return {GetLE<int16_t>(at), GetLE<int32_t>(at + 4)}; }

void PutSystemTime(char* at, const SYSTEMTIME& t)
{
    // The day of the week stands before the day, in the order of SYSTEMTIME's own members;
    // GetSystemTime relies on the same order to fill the struct by position. Each field takes two
    // bytes, so the milliseconds land at 14.
    const uint16_t f[] = {t.wYear, t.wMonth, t.wDayOfWeek, t.wDay, t.wHour, t.wMinute, t.wSecond, t.wMilliseconds};
    for (int i = 0; i < 8; ++i)
        PutLE(at + 2 * i, f[i]);
}

SYSTEMTIME GetSystemTime(const char* at)
{
    uint16_t f[8];
    for (int i = 0; i < 8; ++i)
        f[i] = GetLE<uint16_t>(at + 2 * i);
    return {f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7]};
}

}  // namespace

// Note.

HRESULT PellionNote::GetOwner(IUnknown** observation)
{
    if (!observation)
        return E_INVALIDARG;
    // An owner number of 0 gives null with S_OK. The outcome of the find is not reported either,
    // so a caller has to test the pointer and not just the result.
    Lookup(owner_, observation);
    return S_OK;
}

HRESULT PellionNote::SetOwner(IUnknown* observation)
{
    if (!observation)
        return E_INVALIDARG;
    auto* o = dynamic_cast<PellionGpsPointObservation*>(observation);
    if (!o)
        return E_INVALIDARG;
    // Joins both sides: the note remembers the observation, and the observation gets the note's
    // number and is saved at once. The note itself is not saved, so the caller must do that to
    // store the owner. The note needs its own number before this call.
    owner_ = o->sequence();
    o->SetNoteSequence(sequence_);
    o->Save();
    return S_OK;
}

HRESULT PellionNote::GetOwnerSequence(int16_t* sequence) { return Give(sequence, owner_, E_INVALIDARG); }
HRESULT PellionNote::PutOwnerSequence(int16_t sequence) { return owner_ = sequence, S_OK; }
HRESULT PellionNote::GetText(BSTR* text) { return GiveText(text_, text, E_FAIL); }
HRESULT PellionNote::PutText(BSTR text) { return TakeText(text, text_, false); }

void PellionNote::WriteProperties(PropertyList& list) const
{
    PellionRecord::WriteProperties(list);
    list.U2(prop::kOwner, static_cast<uint16_t>(owner_));
    // Always written, so a note without text comes back from the database with an empty one.
    list.String(prop::kNoteText, text_, true);
}

HRESULT PellionNote::ReadProperties(const PropertyView& view)
{
    PellionRecord::ReadProperties(view);
    if (const auto* p = view.Find(prop::kOwner))
        owner_ = static_cast<int16_t>(p->val.uiVal);
    if (Text t = view.String(prop::kNoteText))
        text_ = t;
    return S_OK;
}

// Receiver.

HRESULT PellionGpsReceiver::GetMake(BSTR* text) { return GiveText(make_, text, E_FAIL); }
// Make, model and serial number refuse a null text and keep their old value, while options and
// description take null as a way to clear them.
HRESULT PellionGpsReceiver::PutMake(BSTR text) { return TakeText(text, make_, true); }
HRESULT PellionGpsReceiver::GetModel(BSTR* text) { return GiveText(model_, text, E_FAIL); }
HRESULT PellionGpsReceiver::PutModel(BSTR text) { return TakeText(text, model_, true); }
HRESULT PellionGpsReceiver::GetSerialNumber(BSTR* text) { return GiveText(serial_, text, E_FAIL); }
HRESULT PellionGpsReceiver::PutSerialNumber(BSTR text) { return TakeText(text, serial_, true); }
HRESULT PellionGpsReceiver::GetOptions(BSTR* text) { return GiveText(options_, text, E_FAIL); }
HRESULT PellionGpsReceiver::PutOptions(BSTR text) { return TakeText(text, options_, false); }
HRESULT PellionGpsReceiver::GetDescription(BSTR* text) { return GiveText(description_, text, E_FAIL); }
HRESULT PellionGpsReceiver::PutDescription(BSTR text) { return TakeText(text, description_, false); }
HRESULT PellionGpsReceiver::GetNumberOfChannels(int16_t* c) { return Give(c, channels_, E_POINTER); }
HRESULT PellionGpsReceiver::PutNumberOfChannels(int16_t c) { return channels_ = c, S_OK; }
HRESULT PellionGpsReceiver::GetTotalStorage(int32_t* s) { return Give(s, storage_, E_POINTER); }
HRESULT PellionGpsReceiver::PutTotalStorage(int32_t s) { return storage_ = s, S_OK; }

HRESULT PellionGpsReceiver::GetLinked(Link link, IUnknown** record)
{
    if (!record)
        return E_INVALIDARG;
    // Each link holds one number, put there when another record joined itself to this receiver
    // through LinkReceiver or read from the database. A link of 0 yields null with S_OK.
    Lookup(links_[link], record);
    return S_OK;
}

HRESULT PellionGpsReceiver::GetLinkSequence(Link link, int16_t* sequence)
{
    return Give(sequence, links_[link], E_INVALIDARG);
}

// The caller owns the result: it frees each version with SysFreeString and then the array with
// CoTaskMemFree. An empty list is S_OK with a null array and a count of 0.
HRESULT PellionGpsReceiver::GetFirmware(int16_t* count, FirmwareEntry** list)
{
    if (!count || !list)
        return E_INVALIDARG;
    *list = nullptr;
    *count = 0;
    if (firmware_.empty())
        return S_OK;
    auto* out = static_cast<FirmwareEntry*>(CoTaskMemAlloc(firmware_.size() * sizeof(FirmwareEntry)));
    if (!out)
        return E_OUTOFMEMORY;
    for (size_t i = 0; i < firmware_.size(); ++i) {
        out[i] = {firmware_[i].kind, com::AllocBstr(firmware_[i].version)};
        if (!out[i].version) {
            // Only the strings before entry `i` exist at this point. If the third allocation
            // fails, i is 2 and strings 0 and 1 are freed before the array.
            for (size_t k = 0; k < i; ++k)
                SysFreeString(out[k].version);
            CoTaskMemFree(out);
            return E_OUTOFMEMORY;
        }
    }
    *list = out;
    *count = static_cast<int16_t>(firmware_.size());
    return S_OK;
}

HRESULT PellionGpsReceiver::PutFirmware(int16_t count, FirmwareEntry* list)
{
    // The list is emptied first, so a count of zero or less simply clears it. The entries are
    // copied, and the caller keeps its own strings.
    firmware_.clear();
    if (count > 0 && !list)
        return E_INVALIDARG;
    for (int16_t i = 0; i < count; ++i)
        firmware_.push_back({list[i].kind, std::u16string(com::WideView(list[i].version))});
    return S_OK;
}

void PellionGpsReceiver::WriteProperties(PropertyList& list) const
{
    PellionRecord::WriteProperties(list);
    list.String(prop::kModel, model_, true);
    list.String(prop::kSerialNumber, serial_, true);
    // The blob has three parts: 20 bytes of fixed fields, four bytes per firmware kind, then the
    // versions as UTF-16LE texts, each ended by a zero character. With the versions "1.0" and "2",
    // the kinds end at 28, the first text takes 8 bytes up to 36 and the second 4, giving 40
    // bytes. The count at 8 lets the reader work out where the texts start.
    std::string blob(20 + 4 * firmware_.size(), '\0');
    PutLE(blob.data(), channels_);
    PutLE(blob.data() + 4, storage_);
    PutLE(blob.data() + 8, static_cast<int16_t>(firmware_.size()));
    // The links stand from 10 on in the order of the Link values, two bytes each; the space before
    // the kinds at 20 holds five of them. Reordering Link would change the meaning of stored
    // records.
    for (int i = 0; i < kLinkCount; ++i)
        PutLE(blob.data() + 10 + 2 * i, links_[i]);
    for (size_t i = 0; i < firmware_.size(); ++i)
        PutLE(blob.data() + 20 + 4 * i, firmware_[i].kind);
    for (const Firmware& f : firmware_) {
        for (char16_t c : f.version) {
            char b[2];
            PutLE(b, static_cast<uint16_t>(c));
            blob.append(b, 2);
        }
        blob.append(2, '\0');
    }
    list.Blob(prop::kFixedFields, std::move(blob));
    // Written as a removal when absent, so an update also clears a value stored earlier.
    list.String(prop::kMake, make_, false);
    list.String(prop::kOptions, options_, false);
    list.String(prop::kDescription, description_, false);
}

HRESULT PellionGpsReceiver::ReadProperties(const PropertyView& view)
{
    PellionRecord::ReadProperties(view);
    // Model and serial number keep their present value when the property is missing; the three
    // texts below are assigned either way and lose theirs.
    if (Text t = view.String(prop::kModel))
        model_ = t;
    if (Text t = view.String(prop::kSerialNumber))
        serial_ = t;
    make_ = view.String(prop::kMake);
    options_ = view.String(prop::kOptions);
    description_ = view.String(prop::kDescription);
    const auto stored = view.Blob(prop::kFixedFields);
    if (!stored)
        return S_OK;
    // The padded copy serves the fixed part only; the firmware list is read from the stored bytes,
    // where the true length counts.
    const std::string fixed = FixedBlob(stored, 20);
    channels_ = GetLE<int16_t>(fixed.data());
    storage_ = GetLE<int32_t>(fixed.data() + 4);
    const int16_t n = GetLE<int16_t>(fixed.data() + 8);
    for (int i = 0; i < kLinkCount; ++i)
        links_[i] = GetLE<int16_t>(fixed.data() + 10 + 2 * i);
    // The list is taken only as far as the stored blob really holds it.
    firmware_.clear();
    const std::string& b = *stored;
    // A negative count, or a blob too short for the kinds, is a failure; n = 2 needs at least 28
    // bytes. The fixed fields above have been taken by then, while the firmware list stays empty.
    if (n < 0 || (n > 0 && b.size() < 20 + 4 * static_cast<size_t>(n)))
        return E_FAIL;
    // Start of the first version text, right after the kinds. `at` then runs on through all the
    // texts, since their lengths are not stored.
    size_t at = 20 + 4 * static_cast<size_t>(n);
    for (int16_t i = 0; i < n; ++i) {
        Firmware f{GetLE<int32_t>(b.data() + 20 + 4 * i), {}};
        for (;; at += 2) {
            // A text that reaches the end of the blob without its zero character drops the whole
            // list, including the entries already read.
            if (at + 2 > b.size()) {
                firmware_.clear();
                return E_FAIL;
            }
            const auto c = GetLE<char16_t>(b.data() + at);
            if (c == 0)
                break;
            f.version += c;
        }
        // Leaving the loop skips its own step, so this moves past the zero character to the next
        // text.
        at += 2;
        firmware_.push_back(std::move(f));
    }
    return S_OK;
}

// Antenna.

HRESULT PellionGpsAntenna::GetReceiver(IUnknown** record)
{
    if (!record)
        return E_FAIL;
    Lookup(receiver_, record);
    return S_OK;
}

HRESULT PellionGpsAntenna::SetReceiver(IUnknown* receiver)
{
    return LinkReceiver(receiver, PellionGpsReceiver::kAntennaLink, *this, receiver_, E_FAIL);
}

HRESULT PellionGpsAntenna::GetReceiverSequence(int16_t* s) { return Give(s, receiver_, E_INVALIDARG); }
HRESULT PellionGpsAntenna::PutReceiverSequence(int16_t s) { return receiver_ = s, S_OK; }
HRESULT PellionGpsAntenna::GetMake(BSTR* text) { return GiveText(make_, text, E_FAIL); }
HRESULT PellionGpsAntenna::PutMake(BSTR text) { return TakeText(text, make_, false); }
HRESULT PellionGpsAntenna::GetModel(BSTR* text) { return GiveText(model_, text, E_FAIL); }
HRESULT PellionGpsAntenna::PutModel(BSTR text) { return TakeText(text, model_, false); }
HRESULT PellionGpsAntenna::GetRadius(double* v) { return Give(v, radius_, E_FAIL); }
HRESULT PellionGpsAntenna::PutRadius(double v) { return radius_ = v, S_OK; }
HRESULT PellionGpsAntenna::GetSlantOffset(double* v) { return Give(v, slant_, E_FAIL); }
HRESULT PellionGpsAntenna::PutSlantOffset(double v) { return slant_ = v, S_OK; }
HRESULT PellionGpsAntenna::GetVerticalOffset(double* v) { return Give(v, vertical_, E_FAIL); }
HRESULT PellionGpsAntenna::PutVerticalOffset(double v) { return vertical_ = v, S_OK; }
HRESULT PellionGpsAntenna::GetDescription(BSTR* text) { return GiveText(description_, text, E_FAIL); }
HRESULT PellionGpsAntenna::PutDescription(BSTR text) { return TakeText(text, description_, false); }

void PellionGpsAntenna::WriteProperties(PropertyList& list) const
{
    PellionRecord::WriteProperties(list);
    list.String(prop::kMake, make_, false);
    list.String(prop::kModel, model_, true);
    // The doubles sit on eight-byte offsets, so bytes 2 to 7 after the receiver number stay zero.
    std::string blob(32, '\0');
    PutLE(blob.data(), receiver_);
    PutLE(blob.data() + 8, radius_);
    PutLE(blob.data() + 16, slant_);
    PutLE(blob.data() + 24, vertical_);
    list.Blob(prop::kFixedFields, std::move(blob));
    list.String(prop::kDescription, description_, false);
}

HRESULT PellionGpsAntenna::ReadProperties(const PropertyView& view)
{
    PellionRecord::ReadProperties(view);
    make_ = view.String(prop::kMake);
    if (Text t = view.String(prop::kModel))
        model_ = t;
    description_ = view.String(prop::kDescription);
    // Without a stored blob all four fields become zero, unlike in the receiver, which keeps its
    // numbers in that case.
    const std::string b = FixedBlob(view.Blob(prop::kFixedFields), 32);
    receiver_ = GetLE<int16_t>(b.data());
    radius_ = GetLE<double>(b.data() + 8);
    slant_ = GetLE<double>(b.data() + 16);
    vertical_ = GetLE<double>(b.data() + 24);
    return S_OK;
}

// Receiver status.

HRESULT PellionGpsReceiverStatus::GetReceiver(IUnknown** record)
{
    if (!record)
        return E_FAIL;
    Lookup(receiver_, record);
    return S_OK;
}

HRESULT PellionGpsReceiverStatus::SetReceiver(IUnknown* receiver)
{
    return LinkReceiver(receiver, PellionGpsReceiver::kStatusLink, *this, receiver_, E_FAIL);
}

HRESULT PellionGpsReceiverStatus::GetReceiverSequence(int16_t* s) { return Give(s, receiver_, E_INVALIDARG); }
HRESULT PellionGpsReceiverStatus::PutReceiverSequence(int16_t s) { return receiver_ = s, S_OK; }
HRESULT PellionGpsReceiverStatus::GetAvailableStorage(int32_t* v) { return Give(v, available_, E_FAIL); }
HRESULT PellionGpsReceiverStatus::PutAvailableStorage(int32_t v) { return available_ = v, S_OK; }
HRESULT PellionGpsReceiverStatus::GetBatteryLevel(double* v) { return Give(v, battery_, E_FAIL); }
HRESULT PellionGpsReceiverStatus::PutBatteryLevel(double v) { return battery_ = v, S_OK; }
HRESULT PellionGpsReceiverStatus::GetBatteryRemaining(int32_t* v) { return Give(v, remaining_, E_FAIL); }
HRESULT PellionGpsReceiverStatus::PutBatteryRemaining(int32_t v) { return remaining_ = v, S_OK; }

void PellionGpsReceiverStatus::WriteProperties(PropertyList& list) const
{
    PellionRecord::WriteProperties(list);
    std::string blob(24, '\0');
    PutLE(blob.data(), receiver_);
    PutLE(blob.data() + 4, available_);
    PutLE(blob.data() + 8, battery_);
    PutLE(blob.data() + 16, remaining_);
    list.Blob(prop::kFixedFields, std::move(blob));
}

HRESULT PellionGpsReceiverStatus::ReadProperties(const PropertyView& view)
{
    PellionRecord::ReadProperties(view);
    const std::string b = FixedBlob(view.Blob(prop::kFixedFields), 24);
    receiver_ = GetLE<int16_t>(b.data());
    available_ = GetLE<int32_t>(b.data() + 4);
    battery_ = GetLE<double>(b.data() + 8);
    remaining_ = GetLE<int32_t>(b.data() + 16);
    return S_OK;
}

// Settings.

HRESULT PellionGpsSettings::GetReceiver(IUnknown** record)
{
    if (!record)
        return E_INVALIDARG;
    Lookup(receiver_, record);
    return S_OK;
}

HRESULT PellionGpsSettings::SetReceiver(IUnknown* receiver)
{
    return LinkReceiver(receiver, PellionGpsReceiver::kSettingsLink, *this, receiver_, E_INVALIDARG);
}

HRESULT PellionGpsSettings::GetReceiverSequence(int16_t* s) { return Give(s, receiver_, E_INVALIDARG); }
HRESULT PellionGpsSettings::PutReceiverSequence(int16_t s) { return receiver_ = s, S_OK; }
HRESULT PellionGpsSettings::GetReceiverMode(int32_t* v) { return Give(v, mode_, E_INVALIDARG); }
HRESULT PellionGpsSettings::PutReceiverMode(int32_t v) { return mode_ = v, S_OK; }
HRESULT PellionGpsSettings::GetElevationMask(int16_t* v) { return Give(v, mask_, E_INVALIDARG); }
HRESULT PellionGpsSettings::PutElevationMask(int16_t v) { return mask_ = v, S_OK; }
HRESULT PellionGpsSettings::GetEpochLogInterval(int16_t* v) { return Give(v, interval_, E_INVALIDARG); }
HRESULT PellionGpsSettings::PutEpochLogInterval(int16_t v) { return interval_ = v, S_OK; }
HRESULT PellionGpsSettings::GetFileName(BSTR* name) { return GiveText(fileName_, name, E_INVALIDARG); }
HRESULT PellionGpsSettings::PutFileName(BSTR name) { return TakeText(name, fileName_, false); }
HRESULT PellionGpsSettings::GetFileSize(int32_t* v) { return Give(v, fileSize_, E_INVALIDARG); }
HRESULT PellionGpsSettings::PutFileSize(int32_t v) { return fileSize_ = v, S_OK; }
HRESULT PellionGpsSettings::GetObservationDuration(int16_t* v) { return Give(v, duration_, E_INVALIDARG); }
HRESULT PellionGpsSettings::PutObservationDuration(int16_t v) { return duration_ = v, S_OK; }

void PellionGpsSettings::WriteProperties(PropertyList& list) const
{
    PellionRecord::WriteProperties(list);
    // Two-byte and four-byte fields are mixed here: the mask at 8 and the interval at 10 share one
    // four-byte unit, and the last two bytes, after the duration at 16, stay zero.
    std::string blob(20, '\0');
    PutLE(blob.data(), receiver_);
    PutLE(blob.data() + 4, mode_);
    PutLE(blob.data() + 8, mask_);
    PutLE(blob.data() + 10, interval_);
    PutLE(blob.data() + 12, fileSize_);
    PutLE(blob.data() + 16, duration_);
    list.Blob(prop::kFixedFields, std::move(blob));
    list.String(prop::kLogFileName, fileName_, false);
}

HRESULT PellionGpsSettings::ReadProperties(const PropertyView& view)
{
    PellionRecord::ReadProperties(view);
    const std::string b = FixedBlob(view.Blob(prop::kFixedFields), 20);
    receiver_ = GetLE<int16_t>(b.data());
    mode_ = GetLE<int32_t>(b.data() + 4);
    mask_ = GetLE<int16_t>(b.data() + 8);
    interval_ = GetLE<int16_t>(b.data() + 10);
    fileSize_ = GetLE<int32_t>(b.data() + 12);
    duration_ = GetLE<int16_t>(b.data() + 16);
    fileName_ = view.String(prop::kLogFileName);
    return S_OK;
}

// Tracking status.

HRESULT PellionGpsTrackingStatus::GetReceiver(IUnknown** record)
{
    if (!record)
        return E_FAIL;
    Lookup(receiver_, record);
    return S_OK;
}

HRESULT PellionGpsTrackingStatus::SetReceiver(IUnknown* receiver)
{
    return LinkReceiver(receiver, PellionGpsReceiver::kTrackingLink, *this, receiver_, E_FAIL);
}

HRESULT PellionGpsTrackingStatus::GetReceiverSequence(int16_t* s) { return Give(s, receiver_, E_INVALIDARG); }
HRESULT PellionGpsTrackingStatus::PutReceiverSequence(int16_t s) { return receiver_ = s, S_OK; }
HRESULT PellionGpsTrackingStatus::GetGpsTime(GpsWeekTime* t) { return Give(t, time_, E_INVALIDARG); }
HRESULT PellionGpsTrackingStatus::PutGpsTime(GpsWeekTime t) { return time_ = t, S_OK; }
HRESULT PellionGpsTrackingStatus::GetSatellitesTracked(int16_t* v) { return Give(v, tracked_, E_FAIL); }
HRESULT PellionGpsTrackingStatus::PutSatellitesTracked(int16_t v) { return tracked_ = v, S_OK; }
HRESULT PellionGpsTrackingStatus::GetPDOP(double* v) { return Give(v, pdop_, E_FAIL); }
HRESULT PellionGpsTrackingStatus::PutPDOP(double v) { return pdop_ = v, S_OK; }
HRESULT PellionGpsTrackingStatus::GetHDOP(double* v) { return Give(v, hdop_, E_FAIL); }
HRESULT PellionGpsTrackingStatus::PutHDOP(double v) { return hdop_ = v, S_OK; }
HRESULT PellionGpsTrackingStatus::GetVDOP(double* v) { return Give(v, vdop_, E_FAIL); }
HRESULT PellionGpsTrackingStatus::PutVDOP(double v) { return vdop_ = v, S_OK; }

// The table always has every slot, whatever the count says: the count is the separately set number
// of tracked satellites, not the table's length. The caller frees the table with CoTaskMemFree.
HRESULT PellionGpsTrackingStatus::GetSatellites(int16_t* count, SatelliteEntry** table)
{
    if (!table || !count)
        return E_FAIL;
    *count = tracked_;
    *table = static_cast<SatelliteEntry*>(CoTaskMemAlloc(sizeof satellites_));
    if (!*table)
        return E_OUTOFMEMORY;
    std::memcpy(*table, satellites_, sizeof satellites_);
    return S_OK;
}

// The count is not used: the caller's table must hold every slot, because all are copied. The
// number of satellites is set through PutSatellitesTracked.
HRESULT PellionGpsTrackingStatus::PutSatellites(int16_t, SatelliteEntry* table)
{
    if (!table)
        return E_FAIL;
    std::memcpy(satellites_, table, sizeof satellites_);
    return S_OK;
}

void PellionGpsTrackingStatus::WriteProperties(PropertyList& list) const
{
    PellionRecord::WriteProperties(list);
    // 40 bytes of fixed fields and 96 for the table, which is room for twelve slots of 8 bytes.
    // Slot 3, for example, starts at 40 + 8 * 3 = 64. More slots would need a longer blob here and
    // in ReadProperties.
    std::string blob(136, '\0');
    PutLE(blob.data(), receiver_);
    PutWeekTime(blob.data() + 4, time_);
    PutLE(blob.data() + 12, tracked_);
    PutLE(blob.data() + 16, pdop_);
    PutLE(blob.data() + 24, hdop_);
    PutLE(blob.data() + 32, vdop_);
    for (int i = 0; i < kSatelliteSlots; ++i) {
        char* at = blob.data() + 40 + 8 * i;
        PutLE(at, satellites_[i].prn);
        PutLE(at + 2, satellites_[i].azimuth);
        PutLE(at + 4, satellites_[i].elevation);
        PutLE(at + 6, satellites_[i].snr);
    }
    list.Blob(prop::kFixedFields, std::move(blob));
}

HRESULT PellionGpsTrackingStatus::ReadProperties(const PropertyView& view)
{
    PellionRecord::ReadProperties(view);
    const std::string b = FixedBlob(view.Blob(prop::kFixedFields), 136);
    receiver_ = GetLE<int16_t>(b.data());
    time_ = GetWeekTime(b.data() + 4);
    tracked_ = GetLE<int16_t>(b.data() + 12);
    pdop_ = GetLE<double>(b.data() + 16);
    hdop_ = GetLE<double>(b.data() + 24);
    vdop_ = GetLE<double>(b.data() + 32);
    for (int i = 0; i < kSatelliteSlots; ++i) {
        const char* at = b.data() + 40 + 8 * i;
        satellites_[i] = {GetLE<int16_t>(at), GetLE<int16_t>(at + 2), GetLE<int16_t>(at + 4),
                          GetLE<int16_t>(at + 6)};
    }
    return S_OK;
}

// Antenna height.

HRESULT PellionGpsAntennaHeight::GetAntenna(IUnknown** record)
{
    if (!record)
        return E_FAIL;
    Lookup(antenna_, record);
    return S_OK;
}

HRESULT PellionGpsAntennaHeight::SetAntenna(IUnknown* antenna)
{
    if (!antenna)
        return E_FAIL;
    // Only the number is taken: the antenna is neither changed nor saved, and this record has to
    // be saved by the caller.
    PellionRecord* r = RecordOf(antenna);
    if (!r)
        return E_INVALIDARG;
    antenna_ = r->sequence();
    return S_OK;
}

HRESULT PellionGpsAntennaHeight::GetAntennaSequence(int16_t* s) { return Give(s, antenna_, E_INVALIDARG); }
HRESULT PellionGpsAntennaHeight::PutAntennaSequence(int16_t s) { return antenna_ = s, S_OK; }
HRESULT PellionGpsAntennaHeight::GetHeight(double* v) { return Give(v, height_, E_FAIL); }
HRESULT PellionGpsAntennaHeight::PutHeight(double v) { return height_ = v, S_OK; }
HRESULT PellionGpsAntennaHeight::GetMethod(int32_t* v) { return Give(v, method_, E_FAIL); }
HRESULT PellionGpsAntennaHeight::PutMethod(int32_t v) { return method_ = v, S_OK; }

void PellionGpsAntennaHeight::WriteProperties(PropertyList& list) const
{
    PellionRecord::WriteProperties(list);
    std::string blob(24, '\0');
    PutLE(blob.data(), antenna_);
    PutLE(blob.data() + 8, height_);
    PutLE(blob.data() + 16, method_);
    list.Blob(prop::kFixedFields, std::move(blob));
}

HRESULT PellionGpsAntennaHeight::ReadProperties(const PropertyView& view)
{
    PellionRecord::ReadProperties(view);
    const std::string b = FixedBlob(view.Blob(prop::kFixedFields), 24);
    antenna_ = GetLE<int16_t>(b.data());
    height_ = GetLE<double>(b.data() + 8);
    method_ = GetLE<int32_t>(b.data() + 16);
    return S_OK;
}

// Point observation.

void PellionGpsPointObservation::AttachToJob(PellionJob* job)
{
    PellionRecord::AttachToJob(job);
    // Proposes the job's current automatic id. The id is not used up yet; that happens in Save,
    // and only if the observation still has it then.
    pointId_ = job->AutoPtId();
}

HRESULT PellionGpsPointObservation::Save()
{
    if (!job_)
        return E_FAIL;
    // The automatic id moves on before the observation that used it is written.
    if (pointId_ && *pointId_ == job_->AutoPtId()) {
        // Once the job has moved on, the ids differ, so saving the same observation again does not
        // advance a second time. If the id cannot be advanced, the observation is not written.
        const HRESULT hr = job_->AdvanceAutoPtId();
        if (FAILED(hr))
            return hr;
    }
    return SaveRecord();
}

HRESULT PellionGpsPointObservation::GetReceiver(IUnknown** record)
{
    if (!record)
        return E_FAIL;
    const HRESULT hr = Lookup(receiver_, record);
    // The find may have filled in a record although it failed; it is let go, so a failure never
    // comes with a reference the caller would have to release.
    if (FAILED(hr) && *record) {
        (*record)->Release();
        *record = nullptr;
    }
    return hr;
}

HRESULT PellionGpsPointObservation::SetReceiver(IUnknown* receiver)
{
    const HRESULT hr = LinkReceiver(receiver, PellionGpsReceiver::kObservationLink, *this, receiver_, E_FAIL);
    // The observation takes over the settings number the receiver has at this moment; settings
    // linked to the receiver later do not reach it. The cast cannot give null, since LinkReceiver
    // succeeded only after making the same one.
    if (SUCCEEDED(hr))
        static_cast<IPellionGpsReceiver*>(dynamic_cast<PellionGpsReceiver*>(receiver))
            ->GetSettingsSequence(&settings_);
    return hr;
}

HRESULT PellionGpsPointObservation::GetReceiverSequence(int16_t* s) { return Give(s, receiver_, E_INVALIDARG); }
HRESULT PellionGpsPointObservation::PutReceiverSequence(int16_t s) { return receiver_ = s, S_OK; }
HRESULT PellionGpsPointObservation::GetPointId(BSTR* id) { return GiveText(pointId_, id, E_FAIL); }
HRESULT PellionGpsPointObservation::PutPointId(BSTR id) { return TakeText(id, pointId_, false); }
HRESULT PellionGpsPointObservation::GetInitialization(int32_t* v) { return Give(v, initialization_, E_FAIL); }
HRESULT PellionGpsPointObservation::PutInitialization(int32_t v) { return initialization_ = v, S_OK; }
HRESULT PellionGpsPointObservation::GetKnownPoint(int32_t* v) { return Give(v, knownPoint_, E_FAIL); }
HRESULT PellionGpsPointObservation::PutKnownPoint(int32_t v) { return knownPoint_ = v, S_OK; }

HRESULT PellionGpsPointObservation::GetAntennaHeight(IUnknown** record)
{
    if (!record)
        return E_FAIL;
    Lookup(height_, record);
    return S_OK;
}

HRESULT PellionGpsPointObservation::SetAntennaHeight(IUnknown* height)
{
    if (!height)
        return E_FAIL;
    PellionRecord* r = RecordOf(height);
    if (!r)
        return E_INVALIDARG;
    height_ = r->sequence();
    return S_OK;
}

HRESULT PellionGpsPointObservation::GetAntennaHeightSequence(int16_t* s) { return Give(s, height_, E_INVALIDARG); }
HRESULT PellionGpsPointObservation::PutAntennaHeightSequence(int16_t s) { return height_ = s, S_OK; }
HRESULT PellionGpsPointObservation::GetStartTimeKind(int32_t* k) { return Give(k, start_.kind, E_FAIL); }
HRESULT PellionGpsPointObservation::GetStopTimeKind(int32_t* k) { return Give(k, stop_.kind, E_FAIL); }

// A moment holds one of two forms in the same eight bytes: kind 1 is a GPS week time, kind 2 a
// local time as FILETIME. A getter for the other form fails instead of converting.
HRESULT PellionGpsPointObservation::GetGps(const Moment& m, GpsWeekTime* time)
{
    if (!time || m.kind != 1)
        return E_FAIL;
    *time = GetWeekTime(reinterpret_cast<const char*>(m.value));
    return S_OK;
}

HRESULT PellionGpsPointObservation::PutGps(Moment& m, const GpsWeekTime* time)
{
    if (!time)
        return E_FAIL;
    m.kind = 1;
    // PutWeekTime skips bytes 2 and 3, which would otherwise keep part of an earlier FILETIME and
    // be stored with the record.
    std::memset(m.value, 0, sizeof m.value);
    PutWeekTime(reinterpret_cast<char*>(m.value), *time);
    return S_OK;
}

HRESULT PellionGpsPointObservation::GetLocal(const Moment& m, SYSTEMTIME* time)
{
    if (!time || m.kind != 2)
        return E_FAIL;
    // The low half is at 0 and the high half at 4, so the eight bytes together are the 64-bit
    // FILETIME in little-endian order.
    const FILETIME ft{GetLE<uint32_t>(m.value), GetLE<uint32_t>(m.value + 4)};
    return os::FileTimeToSystemTime(ft, time) ? S_OK : E_FAIL;
}

HRESULT PellionGpsPointObservation::PutLocal(Moment& m, const SYSTEMTIME* time)
{
    if (!time)
        return E_FAIL;
    FILETIME ft{};
    m.kind = 2;
    if (!os::SystemTimeToFileTime(*time, &ft))
        return E_FAIL;
    PutLE(m.value, ft.dwLowDateTime);
    PutLE(m.value + 4, ft.dwHighDateTime);
    return S_OK;
}

HRESULT PellionGpsPointObservation::GetDescription(BSTR* text)
{
    if (!text)
        return E_FAIL;
    *text = nullptr;
    // A missing or empty description is no failure here: the caller gets null with S_OK, where
    // CopyOut would return E_OUTOFMEMORY for a missing one.
    if (!description_ || description_->empty())
        return S_OK;
    return CopyOut(description_, text);
}

HRESULT PellionGpsPointObservation::PutDescription(BSTR text) { return TakeText(text, description_, false); }

HRESULT PellionGpsPointObservation::GetSettings(IUnknown** record)
{
    if (!record)
        return E_INVALIDARG;
    const HRESULT hr = Lookup(settings_, record);
    if (FAILED(hr) && *record) {
        (*record)->Release();
        *record = nullptr;
    }
    return hr;
}

HRESULT PellionGpsPointObservation::GetSettingsSequence(int16_t* s) { return Give(s, settings_, E_INVALIDARG); }

HRESULT PellionGpsPointObservation::GetNote(IUnknown** record)
{
    if (!record)
        return E_INVALIDARG;
    const HRESULT hr = Lookup(note_, record);
    if (FAILED(hr) && *record) {
        (*record)->Release();
        *record = nullptr;
    }
    return hr;
}

HRESULT PellionGpsPointObservation::GetNoteSequence(int16_t* s) { return Give(s, note_, E_INVALIDARG); }

void PellionGpsPointObservation::WriteProperties(PropertyList& list) const
{
    PellionRecord::WriteProperties(list);
    list.String(prop::kPointId, pointId_, true);
    // Two record numbers stand at 0 and 2, the kinds at 4 and 8, the start value at 12, the stop
    // value at 20, two more record numbers at 28 and 30, and the known-point type at 32. The first
    // 32 bytes match the older form, so their offsets must not move. A longer blob would also need
    // a new size test in ReadProperties, which takes the known-point type from exactly 36 bytes.
    std::string blob(36, '\0');
    PutLE(blob.data(), receiver_);
    PutLE(blob.data() + 2, height_);
    PutLE(blob.data() + 4, start_.kind);
    PutLE(blob.data() + 8, stop_.kind);
    // Copied as raw bytes: the setters have already laid the values out in little-endian order,
    // whatever their kind.
    std::memcpy(blob.data() + 12, start_.value, 8);
    std::memcpy(blob.data() + 20, stop_.value, 8);
    PutLE(blob.data() + 28, settings_);
    PutLE(blob.data() + 30, note_);
    PutLE(blob.data() + 32, knownPoint_);
    list.Blob(prop::kFixedFields, std::move(blob));
    list.String(prop::kDescription, description_, false);
    list.I4(prop::kInitialization, initialization_);
}

HRESULT PellionGpsPointObservation::ReadProperties(const PropertyView& view)
{
    PellionRecord::ReadProperties(view);
    if (Text t = view.String(prop::kPointId))
        pointId_ = t;
    description_ = view.String(prop::kDescription);
    const auto stored = view.Blob(prop::kFixedFields);
    const std::string b = FixedBlob(stored, 36);
    receiver_ = GetLE<int16_t>(b.data());
    height_ = GetLE<int16_t>(b.data() + 2);
    start_.kind = GetLE<int32_t>(b.data() + 4);
    stop_.kind = GetLE<int32_t>(b.data() + 8);
    std::memcpy(start_.value, b.data() + 12, 8);
    std::memcpy(stop_.value, b.data() + 20, 8);
    settings_ = GetLE<int16_t>(b.data() + 28);
    note_ = GetLE<int16_t>(b.data() + 30);
    // Older records carry a 32-byte blob without the known-point type.
    knownPoint_ = stored && stored->size() == 36 ? GetLE<int32_t>(b.data() + 32) : 0;
    // Kept in a property of its own, outside the blob; a record without it reads as 0.
    const auto* init = view.Find(prop::kInitialization);
    initialization_ = init ? init->val.lVal : 0;
    return S_OK;
}

// Time offset.

HRESULT PellionGpsTimeOffset::GetGpsTime(GpsWeekTime* t) { return Give(t, gps_, E_INVALIDARG); }
HRESULT PellionGpsTimeOffset::GetLocalTime(SYSTEMTIME* t) { return Give(t, local_, E_INVALIDARG); }

HRESULT PellionGpsTimeOffset::PutGpsTime(GpsWeekTime* t)
{
    if (!t)
        return E_INVALIDARG;
    gps_ = *t;
    return S_OK;
}

HRESULT PellionGpsTimeOffset::PutLocalTime(SYSTEMTIME* t)
{
    if (!t)
        return E_INVALIDARG;
    local_ = *t;
    return S_OK;
}

void PellionGpsTimeOffset::WriteProperties(PropertyList& list) const
{
    PellionRecord::WriteProperties(list);
    // Each time has its own property instead of a place in a shared blob. Both buffers start as
    // zeros, so the two bytes between week and seconds are stored as zero.
    std::string gps(8, '\0'), local(16, '\0');
    PutWeekTime(gps.data(), gps_);
    PutSystemTime(local.data(), local_);
    list.Blob(prop::kGpsTime, std::move(gps));
    list.Blob(prop::kLocalTime, std::move(local));
}

HRESULT PellionGpsTimeOffset::ReadProperties(const PropertyView& view)
{
    PellionRecord::ReadProperties(view);
    // The padded string is a temporary that lives until the end of the statement, and the values
    // are copied out of it before then. A missing property gives an all-zero time.
    gps_ = GetWeekTime(FixedBlob(view.Blob(prop::kGpsTime), 8).data());
    local_ = GetSystemTime(FixedBlob(view.Blob(prop::kLocalTime), 16).data());
    return S_OK;
}

IUnknown* NewRecordObject(int32_t type)
{
    IUnknown* object = nullptr;
    switch (type) {
    case kNote: object = static_cast<IPellionNote*>(new PellionNote); break;
    case kGpsReceiver: object = static_cast<IPellionGpsReceiver*>(new PellionGpsReceiver); break;
    case kGpsAntenna: object = static_cast<IPellionGpsAntenna*>(new PellionGpsAntenna); break;
    case kGpsReceiverStatus: object = static_cast<IPellionGpsReceiverStatus*>(new PellionGpsReceiverStatus); break;
    case kGpsSettings: object = static_cast<IPellionGpsSettings*>(new PellionGpsSettings); break;
    case kGpsTrackingStatus: object = static_cast<IPellionGpsTrackingStatus*>(new PellionGpsTrackingStatus); break;
    case kGpsAntennaHeight: object = static_cast<IPellionGpsAntennaHeight*>(new PellionGpsAntennaHeight); break;
    case kGpsPointObservation:
        object = static_cast<IPellionGpsPointObservation*>(new PellionGpsPointObservation);
        break;
    case kGpsTimeOffset: object = static_cast<IPellionGpsTimeOffset*>(new PellionGpsTimeOffset); break;
    default: return nullptr;
    }
    // References start at zero; this first one belongs to the caller, and the class factory's
    // CreateInstance counts on it when it releases the object after its query.
    object->AddRef();
    return object;
}

}  // namespace gantrel
