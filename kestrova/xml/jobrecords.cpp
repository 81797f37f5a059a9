/*
 * Turns the tags and texts of a job file's records into typed values, then resolves the numbers by
 * which records refer to one another. During parsing a record passes each event to its one open
 * child element, which collects text and converts it. Afterwards a point observation or a note
 * walks the full record list to gather file name, times, antenna and note text. Those backward
 * walks stop at the first smaller Sequence, so the list must be in ascending Sequence order before
 * they run. References are plain numbers, with 0 meaning none.
 */
#include "kestrova/xml/jobrecords.h"

#include <cstdlib>
#include <limits>

#include "classlib/base/numparse.h"

namespace kestrova {

namespace {

// Separates a note's own text from the two code digits that Marker puts after it.
constexpr char kMarkerStart = 0x13;

// Searches from the back, so among records sharing a Sequence the last one wins: for 5 in 3, 5, 5,
// 7 it skips 7 and takes the second 5. A match of another type than T ends the search with null,
// but `any` still receives it, which lets a caller tell a wrong kind from no record.
template <class T>
const T* Find(const JobRecordList& list, int32_t sequence, bool currentOnly, const PellionXMLChronologicalElement** any = nullptr)
{
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        const PellionXMLChronologicalElement& r = **it;
        // Ascending order means nothing further forward can match.
        if (r.Sequence() < sequence)
            break;
        if (r.Sequence() != sequence || (currentOnly && !r.IsCurrent()))
            continue;
        if (any)
            *any = &r;
        return dynamic_cast<const T*>(&r);
    }
    return nullptr;
}

// A point's antenna height and settings are records of other kinds; a
// reference followed to a point could lead back to itself without end.
bool IsPoint(const PellionXMLChronologicalElement& r) { return dynamic_cast<const PellionXMLPointObservationElement*>(&r) != nullptr; }

// Text that does not parse counts as 0, so callers cannot tell it from a real zero.
double ToDouble(const std::string& text)
{
    double v = 0;
    return boParseDouble(text.c_str(), &v) ? v : 0.0;
}

}  // namespace

NCTList<NNote> PellionSiteObs::GetNotes() const
{
    NCTList<NNote> out;
    for (const NNote& n : notes)
        out.Append(n);
    return out;
}

void PellionSiteObs::SetNotes(const NCTList<NNote>& list)
{
    // The cast only gives access to the list's members; the loop copies the notes and changes
    // nothing in the list.
    auto& l = const_cast<NCTList<NNote>&>(list);
    notes.clear();
    for (int i = 0; i < l.Count(); ++i)
        notes.push_back(l.At(i));
}

void PellionXMLElement::Characters(const std::string& text)
{
    if (child_)
        child_->Characters(text);
}

// An end tag closes the open child if the names agree, otherwise it is handed down. With no child
// open it is ignored, which covers the record's own end tag and tags it does not know.
void PellionXMLElement::EndElement(const std::string& name)
{
    if (!child_)
        return;
    if (child_->Name() == name)
        child_ = nullptr;
    else
        child_->EndElement(name);
}

void PellionXMLMeasuredElement::Characters(const std::string& text)
{
    // The whole text so far is parsed again on each piece, because a number may arrive split: "1."
    // and then "5" must end as 1.5, not 5.
    text_ += text;
    value_ = ToDouble(text_);
}

void PellionXMLChoiceElement::SetAttributes(const JobAttributes& a)
{
    auto it = a.find(attribute_);
    // Starting from the "none of them" code makes a missing attribute and an unlisted value come
    // out alike. For Method, "vertical" gives 1 and an unlisted word gives 3.
    code_ = static_cast<int>(values_.size());
    if (it == a.end())
        return;
    for (size_t i = 0; i < values_.size(); ++i)
        if (values_[i] == it->second)
            code_ = static_cast<int>(i);
}

void PellionXMLTimeElement::SetAttributes(const JobAttributes& a)
{
    text_.clear();
    auto it = a.find("System");
    system_ = it == a.end() ? kOther : it->second == "GPS" ? kGps : it->second == "local" ? kLocal : kOther;
}

