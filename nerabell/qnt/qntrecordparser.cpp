/*
 * Turns a byte stream that arrives in chunks of any size into whole records and writes them one
 * batch late. Feed collects bytes in the last record of current_ and hands each full one to
 * RecordDone, which notes times and position and calls Flush to move the batches on. Finish comes
 * once the data has ended: it empties both queues and, if no site record came, adds one made from
 * the noted times.
 */
#include "nerabell/qnt/qntrecordparser.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "classlib/base/bytefield.h"
#include "nerabell/objects/promptgroup.h"
#include "nerabell/objects/texts.h"

namespace nerabell {

namespace {

constexpr uint32_t kTextWarning = 1003;
constexpr uint32_t kTextAddDummySite = 3091;
constexpr uint32_t kTextNotEnoughForSite = 3092;
constexpr uint32_t kTextDummySiteName = 3094;

}  // namespace

// Valid lengths are all above 1, so a record holding just its type byte is never full, and Feed
// always gets to check the second byte.
uint32_t QntRecordLength(uint8_t type) {
    switch (type) {
        case 1: return 116;  // Phase
        case 2: return 72;   // Ephemeris
        case 3: return 38;   // Almanac
        case 4: return 32;   // Ion
        case 5: return 62;   // StaticList
        case 6: return 62;   // KinematicList
        case 7: return 8;    // KinematicStart
        case 9: return 24;   // KinematicEnd
        default: return 0;
    }
}

std::vector<uint8_t> MakeDummySiteRecord(const QntPhaseTime& first, const QntPhaseTime& second,
                                         const QntPhaseTime& last, const uint8_t (&position)[kQntPositionBlock]) {
    using namespace std::chrono;
    std::vector<uint8_t> r(kQntSiteRecordLength, 0);
    r[0] = kQntStaticList;
    const std::string name = LoadText(kTextDummySiteName);
    // A name of up to 15 characters takes its terminator along; a longer one fills all 16 bytes
    // without one and stops short of the year at offset 18.
    std::memcpy(&r[2], name.data(), std::min<size_t>(name.size() + 1, 16));

    // GPS time has no leap seconds: days and seconds from 6 January 1980.
    const int64_t t0 = first.Total();
    // Week 2000 with 3661 seconds is 14000 whole days, which gives 6 May 2018, and 3661 seconds of
    // the day, stored as minute 1 and hour 1.
    const sys_days day = sys_days{year{1980} / January / 6} + days{t0 / 86400};
    const year_month_day date{day};
    const int64_t ofDay = t0 % 86400;
    bytefield::PutLE<uint16_t>(&r[18], static_cast<uint16_t>(static_cast<int>(date.year())));
    r[20] = static_cast<uint8_t>(ofDay / 60 % 60);
    r[21] = static_cast<uint8_t>(ofDay / 3600);
    r[22] = static_cast<uint8_t>(static_cast<unsigned>(date.day()));
    r[23] = static_cast<uint8_t>(static_cast<unsigned>(date.month()));

    // The caller guarantees second > first. Fields too small for the real
    // figures hold the largest value they can rather than a wrapped one.
    const int64_t interval = second.Total() - t0;
    // Times of 100, 115 and 205 seconds give an interval of 15 and 105 / 15 + 1 = 8 epochs. A last
    // time before the first counts as no time passed, which leaves one epoch.
    const int64_t epochs = std::max<int64_t>(last.Total() - t0, 0) / interval + 1;
    bytefield::PutLE<uint16_t>(&r[32], static_cast<uint16_t>(std::min<int64_t>(epochs, 0xFFFF)));
    r[34] = static_cast<uint8_t>(std::min<int64_t>(interval, 0xFF));
    for (size_t at : {35, 37, 39, 41})
        bytefield::PutLE<uint16_t>(&r[at], 0x8000);
    std::memcpy(&r[43], position, kQntPositionBlock);
    r[59] = 3;
    return r;
}

bool QNTRecordParser::Feed(const uint8_t* bytes, size_t count, std::FILE* file) {
    size_t at = 0;
    while (at < count) {
        // A record cut off by the end of a chunk waits at the back of current_, and the next call
        // goes on filling it.
        if (!current_.empty() && !current_.back().Full()) {
            Record& head = current_.back();
            if (head.bytes.size() == 1 && bytes[at] != 0)
                return false;
            // With 100 of a Phase record's 116 bytes held and 50 arriving, 16 are taken and the
            // other 34 start the next record.
            const size_t take = std::min<size_t>(head.length - head.bytes.size(), count - at);
            head.bytes.insert(head.bytes.end(), bytes + at, bytes + at + take);
            at += take;
            if (head.Full()) {
                RecordDone(file);
                if (writeFailed_)
                    return false;
            }
            continue;
        }
        const uint32_t length = QntRecordLength(bytes[at]);
        if (length == 0)
            return false;
        Record record;
        record.length = length;
        record.bytes.reserve(length);
        record.bytes.push_back(bytes[at++]);
        current_.push_back(std::move(record));
    }
    return true;
}

void QNTRecordParser::RecordDone(std::FILE* file) {
    const std::vector<uint8_t>& r = current_.back().bytes;
    switch (r[0]) {
        case kQntPhase: {
            const QntPhaseTime time{bytefield::GetLE<uint16_t>(&r[2]), bytefield::GetLE<uint32_t>(&r[4])};
            if (!firstSeen_) {
                first_ = time;
                firstSeen_ = true;
            } else if (!secondSeen_ && time.Total() > first_.Total()) {
                // Only a later time gives an interval (equal times would divide by zero).
                second_ = time;
                secondSeen_ = true;
            }
            last_ = time;
            // Has to be copied before Flush, which moves the record r refers to out of current_.
            std::memcpy(lastPosition_, &r[104], kQntPositionBlock);
            Flush(file);
            break;
        }
        case kQntStaticList:
        case kQntKinematicList:
            siteSeen_ = true;
            // The first Flush moves the site record into held_ and the second writes it, so it
            // reaches the file at once instead of a batch later.
            Flush(file);
            Flush(file);
            break;
        default:
            break;
    }
}

void QNTRecordParser::Write(const Record& record, std::FILE* file) {
    // After one failure nothing more is written, so no record can follow a gap in the file. A null
    // file counts as a failure too.
    if (writeFailed_)
        return;
    if (!file || std::fwrite(record.bytes.data(), 1, record.bytes.size(), file) != record.bytes.size())
        writeFailed_ = true;
}

void QNTRecordParser::Flush(std::FILE* file) {
    for (const Record& record : held_)
        Write(record, file);
    held_ = std::move(current_);
    current_.clear();
}

// Only the queues are emptied: records already written stay in the file, and the noted times and
// flags stay set.
void QNTRecordParser::Discard() {
    held_.clear();
    current_.clear();
}

bool QNTRecordParser::Finish(std::FILE* file, bool ask, IPrompt* prompt) {
    // Every complete record still queued belongs to the file; only a
    // record cut short by the end of the data is left out.
    if (!current_.empty() && !current_.back().Full())
        current_.pop_back();
    // Two calls are needed: the first writes held_ and moves current_ there, the second writes
    // that last batch.
    Flush(file);
    Flush(file);
    if (writeFailed_)
        return false;
    if (siteSeen_)
        return true;
    if (ask && AskInGroup(prompt, LoadText(kTextWarning), {LoadText(kTextAddDummySite)},
                          prompt::kOk | prompt::kCancel) != kAnswerOk)
        return false;
    // Without a second, later time there is no interval to divide by in MakeDummySiteRecord.
    if (!secondSeen_) {
        AskInGroup(prompt, LoadText(kTextWarning), {LoadText(kTextNotEnoughForSite)}, prompt::kOk);
        return false;
    }
    Record site;
    site.bytes = MakeDummySiteRecord(first_, second_, last_, lastPosition_);
    site.length = kQntSiteRecordLength;
    Write(site, file);
    siteSeen_ = !writeFailed_;
    return !writeFailed_;
}

}  // namespace nerabell
