/*
 * Declares the in-memory objects behind a job's records, each one tying a record type and an
 * interface id to the shared RecordObject base. Records refer to one another by 16-bit sequence
 * numbers kept in plain fields, so no record here owns another or holds a COM reference to it. The
 * receiver is the centre: antenna, status, settings, tracking and observation each name a
 * receiver, and the receiver keeps one slot per kind for the way back. Callers work through the
 * interface getters and setters, while storage goes through WriteProperties and ReadProperties.
 */
#pragma once
// The nine record classes of a job (types 3 to 11): their fields, their
// stored form and their interfaces.

#include <vector>

#include "gantrel/record.h"

namespace gantrel {

class PellionNote final : public RecordObject<IPellionNote> {
public:
    // The type constant and the interface id go to the base together and must agree with the
    // interface named as its template argument. The same holds for the other constructors below.
    PellionNote() : RecordObject(kNote, IID_IPellionNote) {}
    HRESULT GetOwner(IUnknown** observation) override;
    HRESULT SetOwner(IUnknown* observation) override;
    HRESULT GetOwnerSequence(int16_t* sequence) override;
    HRESULT PutOwnerSequence(int16_t sequence) override;
    HRESULT GetText(BSTR* text) override;
    HRESULT PutText(BSTR text) override;
    // Writing and reading are a pair: a field that is to survive storage has to be handled in
    // both. Writing is const, so storing a record cannot change its fields, while reading fills
    // them and can refuse the input through its HRESULT.
    void WriteProperties(PropertyList& list) const override;
    HRESULT ReadProperties(const PropertyView& view) override;

private:
    // A sequence number instead of a pointer, so the note does not keep the other record alive. It
    // starts at 0.
    int16_t owner_ = 0;
    Text text_;
};

class PellionGpsReceiver final : public RecordObject<IPellionGpsReceiver> {
public:
    // The references the other records set through their SetReceiver.
    enum Link { kAntennaLink, kStatusLink, kSettingsLink, kTrackingLink, kObservationLink, kLinkCount };

    PellionGpsReceiver() : RecordObject(kGpsReceiver, IID_IPellionGpsReceiver) {}
    HRESULT GetMake(BSTR* text) override;
    HRESULT PutMake(BSTR text) override;
    HRESULT GetModel(BSTR* text) override;
    HRESULT PutModel(BSTR text) override;
    HRESULT GetSerialNumber(BSTR* text) override;
    HRESULT PutSerialNumber(BSTR text) override;
    HRESULT GetFirmware(int16_t* count, FirmwareEntry** list) override;
    HRESULT PutFirmware(int16_t count, FirmwareEntry* list) override;
    HRESULT GetOptions(BSTR* text) override;
    HRESULT PutOptions(BSTR text) override;
    HRESULT GetDescription(BSTR* text) override;
    HRESULT PutDescription(BSTR text) override;
    HRESULT GetNumberOfChannels(int16_t* channels) override;
    HRESULT PutNumberOfChannels(int16_t channels) override;
    HRESULT GetTotalStorage(int32_t* storage) override;
    HRESULT PutTotalStorage(int32_t storage) override;
    // The ten link getters differ only in the slot they pass on, so their behaviour lives in
    // GetLinked and GetLinkSequence. The class overrides no matching setters: the slots are filled
    // from the other side, through SetLink.
    HRESULT GetAntenna(IUnknown** record) override { return GetLinked(kAntennaLink, record); }
    HRESULT GetAntennaSequence(int16_t* s) override { return GetLinkSequence(kAntennaLink, s); }
    HRESULT GetStatus(IUnknown** record) override { return GetLinked(kStatusLink, record); }
    HRESULT GetStatusSequence(int16_t* s) override { return GetLinkSequence(kStatusLink, s); }
    HRESULT GetSettings(IUnknown** record) override { return GetLinked(kSettingsLink, record); }
    HRESULT GetSettingsSequence(int16_t* s) override { return GetLinkSequence(kSettingsLink, s); }
    HRESULT GetTrackingStatus(IUnknown** record) override { return GetLinked(kTrackingLink, record); }
    HRESULT GetTrackingStatusSequence(int16_t* s) override { return GetLinkSequence(kTrackingLink, s); }
    HRESULT GetObservation(IUnknown** record) override { return GetLinked(kObservationLink, record); }
    HRESULT GetObservationSequence(int16_t* s) override { return GetLinkSequence(kObservationLink, s); }
    void WriteProperties(PropertyList& list) const override;
    HRESULT ReadProperties(const PropertyView& view) override;

