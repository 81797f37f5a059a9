#pragma once
// The records of a job XML file. Each record object reads its attributes,
// child elements and texts as the parser reaches them; a point observation
// then gathers from the other records of the file (found by their Sequence
// numbers) what a site occupation needs: its data file, antenna and height,
// GPS times and a note.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "classlib/gnss/nmodel.h"

namespace kestrova {

// Attributes of one start tag, already converted to UTF-8.
using JobAttributes = std::map<std::string, std::string>;

// A site occupation of the Pellion family: an NSiteObs with notes.
class PellionSiteObs : public NSiteObs {
public:
    bool HasNotes() const override { return !notes.empty(); }
    NCTList<NNote> GetNotes() const override;
    void SetNotes(const NCTList<NNote>& list) override;
    std::vector<NNote> notes;
};

class PellionXMLElement {
public:
    explicit PellionXMLElement(std::string name) : name_(std::move(name)) {}
    virtual ~PellionXMLElement() = default;
    const std::string& Name() const { return name_; }

    virtual void StartElement(const std::string& name, const JobAttributes& attributes) = 0;
    virtual void Characters(const std::string& text);
    virtual void EndElement(const std::string& name);
    virtual void SetAttributes(const JobAttributes&) {}
    virtual bool IsValid() const { return !name_.empty(); }

protected:
    PellionXMLElement* child_ = nullptr;

private:
    std::string name_;
};

class PellionXMLTextElement : public PellionXMLElement {
public:
    using PellionXMLElement::PellionXMLElement;
    void StartElement(const std::string&, const JobAttributes&) override {}
    void SetAttributes(const JobAttributes&) override { text_.clear(); }
    // The parser may report one text in pieces (at entity references).
    void Characters(const std::string& text) override { text_ += text; }
    const std::string& Text() const { return text_; }

private:
    std::string text_;
};

class PellionXMLMeasuredElement : public PellionXMLElement {
public:
    using PellionXMLElement::PellionXMLElement;
    void StartElement(const std::string&, const JobAttributes& a) override { SetAttributes(a); }
    void SetAttributes(const JobAttributes&) override { text_.clear(); }
    void Characters(const std::string& text) override;
    double Value() const { return value_; }

private:
    std::string text_;
    double value_ = 0;
};

// An element whose one attribute picks a code from a list of values; the
// code past the list stands for "none of them".
class PellionXMLChoiceElement : public PellionXMLElement {
public:
    PellionXMLChoiceElement(std::string name, std::string attribute, std::vector<std::string> values)
        : PellionXMLElement(std::move(name)), attribute_(std::move(attribute)), values_(std::move(values)),
          code_(static_cast<int>(values_.size()))
    {
    }
    void StartElement(const std::string&, const JobAttributes& a) override { SetAttributes(a); }
    void SetAttributes(const JobAttributes& a) override;
    bool IsValid() const override { return code_ != static_cast<int>(values_.size()); }
    int Code() const { return code_; }

private:
    std::string attribute_;
    std::vector<std::string> values_;
    int code_;
};

// Method: "slant" 0, "vertical" 1, "true" 2, else 3.
class PellionXMLMethodElement : public PellionXMLChoiceElement {
public:
    PellionXMLMethodElement() : PellionXMLChoiceElement("Method", "Method", {"slant", "vertical", "true"}) {}
};

// Initialization Type: "static" 0 ... "other" 4, else 5.
class PellionXMLInitElement : public PellionXMLChoiceElement {
public:
    PellionXMLInitElement()
        : PellionXMLChoiceElement("Initialization", "Type", {"static", "coordinates", "vector", "re-init", "other"})
    {
    }
};

// KnownPoint Type: "known" 0 ... "other" 3, else 4.
class PellionXMLKnownPtElement : public PellionXMLChoiceElement {
public:
    PellionXMLKnownPtElement() : PellionXMLChoiceElement("KnownPoint", "Type", {"known", "new", "revisit", "other"}) {}
};

class PellionXMLTimeElement : public PellionXMLElement {
public:
    enum System { kGps = 0, kLocal = 1, kOther = 2 };
    using PellionXMLElement::PellionXMLElement;
    void StartElement(const std::string&, const JobAttributes& a) override { SetAttributes(a); }
    void SetAttributes(const JobAttributes& a) override;
    void Characters(const std::string& text) override;
    bool IsValid() const override { return system_ != kOther; }
    int TimeSystem() const { return system_; }
    const NGPSTime& Time() const { return time_; }

    // "week:seconds"; zero for anything that is no valid GPS time.
    static NGPSTime ParseGps(const std::string& text);
    // Year, month, day, hour, minute, second separated by '-', ' ' or ':'.
    static NGPSTime ParseLocal(const std::string& text);

private:
    int system_ = kOther;
    std::string text_;
    NGPSTime time_;
};

class PellionXMLChronologicalElement;
using JobRecordList = std::vector<std::unique_ptr<PellionXMLChronologicalElement>>;

// A top-level record: Sequence, State and TimeStamp, and named children.
class PellionXMLChronologicalElement : public PellionXMLElement {
public:
    enum State { kOriginal = 0, kUpdated = 1, kEdited = 2, kDeleted = 3, kSuperceded = 4 };
    using PellionXMLElement::PellionXMLElement;