void PellionXMLTimeElement::Characters(const std::string& text)
{
    // As with measured values, a time may come in pieces, so each call parses everything
    // collected. With any other time system the text is kept but time_ is not touched.
    text_ += text;
    if (system_ == kGps)
        time_ = ParseGps(text_);
    else if (system_ == kLocal)
        time_ = ParseLocal(text_);
}

// "2000:345600.5" is week 2000, second 345600.5. A missing colon, an unreadable half or a pair
// outside the valid range gives the zero time, which FillSiteObs treats as no time.
NGPSTime PellionXMLTimeElement::ParseGps(const std::string& text)
{
    const size_t colon = text.find(':');
    if (colon == std::string::npos)
        return NGPSTime();
    int32_t week = 0;
    double seconds = 0;
    if (!boParseLong(text.substr(0, colon).c_str(), &week) ||
        !boParseDouble(text.substr(colon + 1).c_str(), &seconds) || !::NGPSTime::IsValid(week, seconds))
        return NGPSTime();
    return NGPSTime(week, seconds);
}

// Cuts at each separator into at most six fields: "2004-03-05 10:20:30.5" gives 2004, 3, 5, 10, 20
// and 30.5. Fields missing at the end stay 0, and text after the sixth is dropped.
NGPSTime PellionXMLTimeElement::ParseLocal(const std::string& text)
{
    double f[6] = {};
    size_t pos = 0;
    for (int i = 0; i < 6 && pos < text.size(); ++i) {
        const size_t end = text.find_first_of("- :", pos);
        f[i] = ToDouble(text.substr(pos, end == std::string::npos ? std::string::npos : end - pos));
        if (end == std::string::npos)
            break;
        pos = end + 1;
    }
    // A field no int holds makes no time, as a malformed GPS time makes none.
    for (int i = 0; i < 5; ++i)
        if (!(f[i] >= std::numeric_limits<int>::min() && f[i] <= std::numeric_limits<int>::max()))
            return NGPSTime();
    NGPSTime t;
    t.SetDateTime(static_cast<int>(f[0]), static_cast<int>(f[1]), static_cast<int>(f[2]),
                  static_cast<int>(f[3]), static_cast<int>(f[4]), f[5]);
    return t;
}

// The record's own tag brings its attributes. While a child is open all other tags go to it;
// otherwise a known name opens that child, and an unknown one is skipped along with its direct
// text.
void PellionXMLChronologicalElement::StartElement(const std::string& name, const JobAttributes& attributes)
{
    if (name == Name()) {
        SetAttributes(attributes);
    } else if (child_) {
        child_->StartElement(name, attributes);
    } else if (auto it = children_.find(name); it != children_.end()) {
        child_ = it->second;
        child_->SetAttributes(attributes);
    }
}

// Missing and malformed numbers both become 0, the value the validity checks read as "no
// reference".
int32_t PellionXMLChronologicalElement::Reference(const JobAttributes& a, const char* name)
{
    auto it = a.find(name);
    int32_t v = 0;
    return it != a.end() && boParseLong(it->second.c_str(), &v) ? v : 0;
}

void PellionXMLChronologicalElement::SetAttributes(const JobAttributes& a)
{
    sequence_ = Reference(a, "Sequence");
    if (auto it = a.find("State"); it != a.end()) {
        // The order must follow the State enum, since the index is stored as the state and
        // IsCurrent accepts those below kDeleted: "edited" gives 2 and is current, "deleted" gives
        // 3 and is not. An unlisted word leaves the state as it was, initially original.
        static const char* const kStates[] = {"original", "updated", "edited", "deleted", "superceded"};
        for (int i = 0; i < 5; ++i)
            if (it->second == kStates[i])
                state_ = i;
    }
    if (auto it = a.find("TimeStamp"); it != a.end())
        timeStamp_ = PellionXMLTimeElement::ParseLocal(it->second);
}