    // The index is not checked, so it must be one of the five named links; kLinkCount is the
    // array's size and as an index would lie one past the end. A second call for the same link
    // replaces the first, so a receiver remembers one record of each kind. Nothing is changed in
    // the record that the number refers to.
    void SetLink(Link link, int16_t sequence) { links_[link] = sequence; }

private:
    // Holds its own copy of the version text, so clearing or replacing the vector releases the
    // strings without further work.
    struct Firmware {
        int32_t kind;
        std::u16string version;
    };
    HRESULT GetLinked(Link link, IUnknown** record);
    HRESULT GetLinkSequence(Link link, int16_t* sequence);

    Text make_, model_, serial_, options_, description_;
    // These two start at -1 where the other numbers in these records start at 0, so a receiver
    // that was never given a value can be told from one whose value is 0.
    int16_t channels_ = -1;
    int32_t storage_ = -1;
    std::vector<Firmware> firmware_;
    // Indexed by Link, with slots 0 to 4, and all 0 at the start. A new kind of link has to be
    // added before kLinkCount, which then enlarges the array by itself.
    int16_t links_[kLinkCount] = {};
};

class PellionGpsAntenna final : public RecordObject<IPellionGpsAntenna> {
public:
    PellionGpsAntenna() : RecordObject(kGpsAntenna, IID_IPellionGpsAntenna) {}
    HRESULT GetReceiver(IUnknown** record) override;
    HRESULT SetReceiver(IUnknown* receiver) override;
    HRESULT GetReceiverSequence(int16_t* sequence) override;
    HRESULT PutReceiverSequence(int16_t sequence) override;
    HRESULT GetMake(BSTR* text) override;
    HRESULT PutMake(BSTR text) override;
    HRESULT GetModel(BSTR* text) override;
    HRESULT PutModel(BSTR text) override;
    HRESULT GetRadius(double* value) override;
    HRESULT PutRadius(double value) override;
    HRESULT GetSlantOffset(double* value) override;
    HRESULT PutSlantOffset(double value) override;
    HRESULT GetVerticalOffset(double* value) override;
    HRESULT PutVerticalOffset(double value) override;
    HRESULT GetDescription(BSTR* text) override;
    HRESULT PutDescription(BSTR text) override;
    void WriteProperties(PropertyList& list) const override;
    HRESULT ReadProperties(const PropertyView& view) override;

private:
    // One half of a two-way reference: the other half is the receiver's kAntennaLink slot. Code
    // that changes one side has to keep the other in mind. The status, settings, tracking and
    // observation records have the same arrangement with their own slots.
    int16_t receiver_ = 0;
    Text make_, model_, description_;
    // There is no separate mark for "not set": 0 is both the starting value and a possible
    // measurement.
    double radius_ = 0, slant_ = 0, vertical_ = 0;
};

class PellionGpsReceiverStatus final : public RecordObject<IPellionGpsReceiverStatus> {
public:
    PellionGpsReceiverStatus() : RecordObject(kGpsReceiverStatus, IID_IPellionGpsReceiverStatus) {}
    HRESULT GetReceiver(IUnknown** record) override;
    HRESULT SetReceiver(IUnknown* receiver) override;
    HRESULT GetReceiverSequence(int16_t* sequence) override;
    HRESULT PutReceiverSequence(int16_t sequence) override;
    HRESULT GetAvailableStorage(int32_t* value) override;
    HRESULT PutAvailableStorage(int32_t value) override;
    HRESULT GetBatteryLevel(double* value) override;
    HRESULT PutBatteryLevel(double value) override;
    HRESULT GetBatteryRemaining(int32_t* value) override;
    HRESULT PutBatteryRemaining(int32_t value) override;
    void WriteProperties(PropertyList& list) const override;
    HRESULT ReadProperties(const PropertyView& view) override;

private:
    int16_t receiver_ = 0;
    // Starts at 0, while the receiver's total storage starts at -1. Code that compares the two on
    // fresh records sees 0 available out of -1, so it has to test the total first.
    int32_t available_ = 0;
    double battery_ = 0;
    int32_t remaining_ = 0;
};

class PellionGpsSettings final : public RecordObject<IPellionGpsSettings> {
public:
    PellionGpsSettings() : RecordObject(kGpsSettings, IID_IPellionGpsSettings) {}
    HRESULT GetReceiver(IUnknown** record) override;
    HRESULT SetReceiver(IUnknown* receiver) override;
    HRESULT GetReceiverSequence(int16_t* sequence) override;
    HRESULT PutReceiverSequence(int16_t sequence) override;
    HRESULT GetReceiverMode(int32_t* mode) override;
    HRESULT PutReceiverMode(int32_t mode) override;
    HRESULT GetElevationMask(int16_t* mask) override;
    HRESULT PutElevationMask(int16_t mask) override;
    HRESULT GetEpochLogInterval(int16_t* interval) override;
    HRESULT PutEpochLogInterval(int16_t interval) override;
    HRESULT GetFileName(BSTR* name) override;
    HRESULT PutFileName(BSTR name) override;
    HRESULT GetFileSize(int32_t* size) override;
    HRESULT PutFileSize(int32_t size) override;
    HRESULT GetObservationDuration(int16_t* duration) override;
    HRESULT PutObservationDuration(int16_t duration) override;
    void WriteProperties(PropertyList& list) const override;
    HRESULT ReadProperties(const PropertyView& view) override;

private:
    int16_t receiver_ = 0;
    int32_t mode_ = 0;
    // All three are limited to -32768 to 32767. A wider number has to be brought into range before
    // the call, since the conversion to int16_t would otherwise wrap it: 40000 becomes -25536.
    int16_t mask_ = 0, interval_ = 0, duration_ = 0;
    int32_t fileSize_ = 0;
    Text fileName_;
};

class PellionGpsTrackingStatus final : public RecordObject<IPellionGpsTrackingStatus> {
public:
    PellionGpsTrackingStatus() : RecordObject(kGpsTrackingStatus, IID_IPellionGpsTrackingStatus) {}
    HRESULT GetReceiver(IUnknown** record) override;
    HRESULT SetReceiver(IUnknown* receiver) override;
    HRESULT GetReceiverSequence(int16_t* sequence) override;
    HRESULT PutReceiverSequence(int16_t sequence) override;
    HRESULT GetGpsTime(GpsWeekTime* time) override;
    // Takes the time by value, where the observation and time offset records take a pointer. The
    // override has to follow the interface's signature exactly or it will not compile.
    HRESULT PutGpsTime(GpsWeekTime time) override;
    HRESULT GetSatellitesTracked(int16_t* count) override;
    HRESULT PutSatellitesTracked(int16_t count) override;
    HRESULT GetPDOP(double* value) override;
    HRESULT PutPDOP(double value) override;
    HRESULT GetHDOP(double* value) override;
    HRESULT PutHDOP(double value) override;
    HRESULT GetVDOP(double* value) override;
    HRESULT PutVDOP(double value) override;
    HRESULT GetSatellites(int16_t* count, SatelliteEntry** table) override;
    HRESULT PutSatellites(int16_t count, SatelliteEntry* table) override;
    void WriteProperties(PropertyList& list) const override;
    HRESULT ReadProperties(const PropertyView& view) override;

private:
    int16_t receiver_ = 0;
    // The empty braces matter: they zero any members that have no initializer of their own, so a
    // fresh record does not expose leftover memory.
    GpsWeekTime time_{};
    int16_t tracked_ = 0;
    double pdop_ = 0, hdop_ = 0, vdop_ = 0;
    // A fixed table inside the object, so it needs no freeing, but entries beyond kSatelliteSlots
    // have no room. The class keeps no separate length for it; tracked_ has its own getter and
    // setter.
    SatelliteEntry satellites_[kSatelliteSlots] = {};
};

class PellionGpsAntennaHeight final : public RecordObject<IPellionGpsAntennaHeight> {
public:
    PellionGpsAntennaHeight() : RecordObject(kGpsAntennaHeight, IID_IPellionGpsAntennaHeight) {}
    HRESULT GetAntenna(IUnknown** record) override;
    HRESULT SetAntenna(IUnknown* antenna) override;
    HRESULT GetAntennaSequence(int16_t* sequence) override;
    HRESULT PutAntennaSequence(int16_t sequence) override;
    HRESULT GetHeight(double* value) override;
    HRESULT PutHeight(double value) override;
    HRESULT GetMethod(int32_t* method) override;
    HRESULT PutMethod(int32_t method) override;
    void WriteProperties(PropertyList& list) const override;
    HRESULT ReadProperties(const PropertyView& view) override;

private:
    // Refers to an antenna, not to a receiver, so the way to the receiver takes two steps: from
    // height to antenna, then from antenna to receiver. The receiver has no slot for heights; an
    // observation names its height directly in height_.
    int16_t antenna_ = 0;
    double height_ = 0;
    int32_t method_ = 0;
};

class PellionGpsPointObservation final : public RecordObject<IPellionGpsPointObservation> {
public:
    PellionGpsPointObservation() : RecordObject(kGpsPointObservation, IID_IPellionGpsPointObservation) {}
    // Of the classes here, this is the one that overrides Save and AttachToJob, so a change to how
    // the base does either must be checked against this class too.
    HRESULT Save() override;
    HRESULT GetReceiver(IUnknown** record) override;
    HRESULT SetReceiver(IUnknown* receiver) override;
    HRESULT GetReceiverSequence(int16_t* sequence) override;
    HRESULT PutReceiverSequence(int16_t sequence) override;
    HRESULT GetPointId(BSTR* id) override;
    HRESULT PutPointId(BSTR id) override;
    HRESULT GetInitialization(int32_t* type) override;
    HRESULT PutInitialization(int32_t type) override;
    HRESULT GetKnownPoint(int32_t* type) override;
    HRESULT PutKnownPoint(int32_t type) override;
    HRESULT GetAntennaHeight(IUnknown** record) override;
    HRESULT SetAntennaHeight(IUnknown* height) override;
    HRESULT GetAntennaHeightSequence(int16_t* sequence) override;
    HRESULT PutAntennaHeightSequence(int16_t sequence) override;
    // The kind tells a caller whether the GPS or the local getter suits the stored time. It has no
    // setter of its own because it belongs together with the bytes in the Moment.
    HRESULT GetStartTimeKind(int32_t* kind) override;
    HRESULT GetStopTimeKind(int32_t* kind) override;
    // Start and stop share the same helpers and differ only in the Moment passed. A Moment has
    // room for one form at a time, so a GPS time and a local time cannot both be kept for the same
    // end.
    HRESULT GetGpsStartTime(GpsWeekTime* time) override { return GetGps(start_, time); }
    HRESULT PutGpsStartTime(GpsWeekTime* time) override { return PutGps(start_, time); }
    HRESULT GetGpsStopTime(GpsWeekTime* time) override { return GetGps(stop_, time); }
    HRESULT PutGpsStopTime(GpsWeekTime* time) override { return PutGps(stop_, time); }
    HRESULT GetLocalStartTime(SYSTEMTIME* time) override { return GetLocal(start_, time); }
    HRESULT PutLocalStartTime(SYSTEMTIME* time) override { return PutLocal(start_, time); }
    HRESULT GetLocalStopTime(SYSTEMTIME* time) override { return GetLocal(stop_, time); }
    HRESULT PutLocalStopTime(SYSTEMTIME* time) override { return PutLocal(stop_, time); }
    HRESULT GetDescription(BSTR* text) override;
    HRESULT PutDescription(BSTR text) override;
    HRESULT GetSettings(IUnknown** record) override;
    HRESULT GetSettingsSequence(int16_t* sequence) override;
    HRESULT GetNote(IUnknown** record) override;
    HRESULT GetNoteSequence(int16_t* sequence) override;
    void AttachToJob(PellionJob* job) override;
    void WriteProperties(PropertyList& list) const override;
    HRESULT ReadProperties(const PropertyView& view) override;

