#pragma once
// The text pieces every RINEX writer shares: the buffered output file, the
// calendar form of an epoch, satellite labels, header lines with their labels
// in columns 61 to 80, COMMENT lines and FORTRAN D-format numbers.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "classlib/gnss/ngpstime.h"

namespace os {
class StagedFile;
}

namespace kestrova {

// A text file written through a buffer beside its name and put in place
// only by Commit: until then a file of that name stays as it was, and one
// dropped uncommitted leaves nothing behind. Write failures are kept and
// reported by Flush, Close and Commit, so a truncated file never counts as
// written.
class RinexTextFile {
public:
    RinexTextFile();
    ~RinexTextFile();
    RinexTextFile(const RinexTextFile&) = delete;
    RinexTextFile& operator=(const RinexTextFile&) = delete;

    // Starts the file beside `path`. False when it cannot (Error says why).
    bool Create(const std::string& path);
    bool IsOpen() const { return fd_ >= 0; }
    const std::string& Path() const { return path_; }

    void Append(std::string_view text);
    void Printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // A header line: `content` padded or cut to 60 columns, then the label
    // padded to 20.
    void HeaderLine(std::string_view content, std::string_view label);

    // Writes the buffer out; false once any write has failed.
    bool Flush();
    // Writes out what is buffered; false when anything was lost. The file
    // is whole but not yet in place.
    bool Close();
    // Closes and puts the whole file in place of `path`, flushed to disk;
    // false when anything was lost (nothing is replaced then).
    bool Commit();
    // Commits the files as one, each flushed to disk before any is put in
    // place (os::StagedFile::CommitTogether); the one that failed, else null.
    static RinexTextFile* CommitTogether(const std::vector<RinexTextFile*>& files);
    // errno of the first failed write (ENOSPC for a full disk, EFBIG past
    // the file size limit), else 0.
    int Error() const { return error_; }
    // Bytes handed to the file so far (flushed or buffered).
    uint64_t Written() const { return written_ + buffer_.size(); }

private:
    void Write(std::string_view text);

    static constexpr size_t kBufferSize = 1 << 16;
    std::unique_ptr<os::StagedFile> staged_;
    std::string path_;
    int fd_ = -1;  // the staged file's, while it is written
    std::string buffer_;
    uint64_t written_ = 0;
    int error_ = 0;
};

// The calendar form of a GPS time, rounded to 1e-7 s first so that seconds
// never print as 60.
struct EpochCalendar {
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    double seconds = 0;
    int TwoDigitYear() const { return year % 100; }
};
EpochCalendar CalendarOf(const NGPSTime& time);

// The system letter and number of a satellite as RINEX writes it: G for 1-32,
// R and the slot for 38-61, U for any other number.
char SatelliteSystem(int satellite);
int SatelliteLabelNumber(int satellite);

// Appends `value` in FORTRAN D form, right-aligned in `width` characters,
// with `decimals` digits after the dot and no digit before it
// (0.5 -> "+.5000D+00" in D12.4; 0 -> ".0000D+00").
void AppendDNumber(std::string& text, double value, int width, int decimals);

// COMMENT lines of a comment text: lines of at most 60 characters, a line
// also ending at a carriage return (skipped, with a line feed right after
// it); at most 600 characters are consumed.
void WriteCommentLines(RinexTextFile& file, std::string_view comments);

}  // namespace kestrova
