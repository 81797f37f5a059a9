#pragma once
// The log parser framework: a family's parser frames raw records in a byte
// stream, the family's builder turns each into a decoded log, and the driver
// (GetNextLog) skips records that cannot be built and filters the rest by masks.

#include <cstdint>
#include <istream>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "classlib/base/orbexception.h"
#include "indep/parser/parlogab/bytesrc.h"

// A decoded record. Families derive it once for the family and once for their
// almanac logs.
class VLogData {
public:
    VLogData(int family, int kind, int logType) : family_(family), kind_(kind), logType_(logType) {}
    virtual ~VLogData() = default;
    // Logs that hold one record per satellite step to the next one here.
    virtual bool Next() { return false; }

    int GetFamily() const { return family_; }
    int GetKind() const { return kind_; }
    int GetLogType() const { return logType_; }

private:
    int family_;
    int kind_;
    int logType_;
};

// Thrown by builders and log constructors for a record that cannot be used;
// only the driver catches it, and skips the record.
class VXLogData : public OrbelleException {
public:
    VXLogData(int logType, int kind, int family) : logType(logType), kind(kind), family(family) {}
    std::string Describe() const override {
        return "A record of log type " + std::to_string(logType) + " is damaged and was skipped.";
    }
    int logType;
    int kind;
    int family;
};

struct VLogMaskStruct {
    uint32_t logType = 0;
    uint32_t kind = 0;
    friend bool operator==(const VLogMaskStruct&, const VLogMaskStruct&) = default;
};

// Largest binary message, and longest text line of most families.
constexpr int kLogRecordSize = 4500;
// Size of the raw record buffer: room for a full-constellation OEM4-style text
// almanac, which is one line longer than kLogRecordSize.
constexpr int kLogRecordBuffer = 16384;

// One entry of a family's creator table: the log type and the function that
// decodes a record of that type into a new log.
struct VLogCreator {
    int logType;
    std::unique_ptr<VLogData> (*create)(int kind, const char* record, int length);
};

class VLogBuilderAbstract {
public:
    virtual ~VLogBuilderAbstract() = default;
    // A decoded log, or null when the record is of no type the family decodes.
    // A record of a known type that fails its checks throws VXLogData.
    virtual std::unique_ptr<VLogData> Build(int kind, const char* record, int length) = 0;

protected:
    // Calls the creator of logType from a table ended by endType; null when
    // the table has none.
    static std::unique_ptr<VLogData> CreateFromTable(const VLogCreator* table, int endType, int logType,
                                                     int kind, const char* record, int length);
};

class VLogParserAbstract {
public:
    static constexpr int64_t kNoPosition = std::numeric_limits<int32_t>::max();

    VLogParserAbstract(std::istream* stream, int ownership, int64_t limitPosition);
    VLogParserAbstract(const VLogParserAbstract&) = delete;
    VLogParserAbstract& operator=(const VLogParserAbstract&) = delete;
    virtual ~VLogParserAbstract();

    virtual void Reset() { lastPosition_ = kNoPosition; }

    // The next decoded log that passes the masks, or null at the end.
    std::unique_ptr<VLogData> GetNextLog();
    // Records of a type the masks pass that failed their checks and were
    // skipped since the stream was set.
    int GetDamagedRecords() const { return damagedRecords_; }
    // Where each of them lies: the offset of the byte where its framing
    // began (for text families, the line feed ending its first line).
    const std::vector<int64_t>& GetDamagedPositions() const { return damagedPositions_; }

    void AddMask(const VLogMaskStruct& mask);
    void RemoveMask(const VLogMaskStruct& mask);
    void ClearMasks() { masks_.clear(); }
    const std::vector<VLogMaskStruct>& GetMasks() const { return masks_; }

    // Takes a stream to read from its current position; framing starts afresh.
    void SetStream(std::istream* stream, int ownership);
    void OwnsStream(bool owns) { ownsStream_ = owns; }
    std::istream* GetStream() const { return stream_; }
    // Offset of the next byte framing will look at.
    int64_t Tell() const { return source_.Position(); }

    VLogBuilderAbstract* GetBuilder();

protected:
    virtual std::unique_ptr<VLogBuilderAbstract> CreateBuilder() = 0;
    // Frames the next raw record into record (kLogRecordBuffer bytes) and sets its
    // length and kind; at the end of the data both are 0.
    virtual void ReadRecord(int* length, char* record, int* kind) = 0;

    VByteSource& Source() { return source_; }
    bool AtLimit() const { return source_.Position() >= limitPosition_; }

    // Scans on to the next byte of `starts` and calls frame(byte) with the
    // source just past it; a frame that fails goes back there and scanning
    // goes on. True once a frame succeeds; false at the end, at the limit, or
    // at a start framed before (no progress left).
    template <class Frame>
    bool ScanToRecord(std::string_view starts, Frame frame) {
        for (;;) {
            // A byte is only ever looked at short of the limit.
            source_.SkipToAny(starts, limitPosition_ - 1);
            const int c = source_.Get();
            if (c == VByteSource::kEnd)
                return false;
            const int64_t p = source_.Position();
            if (AtLimit())
                return false;
            if (starts.find(static_cast<char>(c)) == std::string_view::npos)
                continue;
            if (p == lastPosition_)
                return false;
            lastPosition_ = p;
            if (frame(c))
                return true;
            source_.Seek(lastPosition_);
        }
    }

    // Copies the rest of the text line into record from at, stopping after
    // the line feed (not copied) or once record holds limit characters, and
    // ends it with a NUL; returns the bytes taken from the source.
    int ReadRestOfLine(char* record, int at, int limit) {
        int copied = 0;
        const int taken = source_.TakeLine(record + at, limit - at, &copied);
        record[at + copied] = '\0';
        return taken;
    }

    int64_t lastPosition_ = kNoPosition;

private:
    bool Passes(int logType, int kind) const;

    std::istream* stream_ = nullptr;
    bool ownsStream_ = false;
    VByteSource source_;
    std::vector<VLogMaskStruct> masks_;
    int64_t limitPosition_;
    std::unique_ptr<VLogBuilderAbstract> builder_;
    // Framing fills it before a builder reads it: not cleared, since a
    // factory makes a parser per family to probe each file.
    std::unique_ptr<char[]> record_;
    int damagedRecords_ = 0;
    std::vector<int64_t> damagedPositions_;
};