// Each name here must equal the one the class's constructor passes to its base, or StartElement
// would not recognise the record's own tag and its attributes would be lost.
std::unique_ptr<PellionXMLChronologicalElement> PellionXMLChronologicalElement::Make(const std::string& name)
{
    if (name == "GpsPointObservation")
        return std::make_unique<PellionXMLPointObservationElement>();
    if (name == "GpsAntennaHeight")
        return std::make_unique<PellionXMLAntennaHeightElement>();
    if (name == "GpsAntenna")
        return std::make_unique<PellionXMLAntennaElement>();
    if (name == "GpsSettings")
        return std::make_unique<PellionXMLSettingsElement>();
    if (name == "GpsReceiver")
        return std::make_unique<PellionXMLReceiverElement>();
    if (name == "GpsTrackingStatus")
        return std::make_unique<PellionXMLTrackingStatusElement>();
    if (name == "GpsTimeOffset")
        return std::make_unique<PellionXMLOffsetElement>();
    if (name == "Note")
        return std::make_unique<PellionXMLNoteElement>();
    return nullptr;
}

PellionXMLPointObservationElement::PellionXMLPointObservationElement() : PellionXMLChronologicalElement("GpsPointObservation")
{
    // AddChild keeps the addresses of these members, so a record must stay where it was built; the
    // list holds records by pointer for that reason to hold when it grows.
    for (PellionXMLElement* c : std::initializer_list<PellionXMLElement*>{&pointId_, &description_, &init_, &known_, &start_, &stop_})
        AddChild(*c);
}

void PellionXMLPointObservationElement::SetAttributes(const JobAttributes& a)
{
    PellionXMLChronologicalElement::SetAttributes(a);
    antennaHeight_ = Reference(a, "AntennaHeight");
    settings_ = Reference(a, "Settings");
    receiver_ = Reference(a, "Receiver");
    note_ = Reference(a, "Note");
}

bool PellionXMLPointObservationElement::IsValid() const
{
    // The note is optional and the times are not checked; the other three references must be
    // present.
    return PellionXMLChronologicalElement::IsValid() && !pointId_.Text().empty() && antennaHeight_ != 0 && settings_ != 0 &&
           receiver_ != 0;
}

std::string PellionXMLPointObservationElement::Marker(bool always) const
{
    // Code 4 or 5 for the initialization and 3 or 4 for the known point mean "other" or not given,
    // so there is nothing to tell. "static" with "new" gives 0x13 followed by "01"; with `always`,
    // two absent elements give "54".
    if (!always && init_.Code() >= 4 && known_.Code() >= 3)
        return "";
    return {kMarkerStart, static_cast<char>('0' + init_.Code()), static_cast<char>('0' + known_.Code())};
}

bool PellionXMLPointObservationElement::GetDataFileName(const JobRecordList& list, std::string& name) const
{
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        const PellionXMLChronologicalElement& r = **it;
        if (r.Sequence() < settings_)
            return false;
        // A settings record without a file name does not end the search; an earlier current one
        // with the same Sequence may still supply it.
        if (r.Sequence() == settings_ && r.IsCurrent() && !IsPoint(r) && r.GetDataFileName(list, name))
            return true;
    }
    return false;
}

