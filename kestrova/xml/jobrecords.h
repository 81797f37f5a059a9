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

class JobElement {
public:
    explicit JobElement(std::string name) : name_(std::move(name)) {}
    virtual ~JobElement() = default;
    const std::string& Name() const { return name_; }

    virtual void StartElement(const std::string& name, const JobAttributes& attributes) = 0;
    virtual void Characters(const std::string& text);
    virtual void EndElement(const std::string& name);
    virtual void SetAttributes(const JobAttributes&) {}
    virtual bool IsValid() const { return !name_.empty(); }

protected:
    JobElement* child_ = nullptr;

private:
    std::string name_;
};

class JobTextElement : public JobElement {
public:
    using JobElement::JobElement;
    void StartElement(const std::string&, const JobAttributes&) override {}
    void SetAttributes(const JobAttributes&) override { text_.clear(); }
    // The parser may report one text in pieces (at entity references).
    void Characters(const std::string& text) override { text_ += text; }
    const std::string& Text() const { return text_; }

private:
    std::string text_;
};

class JobMeasuredElement : public JobElement {
public:
    using JobElement::JobElement;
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
class JobChoiceElement : public JobElement {
public:
    JobChoiceElement(std::string name, std::string attribute, std::vector<std::string> values)
        : JobElement(std::move(name)), attribute_(std::move(attribute)), values_(std::move(values)),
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

class JobTimeElement : public JobElement {
public:
    enum System { kGps = 0, kLocal = 1, kOther = 2 };
    using JobElement::JobElement;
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

class JobRecord;
using JobRecordList = std::vector<std::unique_ptr<JobRecord>>;

// A top-level record: Sequence, State and TimeStamp, and named children.
class JobRecord : public JobElement {
public:
    enum State { kOriginal = 0, kUpdated = 1, kEdited = 2, kDeleted = 3, kSuperceded = 4 };
    using JobElement::JobElement;

    void StartElement(const std::string& name, const JobAttributes& attributes) override;
    void SetAttributes(const JobAttributes& a) override;
    bool IsValid() const override { return JobElement::IsValid() && sequence_ != 0; }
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
    static std::unique_ptr<JobRecord> Make(const std::string& name);

protected:
    void AddChild(JobElement& child) { children_[child.Name()] = &child; }
    static int32_t Reference(const JobAttributes& a, const char* name);

private:
    int32_t sequence_ = 0;
    int state_ = kOriginal;
    NGPSTime timeStamp_;
    std::map<std::string, JobElement*> children_;
};

class JobPointObservation : public JobRecord {
public:
    JobPointObservation();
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
    JobTextElement pointId_{"PointId"}, description_{"Description"};
    JobChoiceElement init_{"Initialization", "Type", {"static", "coordinates", "vector", "re-init", "other"}};
    JobChoiceElement known_{"KnownPoint", "Type", {"known", "new", "revisit", "other"}};
    JobTimeElement start_{"StartTime"}, stop_{"StopTime"};
    int32_t antennaHeight_ = 0, settings_ = 0, receiver_ = 0, note_ = 0;
};

class JobAntennaHeight : public JobRecord {
public:
    JobAntennaHeight();
    void SetAttributes(const JobAttributes& a) override;
    bool IsValid() const override;
    bool FillSiteObs(const JobRecordList& list, PellionSiteObs& site, std::string& file) const override;

private:
    JobMeasuredElement height_{"Height"};
    JobChoiceElement method_{"Method", "Method", {"slant", "vertical", "true"}};
    int32_t antenna_ = 0;
};

class JobAntenna : public JobRecord {
public:
    JobAntenna();
    bool IsValid() const override;
    bool FillSiteObs(const JobRecordList& list, PellionSiteObs& site, std::string& file) const override;

private:
    JobTextElement make_{"Make"}, model_{"Model"}, description_{"Description"};
    JobMeasuredElement radius_{"Radius"}, slant_{"SlantOffset"}, vertical_{"VerticalOffset"};
};

class JobSettings : public JobRecord {
public:
    JobSettings();
    bool GetDataFileName(const JobRecordList& list, std::string& name) const override;

private:
    JobTextElement fileName_{"FileName"};
};

class JobReceiver : public JobRecord {
public:
    JobReceiver() : JobRecord("GpsReceiver") {}
    void SetAttributes(const JobAttributes& a) override;
    bool IsValid() const override { return JobRecord::IsValid() && antenna_ != 0; }

private:
    int32_t antenna_ = 0;
};

class JobTrackingStatus : public JobRecord {
public:
    JobTrackingStatus();
    void SetAttributes(const JobAttributes& a) override;
    bool IsValid() const override;
    const NGPSTime& GpsTime() const { return gpsTime_.Time(); }

private:
    JobTimeElement gpsTime_{"GpsTime"};
    int32_t receiver_ = 0;
};

class JobTimeOffset : public JobRecord {
public:
    JobTimeOffset();
    bool IsValid() const override;
    const NGPSTime& GpsTime() const { return gpsTime_.Time(); }
    const NGPSTime& LocalTime() const { return localTime_.Time(); }

private:
    JobTimeElement gpsTime_{"GpsTime"}, localTime_{"LocalTime"};
};

class JobNote : public JobRecord {
public:
    JobNote();
    void SetAttributes(const JobAttributes& a) override;
    bool FillNote(const JobRecordList& list, NNote& note, std::string& file) const;
    const std::string& Text() const { return text_.Text(); }

private:
    JobTextElement text_{"Text"};
    int32_t owner_ = 0;
};

// GPS minus local time from the last time-offset record, else the last
// tracking status; 0 without either.
double GetTimeOffset(const JobRecordList& list);

}  // namespace kestrova
