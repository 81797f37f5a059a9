#pragma once
// The transaction log: entries appended to a .LOG file and mirrored in
// memory, walked backwards by the rollback. Record writes carry the record's
// before-image by value; appends carry the record number. Layout in
// docs/dbase.md.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/dbase/fileio.h"

class Data4;

namespace dbase {

// Entry types the engine writes or the rollback walk recognises.
inline constexpr int32_t kLogStart = 4;
inline constexpr int32_t kLogCommitted = 6;
inline constexpr int32_t kLogRolledBack = 7;
inline constexpr int32_t kLogWrite = 8;
inline constexpr int32_t kLogAppend = 9;

struct LogEntry {
    int32_t type = 0;
    int32_t id = 0;
    Data4* table = nullptr;  // null once the table is closed
    int32_t recno = 0;
    std::string before;
};

class TransLog {
public:
    int Create(const std::filesystem::path& path);
    // The same log with its record kept in memory (FileName() empty).
    int Create();
    void Close();
    bool IsOpen() const { return file_.IsOpen(); }
    const std::filesystem::path& FileName() const { return path_; }

    int Append(LogEntry entry);
    int Flush();
    // Drops every entry (nothing is open that could still be undone).
    int Clear();

    // Walking backwards: Bottom places the cursor on the last entry.
    bool Bottom();
    bool StepBack();
    LogEntry* Current() { return cursor_ < entries_.size() ? &entries_[cursor_] : nullptr; }

    // Whether an entry still refers to the table (its memo blocks must stay put).
    bool References(const Data4* table) const;
    // A closing table's entries can no longer be undone.
    void ForgetTable(const Data4* table);

private:
    FileHandle file_;
    std::filesystem::path path_;
    std::string memory_;
    int64_t end_ = 0;
    std::vector<LogEntry> entries_;
    size_t cursor_ = static_cast<size_t>(-1);
};

}  // namespace dbase