// Returns true only if the point, its note reference and its antenna height record all hold up.
// Site and file are filled along the way, so after false they may be partly set and should not be
// used.
bool PellionXMLPointObservationElement::FillSiteObs(const JobRecordList& list, PellionSiteObs& site,
                                      std::string& file) const
{
    if (!IsValid())
        return false;
    // The result is not checked, so a site can succeed with no file name found; the caller has to
    // look at `file`.
    GetDataFileName(list, file);
    site.name = NCString(pointId_.Text().c_str());
    site.number = NCString(description_.Text().c_str());
    double offset = 0;
    if (start_.TimeSystem() == PellionXMLTimeElement::kLocal || stop_.TimeSystem() == PellionXMLTimeElement::kLocal)
        offset = GetTimeOffset(list);
    auto shifted = [&](const PellionXMLTimeElement& t) {
        // A time that was never given must stay zero; adding the offset would make it look like a
        // real one.
        if (t.Time().IsZero())
            return NGPSTime();
        return t.TimeSystem() == PellionXMLTimeElement::kLocal ? t.Time() + offset : t.Time();
    };
    site.start = shifted(start_);
    site.end = shifted(stop_);
    const std::string marker = Marker();
    site.notes.clear();
    if (note_ != 0) {
        // A note that is referred to but deleted, superceded or absent fails the whole site,
        // whereas a point with no reference gets a note of its marker alone, if it has one.
        const PellionXMLNoteElement* note = Find<PellionXMLNoteElement>(list, note_, true);
        if (!note)
            return false;
        site.notes.emplace_back(note->TimeStamp(), (note->Text() + marker).c_str(), pointId_.Text().c_str());
    } else if (!marker.empty()) {
        site.notes.emplace_back(TimeStamp(), marker.c_str(), pointId_.Text().c_str());
    }
    // Here the walk runs forward, and the first current record that is not a point decides the
    // result, even when it returns false.
    for (const auto& r : list)
        if (r->Sequence() == antennaHeight_ && r->IsCurrent() && !IsPoint(*r))
            return r->FillSiteObs(list, site, file);
    return false;
}

// Makes a note from the marker alone for a point whose note reference is 0 or leads nowhere. A
// record found under that number blocks it even when deleted, since the search asks for neither a
// current record nor a certain type.
bool PellionXMLPointObservationElement::MakeEntryNote(const JobRecordList& list, NNote& note) const
{
    if (note_ != 0) {
        const PellionXMLChronologicalElement* any = nullptr;
        Find<PellionXMLChronologicalElement>(list, note_, false, &any);
        if (any)
            return false;
    }
    const std::string marker = Marker();
    if (marker.empty())
        return false;
    note = NNote(TimeStamp(), marker.c_str(), pointId_.Text().c_str());
    return true;
}

PellionXMLAntennaHeightElement::PellionXMLAntennaHeightElement() : PellionXMLChronologicalElement("GpsAntennaHeight")
{
    AddChild(height_);
    AddChild(method_);
}

void PellionXMLAntennaHeightElement::SetAttributes(const JobAttributes& a)
{
    PellionXMLChronologicalElement::SetAttributes(a);
    antenna_ = Reference(a, "Antenna");
}

bool PellionXMLAntennaHeightElement::IsValid() const
{
    return PellionXMLChronologicalElement::IsValid() && antenna_ != 0 && method_.IsValid();
}

bool PellionXMLAntennaHeightElement::FillSiteObs(const JobRecordList&, PellionSiteObs& site, std::string&) const
{
    if (!IsValid())
        return false;
    NAntennaModel antenna;
    // The method, not the antenna record, picks the model: slant gets radius 0.1 and vertical gets
    // 0. "true" keeps the default model, and an unknown method has already failed IsValid.
    if (method_.Code() == 0 || method_.Code() == 1) {
        antenna.name = NCString(method_.Code() == 0 ? "Pellion_Slant" : "Pellion_Vert");
        antenna.ngsId = NCString("ZKT PELLION");
        antenna.radius = method_.Code() == 0 ? 0.1f : 0.0f;
        antenna.verticalOffset = 0.0f;
    }
    site.antenna = antenna;
    site.antennaHeight = static_cast<float>(height_.Value());
    return true;
}

PellionXMLAntennaElement::PellionXMLAntennaElement() : PellionXMLChronologicalElement("GpsAntenna")
{
    for (PellionXMLElement* c :
         std::initializer_list<PellionXMLElement*>{&make_, &model_, &description_, &radius_, &slant_, &vertical_})
        AddChild(*c);
}

bool PellionXMLAntennaElement::IsValid() const
{
    // The limit counts UTF-8 bytes, not characters; 16 pass, 17 do not, and empty texts are
    // accepted.
    return PellionXMLChronologicalElement::IsValid() && make_.Text().size() <= 16 && model_.Text().size() <= 16;
}