    // Not part of the interface, so the caller needs the concrete class. A later call replaces the
    // earlier number: an observation refers to one note at most.
    void SetNoteSequence(int16_t sequence) { note_ = sequence; }

private:
    // A start or stop time: kind 0 none, 1 GPS week and seconds, 2 the
    // FILETIME of a local time; 8 bytes as stored.
    struct Moment {
        int32_t kind = 0;
        // Raw bytes, because the meaning depends on kind. They start at offset 4 in a 12-byte
        // struct, so an 8-byte number in them may be misaligned; copy values in and out rather
        // than casting the address.
        uint8_t value[8] = {};
    };
    // Being static, these see only the Moment they are given and cannot touch the record's other
    // fields.
    static HRESULT GetGps(const Moment& m, GpsWeekTime* time);
    static HRESULT PutGps(Moment& m, const GpsWeekTime* time);
    static HRESULT GetLocal(const Moment& m, SYSTEMTIME* time);
    static HRESULT PutLocal(Moment& m, const SYSTEMTIME* time);

    Text pointId_, description_;
    int16_t receiver_ = 0, height_ = 0, settings_ = 0, note_ = 0;
    Moment start_, stop_;
    int32_t knownPoint_ = 0, initialization_ = 0;
};

class PellionGpsTimeOffset final : public RecordObject<IPellionGpsTimeOffset> {
public:
    PellionGpsTimeOffset() : RecordObject(kGpsTimeOffset, IID_IPellionGpsTimeOffset) {}
    HRESULT GetGpsTime(GpsWeekTime* time) override;
    HRESULT PutGpsTime(GpsWeekTime* time) override;
    HRESULT GetLocalTime(SYSTEMTIME* time) override;
    HRESULT PutLocalTime(SYSTEMTIME* time) override;
    void WriteProperties(PropertyList& list) const override;
    HRESULT ReadProperties(const PropertyView& view) override;

private:
    // The offset is not stored as a number: it is implied by two readings, one on each clock, so
    // both must describe the same instant. Unlike the other records here, this one has no
    // reference to another record.
    GpsWeekTime gps_{};
    // All zero until set, which is not a valid date, since a SYSTEMTIME counts months from 1.
    SYSTEMTIME local_{};
};

}  // namespace gantrel
