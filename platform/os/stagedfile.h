#pragma once
// A file written under a temporary name beside its destination and renamed
// over it only when complete: a failed, cancelled or killed copy never
// truncates or deletes the file the user already has, nor mixes old and new.

#include <cstdio>
#include <string>
#include <vector>

namespace os {

class StagedFile {
public:
    // Makes the empty temporary file beside `destination` (a full path; a
    // symbolic link stands for the file it leads to). Temporary files that a
    // killed writer left for the same destination are removed first.
    explicit StagedFile(std::string destination);
    ~StagedFile();  // closes and removes the temporary file unless committed
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;

    // False when the temporary file could not be made (Error says why).
    bool Ready() const { return fd_ >= 0; }
    // For a writer that only takes a name (a transfer protocol's own file
    // code); whoever can write to a descriptor uses Descriptor.
    const std::string& TempPath() const { return temp_; }
    const std::string& Error() const { return error_; }
    // The temporary file, open for reading and writing at its start; owned
    // here and closed by Commit or the destructor. -1 when not Ready.
    int Descriptor() const { return fd_; }
    // A stdio stream over a duplicate of the descriptor, for writers that
    // use stdio; the caller closes it (before Commit). Null on failure
    // (errno says why).
    std::FILE* OpenStream();

    // Flushes the written file to disk, renames it over the destination and
    // flushes the folder: after a power cut the destination is the old file
    // or the whole new one.
    bool Commit();
    // Only renames: should the program die, the destination is still the old
    // file or the whole new one, but a power cut may leave it empty or lose
    // it. For copies whose source stays where it was.
    bool CommitWithoutSyncLosableOnPowerCut();
    // Commits the files as Commit does each, paying the disk's flush once
    // rather than twice a file: all are written to disk before any is
    // renamed, and each folder is flushed once after the renames. A failed
    // flush renames none; a failed rename stops there (files before it are in
    // place). The file that failed (its Error says why), else null.
    static StagedFile* CommitTogether(const std::vector<StagedFile*>& files);

private:
    bool commit(bool sync);
    bool rename();

    std::string destination_, temp_, error_;
    int fd_ = -1;
    bool committed_ = false;
};

}  // namespace os
