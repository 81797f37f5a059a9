#pragma once
// A file written under a temporary name beside its destination and renamed
// over it only when complete: a failed or cancelled copy never truncates or
// deletes the file the user already has.

#include <cstdio>
#include <string>

namespace os {

class StagedFile {
public:
    // Makes the empty temporary file beside `destination` (a full path).
    explicit StagedFile(std::string destination);
    ~StagedFile();  // removes the temporary file unless committed
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;

    // False when the temporary file could not be made (Error says why).
    bool Ready() const { return !temp_.empty(); }
    const std::string& TempPath() const { return temp_; }
    const std::string& Error() const { return error_; }
    // The temporary file opened for writing from its start; null on failure
    // (errno says why).
    std::FILE* OpenForWriting();
    // Flushes the written file to disk and renames it over the destination.
    // Without `sync` it is only renamed: should the program die, the
    // destination is still the old file or the whole new one, but a power
    // cut may lose it (for copies whose source stays where it was).
    bool Commit(bool sync = true);

private:
    void closeMade();

    std::string destination_, temp_, error_;
    int fd_ = -1;  // the temporary file as made, until it is opened for writing
    bool committed_ = false;
};

}  // namespace os
