/*
 * Turns a job into an XML document in UTF-16: a header, one piece of text per record in the order
 * First and Next deliver them, then the closing tags. WriteJobXml drives that walk and hands the
 * pieces to an XmlSink, while RecordPiece picks the writer for a record from a table indexed by
 * record type. The writers query the record's getters and build the element as a string, with
 * stored texts going through EscapeXml and numbers through Fmt. WriteJobXmlFile runs the same walk
 * into a staged file and commits it only after the walk succeeded and the stream closed without
 * error.
 */
#include "gantrel/jobxml.h"

#include <cstdarg>
#include <cstdio>

#include "classlib/base/clocale.h"
#include "platform/com/ptr.h"
#include "platform/com/taskmem.h"
#include "platform/os/stagedfile.h"

namespace gantrel {

namespace {

using u16 = std::u16string;

// printf of numbers in the "C" locale, as UTF-16.
u16 Fmt(const char* format, ...)
{
    char buffer[128];
    va_list args;
    va_start(args, format);
    const int n = iFormatC(buffer, sizeof buffer, format, args);
    va_end(args);
    u16 out;
    // Bounded by the buffer as well as by n: a result longer than 127 characters is cut there, and
    // a negative n gives an empty string.
    for (int i = 0; i < n && i < static_cast<int>(sizeof buffer) - 1; ++i)
        out += static_cast<char16_t>(static_cast<unsigned char>(buffer[i]));
    return out;
}

// Taking long lets the 16-bit and 32-bit fields share one format that matches the argument's type.
u16 Int(long value) { return Fmt("%ld", value); }

// Only minutes and seconds are padded, so 7 March 2004, five past nine, comes out as 2004-3-7
// 9:05:00.
u16 Stamp(const SYSTEMTIME& t)
{
    return Fmt("%d-%d-%d %d:%02d:%02d", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond);
}

// Week and seconds joined by a colon, for example 1250:345600. The cast makes the argument match
// %ld.
u16 WeekTime(const GpsWeekTime& t) { return Fmt("%d:%ld", t.week, static_cast<long>(t.seconds)); }

// A text the record holds: nullopt when it has none (the getter failed).
std::optional<u16> Held(HRESULT hr, com::Bstr& text)
{
    // Callers run the getter inside the argument list. It has finished before this body starts,
    // and since text is a reference, the string seen here is the one just fetched. A null string
    // counts as absent, while an empty one that is not null yields an empty value.
    if (FAILED(hr) || !text.Get())
        return std::nullopt;
    return EscapeXml(text.View());
}

// The value goes in as it stands, so a text must already be escaped; Held does that for the stored
// ones.
u16 Line(const char16_t* tag, const u16& value)
{
    return u"\t\t\t<" + u16(tag) + u">" + value + u"</" + u16(tag) + u">\r\n";
}

// The name of a coded value; empty for a code outside the table.
u16 Name(int32_t code, std::initializer_list<const char16_t*> names)
{
    // Codes count from 1: code 2 of static, base, rover gives base. Code 0, negative codes and
    // codes past the list give an empty string, which callers take as a sign to omit the element
    // or print the number.
    if (code < 1 || code > static_cast<int32_t>(names.size()))
        return u16();
    return names.begin()[code - 1];
}

// Returns the attributes that follow the tag name and leaves the tag open, so that a writer can
// append its own before closing it. Getter results are not checked; the variables start at zero,
// and that is what is printed if a getter leaves them alone.
u16 WriteChronologyAttributes(IPellionRecord* r)
{
    int16_t sequence = 0;
    int32_t state = 0;
    SYSTEMTIME stamp{};
    r->GetSequence(&sequence);
    r->GetState(&state);
    r->GetTimeStamp(&stamp);
    u16 statePart;
    // States 2 to 5 are shifted down by one to index the names, so state 3 becomes Name(2),
    // superceded. Any other state, 1 included, writes no State attribute.
    if (state >= 2 && state <= 5)
        statePart = u"\t\t\t\tState=\"" + Name(state - 1, {u"deleted", u"superceded", u"updated", u"edited"}) +
                    u"\"\r\n";
    return u"Sequence=\"" + Int(sequence) + u"\"\r\n" + statePart + u"\t\t\t\tTimeStamp=\"" + Stamp(stamp) + u"\"";
}

// Like the other writers, this one casts without checking the type, so it may be called only for a
// record whose type number selects it in kWriters.
u16 WriteNoteXml(IPellionRecord* record)
{
    auto* r = static_cast<IPellionNote*>(record);
    int16_t owner = 0;
    com::Bstr text;
    r->GetOwnerSequence(&owner);
    const u16 body = Held(r->GetText(text.Out()), text).value_or(u16());
    // Owner sequence 0 means no owner, and the attribute is left out. The Text element, by
    // contrast, is written even when the note has no text.
    const u16 ownerPart = owner ? u"\r\n\t\t\t\tOwner=\"" + Int(owner) + u"\"" : u16();
    return u"\t\t<Note " + WriteChronologyAttributes(r) + ownerPart + u" >\r\n\t\t\t<Text>" + body +
           u"</Text>\r\n\t\t</Note>\r\n";
}

u16 WriteGpsReceiverXml(IPellionRecord* record)
{
    auto* r = static_cast<IPellionGpsReceiver*>(record);
    int16_t antenna = 0, status = 0, settings = 0, tracking = 0, observation = 0, channels = 0, count = 0;
    int32_t storage = 0;
    r->GetAntennaSequence(&antenna);
    r->GetStatusSequence(&status);
    r->GetSettingsSequence(&settings);
    r->GetTrackingStatusSequence(&tracking);
    r->GetObservationSequence(&observation);
    r->GetNumberOfChannels(&channels);
    r->GetTotalStorage(&storage);
    u16 out = u"\t\t<GpsReceiver " + WriteChronologyAttributes(r) + u"\r\n\t\t\t\tAntenna=\"" + Int(antenna) +
              u"\"\r\n\t\t\t\tStatus=\"" + Int(status) + u"\"\r\n\t\t\t\tSettings=\"" + Int(settings) +
              u"\"\r\n\t\t\t\tTrackingStatus=\"" + Int(tracking) + u"\"\r\n\t\t\t\tObservation=\"" +
              Int(observation) + u"\" >\r\n";
    com::Bstr text;
    if (auto make = Held(r->GetMake(text.Out()), text))
        out += Line(u"Make", *make);
    // Model is written even when the record holds none, as an empty element, whereas Make,
    // SerialNumber, Options and Description disappear when absent.
    out += Line(u"Model", Held(r->GetModel(text.Out()), text).value_or(u16()));
    if (auto serial = Held(r->GetSerialNumber(text.Out()), text))
        out += Line(u"SerialNumber", *serial);
    // The getter hands over an array and the strings in it, and both belong to this function
    // afterwards: each version string is freed in the loop, the array after it.
    FirmwareEntry* list = nullptr;
    if (SUCCEEDED(r->GetFirmware(&count, &list)) && list) {
        for (int16_t i = 0; i < count; ++i) {
            // A kind outside the two names is printed as its number, so kind 1 gives operational
            // and kind 7 gives 7.
            const u16 kind = Name(list[i].kind, {u"operational", u"boot"});
            out += u"\t\t\t<FirmwareVersion Firmware=\"" + (kind.empty() ? Int(list[i].kind) : kind) + u"\">" +
                   EscapeXml(com::WideView(list[i].version)) + u"</FirmwareVersion>\r\n";
            // Freed only now because WideView refers to this string while EscapeXml makes the copy
            // that goes into the output.
            SysFreeString(list[i].version);
        }
        CoTaskMemFree(list);
    }
    if (auto options = Held(r->GetOptions(text.Out()), text))
        out += Line(u"Options", *options);
    if (auto description = Held(r->GetDescription(text.Out()), text))
        out += Line(u"Description", *description);
    // A negative count means not known and drops the element; 0 is a real value and is written.
    // TotalStorage follows the same rule.
    if (channels >= 0)
        out += Line(u"NumberOfChannels", Int(channels));
    if (storage >= 0)
        out += Line(u"TotalStorage", Int(storage));
    return out + u"\t\t</GpsReceiver>\r\n";
}

u16 WriteGpsAntennaXml(IPellionRecord* record)
{
    auto* r = static_cast<IPellionGpsAntenna*>(record);
    int16_t receiver = 0;
    double radius = 0, slant = 0, vertical = 0;
    r->GetReceiverSequence(&receiver);
    r->GetRadius(&radius);
    r->GetSlantOffset(&slant);
    r->GetVerticalOffset(&vertical);
    u16 out = u"\t\t<GpsAntenna " + WriteChronologyAttributes(r) + u"\r\n\t\t\t\tReceiver=\"" + Int(receiver) +
              u"\" >\r\n";
    com::Bstr text;
    if (auto make = Held(r->GetMake(text.Out()), text))
        out += Line(u"Make", *make);
    out += Line(u"Model", Held(r->GetModel(text.Out()), text).value_or(u16()));
    // Lengths get three decimals whatever their value, so 0.1 is written as 0.100.
    out += Line(u"Radius", Fmt("%.3f", radius));
    out += Line(u"SlantOffset", Fmt("%.3f", slant));
    out += Line(u"VerticalOffset", Fmt("%.3f", vertical));
    if (auto description = Held(r->GetDescription(text.Out()), text))
        out += Line(u"Description", *description);
    return out + u"\t\t</GpsAntenna>\r\n";
}

u16 WriteGpsReceiverStatusXml(IPellionRecord* record)
{
    auto* r = static_cast<IPellionGpsReceiverStatus*>(record);
    int16_t receiver = 0;
    int32_t available = 0, remaining = 0;
    double battery = 0;
    r->GetReceiverSequence(&receiver);
    r->GetAvailableStorage(&available);
    r->GetBatteryLevel(&battery);
    r->GetBatteryRemaining(&remaining);
    u16 out = u"\t\t<GpsReceiverStatus " + WriteChronologyAttributes(r) + u"\r\n\t\t\t\tReceiver=\"" +
              Int(receiver) + u"\" >\r\n";
    if (available >= 0)
        out += Line(u"AvailableStorage", Int(available));
    // A level of 0 is still reported; only a negative one is left out. The %g format drops
    // trailing zeros, so 80.0 becomes 80 and 62.5 stays 62.5.
    if (!(battery < 0.0))
        out += Line(u"BatteryLevel", Fmt("%g", battery));
    if (remaining >= 0)
        out += Line(u"BatteryRemaining", Int(remaining));
    return out + u"\t\t</GpsReceiverStatus>\r\n";
}

u16 WriteGpsSettingsXml(IPellionRecord* record)
{
    auto* r = static_cast<IPellionGpsSettings*>(record);
    int16_t receiver = 0, mask = 0, interval = 0, duration = 0;
    int32_t mode = 0, size = 0;
    r->GetReceiverSequence(&receiver);
    r->GetReceiverMode(&mode);
    r->GetElevationMask(&mask);
    r->GetEpochLogInterval(&interval);
    r->GetFileSize(&size);
    r->GetObservationDuration(&duration);
    u16 out = u"\t\t<GpsSettings " + WriteChronologyAttributes(r) + u"\r\n\t\t\t\tReceiver=\"" + Int(receiver) +
              u"\" >\r\n";
    // Mode 2 gives base. A mode without a name drops the whole element instead of writing an empty
    // attribute.
    if (const u16 name = Name(mode, {u"static", u"base", u"rover"}); !name.empty())
        out += u"\t\t\t<ReceiverMode ReceiverMode=\"" + name + u"\" />\r\n";
    if (mask >= 0)
        out += Line(u"ElevationMask", Int(mask));
    // Written without a test, so an interval of 0 appears too, unlike the duration below, which
    // needs to be above 0.
    out += Line(u"EpochLogInterval", Int(interval));
    com::Bstr text;
    if (auto file = Held(r->GetFileName(text.Out()), text))
        out += Line(u"FileName", *file);
    if (size >= 0)
        out += Line(u"FileSize", Int(size));
    if (duration > 0)
        out += Line(u"ObservationDuration", Int(duration));
    return out + u"\t\t</GpsSettings>\r\n";
}

u16 WriteGpsTrackingStatusXml(IPellionRecord* record)
{
    auto* r = static_cast<IPellionGpsTrackingStatus*>(record);
    int16_t receiver = 0, tracked = 0, count = 0;
    GpsWeekTime time{};
    double pdop = 0, hdop = 0, vdop = 0;
    r->GetReceiverSequence(&receiver);
    r->GetGpsTime(&time);
    r->GetSatellitesTracked(&tracked);
    r->GetPDOP(&pdop);
    r->GetHDOP(&hdop);
    r->GetVDOP(&vdop);
    u16 out = u"\t\t<GpsTrackingStatus " + WriteChronologyAttributes(r) + u"\r\n\t\t\t\tReceiver=\"" +
              Int(receiver) + u"\" >\r\n";
    out += Line(u"GpsTime", WeekTime(time));
    out += Line(u"SatellitesTracked", Int(tracked));
    out += Line(u"PDOP", Fmt("%.1f", pdop));
    out += Line(u"HDOP", Fmt("%.1f", hdop));
    out += Line(u"VDOP", Fmt("%.1f", vdop));
    SatelliteEntry* table = nullptr;
    if (SUCCEEDED(r->GetSatellites(&count, &table)) && table) {
        // Goes over the fixed number of slots and not up to count, because used slots may have
        // empty ones between them. The table returned must therefore have kSatelliteSlots entries.
        // PRN 0 marks an empty slot.
        for (int i = 0; i < kSatelliteSlots; ++i) {
            const SatelliteEntry& s = table[i];
            if (s.prn == 0)
                continue;
            out += u"\t\t\t<Satellite>\r\n\t\t\t\t<PRN>" + Int(s.prn) + u"</PRN>\r\n\t\t\t\t<Azimuth>" +
                   Int(s.azimuth) + u"</Azimuth>\r\n\t\t\t\t<Elevation>" + Int(s.elevation) + u"</Elevation>\r\n";
            // A satellite with signal value 0 is still listed, but without an SNR element.
            if (s.snr != 0)
                out += u"\t\t\t\t<SNR>" + Int(s.snr) + u"</SNR>\r\n";
            out += u"\t\t\t</Satellite>\r\n";
        }
        // The entries are read as plain numbers here, so releasing the block is all the cleanup
        // needed.
        CoTaskMemFree(table);
    }
    return out + u"\t\t</GpsTrackingStatus>\r\n";
}

u16 WriteGpsAntennaHeightXml(IPellionRecord* record)
{
    auto* r = static_cast<IPellionGpsAntennaHeight*>(record);
    int16_t antenna = 0;
    double height = 0;
    int32_t method = 0;
    r->GetAntennaSequence(&antenna);
    r->GetHeight(&height);
    r->GetMethod(&method);
    u16 out = u"\t\t<GpsAntennaHeight " + WriteChronologyAttributes(r) + u"\r\n\t\t\t\tAntenna=\"" + Int(antenna) +
              u"\" >\r\n";
    out += Line(u"Height", Fmt("%.3f", height));
    // Method 1 is slant, 2 vertical and 3 true; other codes write no Method element.
    if (const u16 name = Name(method, {u"slant", u"vertical", u"true"}); !name.empty())
        out += u"\t\t\t<Method Method=\"" + name + u"\" />\r\n";
    return out + u"\t\t</GpsAntennaHeight>\r\n";
}

u16 WriteGpsPointObservationXml(IPellionRecord* record)
{
    auto* r = static_cast<IPellionGpsPointObservation*>(record);
    int16_t receiver = 0, height = 0, settings = 0, note = 0;
    int32_t initialization = 0, known = 0, startKind = 0, stopKind = 0;
    r->GetReceiverSequence(&receiver);
    r->GetAntennaHeightSequence(&height);
    r->GetSettingsSequence(&settings);
    r->GetNoteSequence(&note);
    r->GetInitialization(&initialization);
    r->GetKnownPoint(&known);
    r->GetStartTimeKind(&startKind);
    r->GetStopTimeKind(&stopKind);
    // Note sequence 0 stands for no note and omits the attribute, while the receiver, height and
    // settings sequences are written even when 0.
    const u16 notePart = note ? u"\r\n\t\t\t\tNote=\"" + Int(note) + u"\"" : u16();
    u16 out = u"\t\t<GpsPointObservation " + WriteChronologyAttributes(r) + u"\r\n\t\t\t\tReceiver=\"" +
              Int(receiver) + u"\"\r\n\t\t\t\tAntennaHeight=\"" + Int(height) + u"\"\r\n\t\t\t\tSettings=\"" +
              Int(settings) + u"\"" + notePart + u" >\r\n";
    com::Bstr text;
    out += Line(u"PointId", Held(r->GetPointId(text.Out()), text).value_or(u16()));
    if (const u16 name = Name(initialization, {u"static", u"coordinates", u"vector", u"re-init", u"other"});
        !name.empty())
        out += u"\t\t\t<Initialization Type=\"" + name + u"\"/>\r\n";
    if (const u16 name = Name(known, {u"new", u"known", u"revisit", u"other"}); !name.empty())
        out += u"\t\t\t<KnownPoint Type=\"" + name + u"\"/>\r\n";
    GpsWeekTime gps{};
    SYSTEMTIME local{};
    // The kind decides which getter is asked: 1 for GPS week time, 2 for local time. Any other
    // kind writes no StartTime, and so does a getter that fails.
    if (startKind == 1 && SUCCEEDED(r->GetGpsStartTime(&gps)))
        out += Line(u"StartTime", WeekTime(gps));
    if (startKind == 2 && SUCCEEDED(r->GetLocalStartTime(&local)))
        out += u"\t\t\t<StartTime System=\"local\" >" + Stamp(local) + u"</StartTime>\r\n";
    // An all-zero stop time counts as not set and is omitted, though a zero start time would be
    // written. The variable may still hold the start time, so the success test has to come before
    // its fields are read.
    if (stopKind == 1 && SUCCEEDED(r->GetGpsStopTime(&gps)) && (gps.week != 0 || gps.seconds != 0))
        out += Line(u"StopTime", WeekTime(gps));
    // Day of week and milliseconds are not part of the test, as Stamp does not print them either.
    if (stopKind == 2 && SUCCEEDED(r->GetLocalStopTime(&local)) &&
        (local.wYear || local.wMonth || local.wDay || local.wHour || local.wMinute || local.wSecond))
        out += u"\t\t\t<StopTime System=\"local\" >" + Stamp(local) + u"</StopTime>\r\n";
    if (auto description = Held(r->GetDescription(text.Out()), text))
        out += Line(u"Description", *description);
    return out + u"\t\t</GpsPointObservation>\r\n";
}

u16 WriteGpsTimeOffsetXml(IPellionRecord* record)
{
    auto* r = static_cast<IPellionGpsTimeOffset*>(record);
    GpsWeekTime gps{};
    SYSTEMTIME local{};
    r->GetGpsTime(&gps);
    r->GetLocalTime(&local);
    return u"\t\t<GpsTimeOffset " + WriteChronologyAttributes(r) + u">\r\n" + Line(u"GpsTime", WeekTime(gps)) +
           Line(u"LocalTime", Stamp(local)) + u"\t\t</GpsTimeOffset>\r\n";
}

using ElementWriter = u16 (*)(IPellionRecord*);
// The index is the record type, so the order must follow the type numbers: 3 is a note, 4 a
// receiver, up to 11 for a time offset. A null entry makes RecordPiece write a comment in place of
// an element.
const ElementWriter kWriters[kRecordTypeCount] = {
    nullptr,
    nullptr,
    nullptr,
    WriteNoteXml,
    WriteGpsReceiverXml,
    WriteGpsAntennaXml,
    WriteGpsReceiverStatusXml,
    WriteGpsSettingsXml,
    WriteGpsTrackingStatusXml,
    WriteGpsAntennaHeightXml,
    WriteGpsPointObservationXml,
    WriteGpsTimeOffsetXml,
};

// Leaves Job and Chronology open; WriteJobXml writes their end tags. The byte order mark must stay
// the first character, and FileSink turns it into the bytes FF FE.
u16 Header(IPellionJob* job)
{
    SYSTEMTIME created{};
    job->GetCreated(&created);
    com::Bstr id;
    job->GetAutoPtId(id.Out());
    // The document type is named after the root element, as validation asks.
    return u"\uFEFF<?xml version=\"1.0\"?>\r\n<!DOCTYPE Job SYSTEM \"PellionJob.1.dtd\" >\r\n<Job Created=\"" +
           Stamp(created) + u"\"\r\n\t\tAutoPtId=\"" + EscapeXml(id.View(), true) + u"\" >\r\n\t<Chronology>\r\n";
}

// Owns the stream it is given and closes it at the latest in the destructor.
class FileSink final : public XmlSink {
public:
    explicit FileSink(std::FILE* out) : out_(out) {}
    ~FileSink() { Close(); }
    bool Open() const { return out_ != nullptr; }
    HRESULT Write(std::u16string_view chars) override
    {
        // Splits the characters by hand, low byte first, so the file is little-endian on any host:
        // the letter A, 0x0041, becomes 41 00. An empty view writes nothing and succeeds.
        std::string bytes(2 * chars.size(), '\0');
        for (size_t i = 0; i < chars.size(); ++i) {
            bytes[2 * i] = static_cast<char>(chars[i] & 0xFF);
            bytes[2 * i + 1] = static_cast<char>(chars[i] >> 8);
        }
        return out_ && std::fwrite(bytes.data(), 1, bytes.size(), out_) == bytes.size() ? S_OK : E_FAIL;
    }
    bool Close()
    {
        // fclose flushes what is still buffered, so a full disk may show up only here, and the
        // result matters. Clearing out_ keeps the destructor from closing twice; a second call
        // returns false.
        const bool closed = out_ && std::fclose(out_) == 0;
        out_ = nullptr;
        return closed;
    }

private:
    std::FILE* out_;
};

}  // namespace

std::u16string EscapeXml(std::u16string_view text, bool attribute)
{
    u16 out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        // The continue statements belong to the for loop, so a character replaced here skips the
        // validity checks below.
        switch (c) {
        case u'&': out += u"&amp;"; continue;
        case u'<': out += u"&lt;"; continue;
        case u'>': out += u"&gt;"; continue;
        case u'"': out += u"&quot;"; continue;
        // XML parsers turn a raw carriage return into a line feed, and raw line feeds and tabs in
        // attributes into spaces. Character references survive both, which is why the last two
        // depend on the attribute flag.
        case u'\r': out += u"&#13;"; continue;
        case u'\n': out += attribute ? u"&#10;" : u"\n"; continue;
        case u'\t': out += attribute ? u"&#9;" : u"\t"; continue;
        default: break;
        }
        const bool high = c >= 0xD800 && c <= 0xDBFF;
        const bool low = c >= 0xDC00 && c <= 0xDFFF;
        // A proper surrogate pair is copied whole, and the increment consumes its second half.
        // Without that, the low half would be met alone in the next round and replaced.
        if (high && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            out += c;
            out += text[++i];
        } else if (c < 0x20 || high || low || c == 0xFFFE || c == 0xFFFF) {
            // XML 1.0 does not allow these characters even as references, so each offending unit
            // becomes one replacement character.
            out += u'\uFFFD';
        } else {
            out += c;
        }
    }
    return out;
}

