/*
 * Drives a family's parser and builder until a wanted log turns up. GetNextLog lets ReadRecord
 * frame raw bytes into one reused buffer, hands them to the builder, and returns the log if the
 * masks pass it. A record that cannot be built sends the source back to lastPosition_, so a
 * family's framing has to set that for the records it delivers.
 */
#include "indep/parser/parlogab/parlogab.h"

#include <algorithm>

#include "indep/except/vxbase.h"

std::unique_ptr<VLogData> VLogBuilderAbstract::CreateFromTable(const VLogCreator* table, int endType,
                                                               int logType, int kind, const char* record,
                                                               int length) {
    // The end entry stops the loop before its creator is looked at, so that creator may be null.
    for (const VLogCreator* entry = table; entry->logType != endType; ++entry)
        if (entry->logType == logType)
            return entry->create(kind, record, length);
    return nullptr;
}

VLogParserAbstract::VLogParserAbstract(std::istream* stream, int ownership, int64_t limitPosition)
    : limitPosition_(limitPosition), record_(std::make_unique_for_overwrite<char[]>(kLogRecordBuffer)) {
    if (stream == nullptr)
        vThrowInvalidPtr(__FILE__, __LINE__, kXKindNullPointer);
    stream_ = stream;
    ownsStream_ = ownership != 0;
    source_.Attach(stream_);
}

VLogParserAbstract::~VLogParserAbstract() {
    if (ownsStream_)
        delete stream_;
}

void VLogParserAbstract::SetStream(std::istream* stream, int ownership) {
    if (stream == nullptr)
        vThrowInvalidPtr(__FILE__, __LINE__, kXKindNullPointer);
    // Setting the same stream again must not delete it, since it is attached again below.
    if (ownsStream_ && stream != stream_)
        delete stream_;
    stream_ = stream;
    ownsStream_ = ownership != 0;
    source_.Attach(stream_);
    lastPosition_ = 0;
    damagedRecords_ = 0;
    damagedPositions_.clear();
}

void VLogParserAbstract::AddMask(const VLogMaskStruct& mask) {
    if (std::find(masks_.begin(), masks_.end(), mask) == masks_.end())
        masks_.push_back(mask);
}

void VLogParserAbstract::RemoveMask(const VLogMaskStruct& mask) {
    // Taking out the last mask lets every record pass again, as an empty list filters nothing.
    masks_.erase(std::remove(masks_.begin(), masks_.end(), mask), masks_.end());
}

VLogBuilderAbstract* VLogParserAbstract::GetBuilder() {
    // CreateBuilder is pure virtual here, so the constructor cannot call it; the first use does.
    if (!builder_)
        builder_ = CreateBuilder();
    return builder_.get();
}

bool VLogParserAbstract::Passes(int logType, int kind) const {
    if (masks_.empty())
        return true;
    const VLogMaskStruct key{static_cast<uint32_t>(logType), static_cast<uint32_t>(kind)};
    return std::find(masks_.begin(), masks_.end(), key) != masks_.end();
}

std::unique_ptr<VLogData> VLogParserAbstract::GetNextLog() {
    for (;;) {
        int length = 0;
        int kind = 0;
        ReadRecord(&length, record_.get(), &kind);
        // Kind 0 alone ends the search, so a family cannot use 0 as the kind of a real record.
        if (kind == 0) {
            if (lastPosition_ != kNoPosition)
                source_.Seek(lastPosition_);
            return nullptr;
        }
        std::unique_ptr<VLogData> log;
        try {
            log = GetBuilder()->Build(kind, record_.get(), length);
        } catch (const VXLogData& damaged) {
            if (Passes(damaged.logType, kind)) {
                ++damagedRecords_;
                // lastPosition_ is just past the start byte: a start at offset 7 is kept as 8 and
                // reported as 7.
                damagedPositions_.push_back(lastPosition_ == kNoPosition ? source_.Position() : lastPosition_ - 1);
            }
            log.reset();
        }
        if (!log) {
            // Framing resumes where the family parser left its last position,
            // for most families just after the failed record's first byte.
            source_.Seek(lastPosition_);
            continue;
        }
        // A filtered record was whole, so scanning goes on behind it without going back.
        if (Passes(log->GetLogType(), kind))
            return log;
    }
}
