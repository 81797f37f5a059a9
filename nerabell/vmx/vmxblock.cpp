/*
 * Computes and reads the checksum trailer of a VMX block and splits a received block into job
 * files. Lines enter one by one through VmxJobWriter::Line, which sums them, remembers the latest
 * header, opens a staged file at a job line and judges the block at the trailer. Final names are
 * chosen when a job starts but taken when the trailer arrives, whether the sum is good or bad. The
 * running sum is not reset, so one writer serves one block.
 */
#include "nerabell/vmx/vmxblock.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "nerabell/objects/texts.h"

namespace nerabell {

namespace {

// Kept beside a-z and 0-9. Dot, slash and backslash are missing, so a job name cannot add a folder
// or an extension to the path.
constexpr std::string_view kJobNameMarks = "_^$~!#%&-{}()@'` ";
constexpr size_t kJobNameFirst = 5, kJobNameLength = 16;
// Names tried for one job before giving up.
constexpr int kMaxNameTries = 100000;
constexpr uint32_t kBlockTextBadChecksum = 3053;

// Capitals are refused; the caller lowers them first.
bool Allowed(char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || kJobNameMarks.find(c) != std::string_view::npos;
}

bool Digit(char c) { return c >= '0' && c <= '9'; }

std::string SystemError() { return std::strerror(errno); }

}  // namespace

// Passing the previous result as `sum` continues a block line by line. The sum wraps at 65536.
// Example: "10" and CR LF give 49 + 48 = 97.
uint16_t VmxChecksum(std::string_view bytes, uint16_t sum) {
    for (char ch : bytes) {
        const auto c = static_cast<uint8_t>(ch);
        if (c != '\r' && c != '\n' && c != kVmxStx && c != kVmxEtx && c != 0)
            sum = static_cast<uint16_t>(sum + c);
    }
    return sum;
}

std::string VmxTrailer(uint16_t sum) {
    char text[16];
    std::snprintf(text, sizeof text, "%c%05u\r\n", kVmxEtx, static_cast<unsigned>(sum));
    return text;
}

// The value stays 32 bits wide so that a trailer of 70000 cannot wrap and match a 16-bit sum by
// accident.
std::optional<uint32_t> VmxTrailerValue(std::string_view line) {
    if (line.empty() || static_cast<uint8_t>(line[0]) != kVmxEtx)
        return std::nullopt;
    uint32_t value = 0;
    int digits = 0;
    for (size_t i = 1; i < line.size() && digits < 5; ++i) {
        if (line[i] == '\0')
            continue;
        if (!Digit(line[i]))
            break;
        value = value * 10 + static_cast<uint32_t>(line[i] - '0');
        ++digits;
    }
    if (digits == 0)
        return std::nullopt;
    return value;
}

bool IsVmxHeaderLine(std::string_view line) { return line.substr(0, 2) == "00"; }

bool IsVmxJobLine(std::string_view line) {
    const std::string_view type = line.substr(0, 2);
    return type == "10" || type == "28" || type == "39";
}

// Padding spaces stay in the name; MakeJobFileName trims them. "10NMJX" with CR LF gives "X".
std::string VmxJobName(std::string_view line) {
    if (line.size() <= kJobNameFirst)
        return {};
    std::string name(line.substr(kJobNameFirst, kJobNameLength));
    // The line end is not part of a short line's name.
    while (!name.empty() && (name.back() == '\n' || name.back() == '\r'))
        name.pop_back();
    return name;
}

std::string MakeJobFileName(const std::string& folder, std::string_view jobName,
                            const std::function<bool(const std::string&)>& taken) {
    std::string name;
    for (char c : jobName) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (Allowed(c))
            name += c;
    }
    while (!name.empty() && name.back() == ' ')
        name.pop_back();
    // A name with nothing left would be hidden or empty.
    if (name.empty())
        name = "job";
    for (int tries = 0; tries < kMaxNameTries; ++tries) {
        const std::string candidate = folder + name + ".vmx";
        if (!taken(candidate))
            return candidate;
        if (!Digit(name.back()))
            name += '0';
        // Finds the run of digits at the end, which has at least one digit after the step above.
        size_t start = name.size();
        while (start > 0 && Digit(name[start - 1]))
            --start;
        const std::string digits = name.substr(start);
        // At most 18 digits are converted, as stoull throws on a number beyond 64 bits. Leading
        // zeros survive because the shorter result overwrites just the end: "road007" gives 8 and
        // then "road008", while "job9" gives "jo10".
        const std::string next = std::to_string(std::stoull(digits.size() > 18 ? digits.substr(digits.size() - 18)
                                                                                  : digits) +
                                                1);
        // The new number is written over the name's last characters; a
        // number longer than the whole name becomes the name.
        if (next.size() >= name.size())
            name = next;
        else
            name.replace(name.size() - next.size(), next.size(), next);
    }
    return {};
}

