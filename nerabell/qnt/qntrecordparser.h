#pragma once
// The record parser of QNT observation files: the bytes of a download are
// cut into typed records of fixed lengths, checked, queued, and written to
// the local file batch by batch (a Phase record closes a batch). At the end
// of the download the file must carry a site record; when the receiver sent
// none, the user is offered a dummy one built from the observation times.

#include <cstdint>
#include <cstdio>
#include <deque>
#include <vector>

#include "nerabell/core/interfaces.h"

namespace nerabell {

// Record types and their lengths (type byte included); 0 for an invalid type.
inline constexpr uint8_t kQntPhase = 1;
inline constexpr uint8_t kQntStaticList = 5;
inline constexpr uint8_t kQntKinematicList = 6;
uint32_t QntRecordLength(uint8_t type);

inline constexpr uint32_t kQntSiteRecordLength = 62;
inline constexpr size_t kQntPositionBlock = 12;

// A GPS time as weeks and seconds of week, ordered by its GPS seconds.
struct QntPhaseTime {
    uint16_t week = 0;
    uint32_t seconds = 0;
    int64_t Total() const { return int64_t{week} * 604800 + seconds; }
};

// The dummy site record built from the first, second (the first later one)
// and last phase times and the last position block.
std::vector<uint8_t> MakeDummySiteRecord(const QntPhaseTime& first, const QntPhaseTime& second,
                                         const QntPhaseTime& last, const uint8_t (&position)[kQntPositionBlock]);

class QNTRecordParser {
public:
    // False for an invalid type byte or a second byte that is not 0; the
    // bytes before it were taken. A failed write also gives false and sets
    // WriteFailed.
    bool Feed(const uint8_t* bytes, size_t count, std::FILE* file);
    // Writes what is still queued and makes sure the file has a site record
    // (asking about a dummy one when `ask`). False when the file should not
    // be kept: dummy declined, too few phase records, or a failed write.
    bool Finish(std::FILE* file, bool ask, IPrompt* prompt);
    // Drops every queued record unwritten.
    void Discard();

    bool WriteFailed() const { return writeFailed_; }
    bool SiteSeen() const { return siteSeen_; }

private:
    struct Record {
        std::vector<uint8_t> bytes;  // reserved to the record's length
        uint32_t length = 0;
        bool Full() const { return bytes.size() == length; }
    };

    void RecordDone(std::FILE* file);
    void Flush(std::FILE* file);
    void Write(const Record& record, std::FILE* file);

    std::deque<Record> current_;  // since the last flush, oldest first
    std::deque<Record> held_;     // the batch before
    bool siteSeen_ = false;
    bool firstSeen_ = false, secondSeen_ = false;
    QntPhaseTime first_, second_, last_;
    uint8_t lastPosition_[kQntPositionBlock] = {};
    bool writeFailed_ = false;
};

}  // namespace nerabell