std::u16string RecordPiece(IPellionRecord* record)
{
    int32_t type = 0;
    record->GetRecordType(&type);
    // Both range checks have to come before the table is used as a function. Types out of range or
    // without a writer give an XML comment, so the document stays well-formed and the walk goes
    // on.
    if (type >= kRecordTypeCount)
        return u"<!-- Unrecognized record: " + Int(type) + u" -->";
    if (type < 0 || !kWriters[type])
        return u"<!-- Record not implemented: " + Int(type) + u" -->";
    return kWriters[type](record);
}

HRESULT WriteJobXml(IPellionJob* job, XmlSink& sink)
{
    if (!job)
        return E_INVALIDARG;
    HRESULT hr = sink.Write(Header(job));
    if (FAILED(hr))
        return hr;
    com::Ptr<IUnknown> record;
    HRESULT read = job->First(record.Out());
    // The walk ends at a failed read or at a successful one that yields no record; the two are
    // told apart only by the value kept in read.
    while (SUCCEEDED(read) && record) {
        // A borrowed pointer without a reference of its own, valid only until Next refills record.
        auto* r = static_cast<IPellionRecord*>(static_cast<IUnknown*>(record.Get()));
        // Every record interface starts with the record base's slots.
        hr = sink.Write(RecordPiece(r));
        if (FAILED(hr))
            return hr;
        read = job->Next(record.Out());
    }
    // The end tags are written even after a failed read, so what was read still forms a complete
    // document. A sink error takes precedence over the read error. The last read's success code is
    // passed on unchanged, so test the result with FAILED, not against S_OK.
    hr = sink.Write(u"\t</Chronology>\r\n</Job>\r\n");
    return FAILED(hr) ? hr : read;
}

HRESULT WriteJobXmlFile(IPellionJob* job, const char* fileName)
{
    if (!job || !fileName || !*fileName)
        return E_INVALIDARG;
    os::StagedFile staged(fileName);
    if (!staged.Ready())
        return E_FAIL;
    // Declared after staged and therefore destroyed before it, so the stream is closed before the
    // staged file is torn down on every return path.
    FileSink sink(staged.OpenStream());
    if (!sink.Open())
        return E_FAIL;
    const HRESULT hr = WriteJobXml(job, sink);
    // Closed before hr is looked at, so the stream is finished in both cases, and before Commit,
    // so that the buffered end of the document is in the file. A failed close returns E_FAIL even
    // if the walk had its own error.
    if (!sink.Close())
        return E_FAIL;
    if (FAILED(hr))
        return hr;
    return staged.Commit() ? S_OK : E_FAIL;
}

}  // namespace gantrel