VmxJobWriter::VmxJobWriter(std::string folder, std::string destination, bool useJobName,
                           std::function<bool(const std::string&)> confirmReplace)
    : folder_(std::move(folder)),
      destination_(std::move(destination)),
      useJobName_(useJobName),
      confirmReplace_(std::move(confirmReplace)) {}

VmxJobWriter::~VmxJobWriter() {
    if (file_)
        std::fclose(file_);
}

bool VmxJobWriter::Write(std::string_view bytes) {
    // Without an open job the bytes are dropped and count as written.
    if (!file_ || bytes.empty())
        return true;
    if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) {
        error_ = SystemError();
        return false;
    }
    return true;
}

bool VmxJobWriter::CloseJob() {
    if (!file_)
        return true;
    // Buffered bytes may reach the disk only here, so a failed close is a failed write. The stream
    // is gone either way.
    const bool ok = std::fclose(file_) == 0;
    file_ = nullptr;
    if (!ok)
        error_ = SystemError();
    // Reached just when a job was open. The block's first header finds none, so the first job
    // keeps its claim to the destination.
    firstJob_ = false;
    return ok;
}

bool VmxJobWriter::StartJob(std::string_view line) {
    records_ = 1;
    jobName_ = VmxJobName(line);
    std::string path;
    // Staged jobs are not yet visible under their final names, so the names given out in this
    // block are checked as well as the disk.
    const auto taken = [this](const std::string& candidate) {
        std::error_code ec;
        return reserved_.count(candidate) != 0 || std::filesystem::exists(candidate, ec);
    };
    if (!useJobName_ && firstJob_ && !reserved_.count(destination_)) {
        std::error_code ec;
        // Without a callback an existing destination counts as refused.
        if (!std::filesystem::exists(destination_, ec) || (confirmReplace_ && confirmReplace_(destination_)))
            path = destination_;
    }
    if (path.empty())
        path = MakeJobFileName(folder_, jobName_, taken);
    if (path.empty()) {
        error_ = "no free file name for job " + jobName_;
        return false;
    }
    auto staged = std::make_unique<os::StagedFile>(path);
    if (!staged->Ready()) {
        error_ = staged->Error();
        return false;
    }
    file_ = staged->OpenStream();
    if (!file_) {
        error_ = SystemError();
        return false;
    }
    reserved_.insert(path);
    paths_.push_back(path);
    staged_.push_back(std::move(staged));
    return Write(header_);
}

bool VmxJobWriter::CommitAll() {
    // The stream must be closed before its file is put in place. A failed commit does not stop the
    // others, so files_ can hold jobs even when this returns false.
    bool ok = CloseJob();
    for (size_t i = 0; i < staged_.size(); ++i) {
        if (!staged_[i]->Commit()) {
            error_ = staged_[i]->Error();
            ok = false;
            continue;
        }
        files_.push_back(paths_[i]);
    }
    staged_.clear();
    paths_.clear();
    return ok;
}

VmxJobWriter::Result VmxJobWriter::Line(std::string_view line) {
    if (line.size() > kVmxLineBuffer)
        return Result::LineTooLong;
    ++records_;
    // The trailer's own digits must stay out of the sum they are compared with.
    const bool trailer = !line.empty() && static_cast<uint8_t>(line[0]) == kVmxEtx;
    if (!trailer)
        checksum_ = VmxChecksum(line, checksum_);
    if (line == "\r\n" || line == "\n")
        return Result::More;
    if (IsVmxHeaderLine(line)) {
        if (!CloseJob())
            return Result::FileError;
        // Held back until a job line opens the next file.
        header_.assign(line);
        return Result::More;
    }
    if (trailer) {
        const std::optional<uint32_t> value = VmxTrailerValue(line);
        received_ = value.value_or(0);
        // Only the checksum itself verifies the block: a missing number, or
        // 0 for a block that does not sum to 0, is a bad checksum.
        if (value && *value == checksum_)
            return CommitAll() ? Result::Verified : Result::FileError;
        char warning[128];
        std::snprintf(warning, sizeof warning, "13NMWarning: %s Internal: %05u VMX: %05u\r\n",
                      LoadText(kBlockTextBadChecksum).c_str(), static_cast<unsigned>(checksum_),
                      static_cast<unsigned>(received_ % 100000));
        // Must come before CommitAll, which closes the last job.
        if (!Write(warning))
            return Result::FileError;
        return CommitAll() ? Result::BadChecksum : Result::FileError;
    }
    // A further job line while a file is open is written into it; a header line is what ends a
    // job.
    if (IsVmxJobLine(line) && !file_ && !StartJob(line))
        return Result::FileError;
    // Lines before the first job line have no job file to go to.
    return Write(line) ? Result::More : Result::FileError;
}

}  // namespace nerabell
