#pragma once
// Whole-file reads, atomic saves and a lock shared between processes.
//
// A save writes a temporary file beside the target, flushes it to disk and
// renames it over the target, so a reader sees either the old or the new
// file, never a half-written one, and a failed save leaves the old file.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace os {

// The file's bytes; nullopt when it does not exist or cannot be read.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& file);

// Replaces the file with `bytes` atomically. On failure returns false, sets
// `error` (when given) to a sentence for the user and leaves the old file.
bool SaveFileAtomically(const std::filesystem::path& file, const std::string& bytes,
                        std::string* error = nullptr);

// The same replacement without waiting for the disk: for scratch copies (a
// working copy in the temporary folder) that a crash may lose, never for a
// file the user keeps. Readers still see the old file or the new one.
bool SaveScratchFile(const std::filesystem::path& file, const std::string& bytes, std::string* error = nullptr);

// Replaces several files that belong together (a table and its memo and
// index files) as one: each new content is first saved beside its file
// (NAME.new), then the journal names the files, then each NAME.new is
// renamed over its file and the journal is removed. A save cut short before
// the journal is written leaves the old files; one cut short after it is
// completed by FinishFileGroup, which whoever opens the files calls first.
// False, with a sentence in `error`, when a new content cannot be saved
// (the old files are then untouched).
bool SaveFileGroupAtomically(const std::filesystem::path& journal,
                             const std::vector<std::pair<std::filesystem::path, std::string>>& files,
                             std::string* error = nullptr);
// Completes a group save the journal tells of, if any. False, with a
// sentence in `error`, when a staged file cannot take its name: the journal
// then stays, so the files are never taken for a finished save and the next
// call tries again.
bool FinishFileGroup(const std::filesystem::path& journal, std::string* error = nullptr);

// Holds an exclusive flock on `lockFile` (created when missing) from
// construction to destruction. Writers that read, change and save a shared
// file hold it around the whole read-change-save, so that two processes never
// lose each other's changes. The lock file may be the saved file itself: a
// save renames a new file over it, so after locking, the lock is retried
// until the name and the locked file are the same file.
class FileLock {
public:
    explicit FileLock(const std::filesystem::path& lockFile);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    // False when the lock file could not be opened or locked; `Error` says why.
    bool Held() const { return fd_ >= 0; }
    const std::string& Error() const { return error_; }

private:
    int fd_ = -1;
    std::string error_;
};

// Under `lockFile`, reads `file` (empty text when missing), hands its text to
// `change` and saves what `change` returns atomically; nothing is saved when
// it returns nullopt. False, with a sentence in `error`, when the lock or the
// save fails. Nothing is saved either when the text is what the file holds.
bool UpdateFileLocked(const std::filesystem::path& file, const std::filesystem::path& lockFile,
                      std::string* error,
                      const std::function<std::optional<std::string>(const std::string&)>& change);

}  // namespace os