    void StartElement(const std::string& name, const JobAttributes& attributes) override;
    void SetAttributes(const JobAttributes& a) override;
    bool IsValid() const override { return PellionXMLElement::IsValid() && sequence_ != 0; }
    bool IsCurrent() const { return state_ < kDeleted; }
    int32_t Sequence() const { return sequence_; }
    const NGPSTime& TimeStamp() const { return timeStamp_; }

    virtual bool FillSiteObs(const JobRecordList&, PellionSiteObs&, std::string&) const { return false; }
    virtual bool GetDataFileName(const JobRecordList&, std::string& name) const
    {
        name.clear();
        return false;
    }

    // The record for a start tag's name, or null for a name that is no record.
    static std::unique_ptr<PellionXMLChronologicalElement> Make(const std::string& name);

protected:
    void AddChild(PellionXMLElement& child) { children_[child.Name()] = &child; }
    static int32_t Reference(const JobAttributes& a, const char* name);

private:
    int32_t sequence_ = 0;
    int state_ = kOriginal;
    NGPSTime timeStamp_;
    std::map<std::string, PellionXMLElement*> children_;
};

class PellionXMLPointObservationElement : public PellionXMLChronologicalElement {
public:
    PellionXMLPointObservationElement();
    void SetAttributes(const JobAttributes& a) override;
    bool IsValid() const override;
    bool FillSiteObs(const JobRecordList& list, PellionSiteObs& site, std::string& file) const override;
    bool GetDataFileName(const JobRecordList& list, std::string& name) const override;
    bool MakeEntryNote(const JobRecordList& list, NNote& note) const;
    // 0x13 and the Initialization and KnownPoint digits; empty when neither
    // is set (unless `always`).
    std::string Marker(bool always = false) const;
    const std::string& PointId() const { return pointId_.Text(); }

private:
    PellionXMLTextElement pointId_{"PointId"}, description_{"Description"};
    PellionXMLInitElement init_;
    PellionXMLKnownPtElement known_;
    PellionXMLTimeElement start_{"StartTime"}, stop_{"StopTime"};
    int32_t antennaHeight_ = 0, settings_ = 0, receiver_ = 0, note_ = 0;
};

class PellionXMLAntennaHeightElement : public PellionXMLChronologicalElement {
public:
    PellionXMLAntennaHeightElement();
    void SetAttributes(const JobAttributes& a) override;
    bool IsValid() const override;
    bool FillSiteObs(const JobRecordList& list, PellionSiteObs& site, std::string& file) const override;

private:
    PellionXMLMeasuredElement height_{"Height"};
    PellionXMLMethodElement method_;
    int32_t antenna_ = 0;
};

class PellionXMLAntennaElement : public PellionXMLChronologicalElement {
public:
    PellionXMLAntennaElement();
    bool IsValid() const override;
    bool FillSiteObs(const JobRecordList& list, PellionSiteObs& site, std::string& file) const override;

private:
    PellionXMLTextElement make_{"Make"}, model_{"Model"}, description_{"Description"};
    PellionXMLMeasuredElement radius_{"Radius"}, slant_{"SlantOffset"}, vertical_{"VerticalOffset"};
};

class PellionXMLSettingsElement : public PellionXMLChronologicalElement {
public:
    PellionXMLSettingsElement();
    bool GetDataFileName(const JobRecordList& list, std::string& name) const override;

private:
    PellionXMLTextElement fileName_{"FileName"};
};

class PellionXMLReceiverElement : public PellionXMLChronologicalElement {
public:
    PellionXMLReceiverElement() : PellionXMLChronologicalElement("GpsReceiver") {}
    void SetAttributes(const JobAttributes& a) override;
    bool IsValid() const override { return PellionXMLChronologicalElement::IsValid() && antenna_ != 0; }

private:
    int32_t antenna_ = 0;
};

class PellionXMLTrackingStatusElement : public PellionXMLChronologicalElement {
public:
    PellionXMLTrackingStatusElement();
    void SetAttributes(const JobAttributes& a) override;
    bool IsValid() const override;
    const NGPSTime& GpsTime() const { return gpsTime_.Time(); }

private:
    PellionXMLTimeElement gpsTime_{"GpsTime"};
    int32_t receiver_ = 0;
};

class PellionXMLOffsetElement : public PellionXMLChronologicalElement {
public:
    PellionXMLOffsetElement();
    bool IsValid() const override;
    const NGPSTime& GpsTime() const { return gpsTime_.Time(); }
    const NGPSTime& LocalTime() const { return localTime_.Time(); }

private:
    PellionXMLTimeElement gpsTime_{"GpsTime"}, localTime_{"LocalTime"};
};

class PellionXMLNoteElement : public PellionXMLChronologicalElement {
public:
    PellionXMLNoteElement();
    void SetAttributes(const JobAttributes& a) override;
    bool FillNote(const JobRecordList& list, NNote& note, std::string& file) const;
    const std::string& Text() const { return text_.Text(); }

private:
    PellionXMLTextElement text_{"Text"};
    int32_t owner_ = 0;
};

// GPS minus local time from the last time-offset record, else the last
// tracking status; 0 without either.
double GetTimeOffset(const JobRecordList& list);

}  // namespace kestrova
