#pragma once
// The VMX block of the total stations and data collectors: STX CR LF, the
// file's lines ended by CR LF, then ETX, the checksum as five digits and
// CR LF. The checksum is the 16-bit sum of the lines' bytes except CR, LF,
// STX, ETX and NUL. Lines are records whose first two characters give the
// type: "00" a header line, "10", "28", "39" job lines with the job name in
// characters 5 to 20.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os/stagedfile.h"

namespace nerabell {

inline constexpr uint8_t kVmxStx = 0x02;
inline constexpr uint8_t kVmxEtx = 0x03;
// The longest line kept, as the instrument's own buffer.
inline constexpr size_t kVmxLineBuffer = 2048;

uint16_t VmxChecksum(std::string_view bytes, uint16_t sum = 0);
// "\x03" and the checksum as five digits, CR LF.
std::string VmxTrailer(uint16_t sum);
// The number behind a line's ETX (NULs skipped, at most five digits).
std::optional<uint32_t> VmxTrailerValue(std::string_view line);

bool IsVmxHeaderLine(std::string_view line);
bool IsVmxJobLine(std::string_view line);
// Characters 5 to 20 of a job line (fewer when the line is shorter).
std::string VmxJobName(std::string_view line);

// A free file name for a job in `folder` (ending in '/'): the name lower
// cased, cut to the allowed characters, ".vmx"; a taken name is counted up
// (job, job1 … job9, jo10). `taken` says whether a path is in use. Empty
// when no free name was found.
std::string MakeJobFileName(const std::string& folder, std::string_view jobName,
                            const std::function<bool(const std::string&)>& taken);

// The receiving side of a VMX block after its STX: lines in, job files out.
// Each job goes to a file of its own in the folder, written beside its
// final name and put in place when the block ends, so a cancelled or broken
// transfer leaves no partial job under a final name.
class VmxJobWriter {
public:
    enum class Result { More, Verified, BadChecksum, FileError, LineTooLong };

    // `destination`: the file for the first job when `useJobName` is false.
    // `confirmReplace` is asked before the first job replaces an existing
    // destination; false stores that job under its job name instead.
    VmxJobWriter(std::string folder, std::string destination, bool useJobName,
                 std::function<bool(const std::string&)> confirmReplace);
    ~VmxJobWriter();

    // One line with its line end (LF, mostly CR LF). After Verified or
    // BadChecksum the files are in place; BadChecksum also wrote a warning
    // line into the last job file.
    Result Line(std::string_view line);
    // Line for a line that has not ended within the line buffer.
    Result Overflow() { return Result::LineTooLong; }

    uint16_t Checksum() const { return checksum_; }
    uint32_t ReceivedChecksum() const { return received_; }
    int32_t RecordCount() const { return records_; }
    const std::string& JobName() const { return jobName_; }
    const std::vector<std::string>& ReceivedFiles() const { return files_; }
    const std::string& Error() const { return error_; }

private:
    bool StartJob(std::string_view line);
    bool CloseJob();
    bool Write(std::string_view bytes);
    bool CommitAll();

    std::string folder_, destination_;
    bool useJobName_, firstJob_ = true;
    std::function<bool(const std::string&)> confirmReplace_;
    std::string header_, jobName_;
    std::FILE* file_ = nullptr;
    std::vector<std::unique_ptr<os::StagedFile>> staged_;
    std::vector<std::string> paths_;  // final names, beside staged_
    std::set<std::string> reserved_;
    std::vector<std::string> files_;
    uint16_t checksum_ = 0;
    uint32_t received_ = 0;
    int32_t records_ = 0;
    std::string error_;
};

}  // namespace nerabell