bool PellionXMLAntennaElement::FillSiteObs(const JobRecordList&, PellionSiteObs& site, std::string&) const
{
    if (!IsValid())
        return false;
    site.antenna = NAntennaModel(make_.Text().c_str());
    return true;
}

PellionXMLSettingsElement::PellionXMLSettingsElement() : PellionXMLChronologicalElement("GpsSettings") { AddChild(fileName_); }

bool PellionXMLSettingsElement::GetDataFileName(const JobRecordList&, std::string& name) const
{
    name = fileName_.Text();
    // An empty name reports failure so that the point's search goes on to an earlier record.
    return !name.empty();
}

void PellionXMLReceiverElement::SetAttributes(const JobAttributes& a)
{
    PellionXMLChronologicalElement::SetAttributes(a);
    antenna_ = Reference(a, "Antenna");
}

PellionXMLTrackingStatusElement::PellionXMLTrackingStatusElement() : PellionXMLChronologicalElement("GpsTrackingStatus") { AddChild(gpsTime_); }

void PellionXMLTrackingStatusElement::SetAttributes(const JobAttributes& a)
{
    PellionXMLChronologicalElement::SetAttributes(a);
    receiver_ = Reference(a, "Receiver");
}

bool PellionXMLTrackingStatusElement::IsValid() const
{
    return PellionXMLChronologicalElement::IsValid() && gpsTime_.TimeSystem() == PellionXMLTimeElement::kGps && receiver_ != 0;
}

PellionXMLOffsetElement::PellionXMLOffsetElement() : PellionXMLChronologicalElement("GpsTimeOffset")
{
    AddChild(gpsTime_);
    AddChild(localTime_);
}

bool PellionXMLOffsetElement::IsValid() const
{
    return PellionXMLChronologicalElement::IsValid() && gpsTime_.TimeSystem() == PellionXMLTimeElement::kGps;
}

PellionXMLNoteElement::PellionXMLNoteElement() : PellionXMLChronologicalElement("Note") { AddChild(text_); }

void PellionXMLNoteElement::SetAttributes(const JobAttributes& a)
{
    PellionXMLChronologicalElement::SetAttributes(a);
    owner_ = Reference(a, "Owner");
}

// Returns whether a data file was found through the owner. If the owner is a point, the note also
// takes its point id and its marker, even when that point yields no file.
bool PellionXMLNoteElement::FillNote(const JobRecordList& list, NNote& note, std::string& file) const
{
    note = NNote(IsValid() ? TimeStamp() : NGPSTime(), text_.Text().c_str(), "");
    bool found = false;
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        const PellionXMLChronologicalElement& r = **it;
        if (r.Sequence() < owner_)
            break;
        if (r.Sequence() != owner_ || !r.IsCurrent())
            continue;
        found = r.GetDataFileName(list, file);
        if (auto* point = dynamic_cast<const PellionXMLPointObservationElement*>(&r)) {
            note.Second() = NCString(point->PointId().c_str());
            // The marker is always added here, so "abc" on a point with neither code becomes
            // "abc", 0x13, "54".
            note.First() = NCString((text_.Text() + point->Marker(true)).c_str());
        }
        // Without a file name the walk tries earlier current records with the owner's Sequence.
        if (found)
            break;
    }
    return found;
}

double GetTimeOffset(const JobRecordList& list)
{
    bool haveStatus = false;
    double d = 0;
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        // An offset record wins over any tracking status, even a later one, so the walk cannot
        // stop at the first status it meets.
        if (auto* offset = dynamic_cast<const PellionXMLOffsetElement*>(it->get()))
            return offset->GpsTime() - offset->LocalTime();
        if (auto* status = dynamic_cast<const PellionXMLTrackingStatusElement*>(it->get()); status && !haveStatus) {
            haveStatus = true;
            // The status has no local time element; its own TimeStamp, read as local time, stands
            // in. haveStatus keeps the latest status from being replaced by earlier ones.
            d = status->GpsTime() - status->TimeStamp();
        }
    }
    return d;
}

}  // namespace kestrova
