#pragma once
// A table edited elsewhere (in a working copy) and saved over its files by
// renames: the watch keeps the table open shared, as any program using it,
// so no other program packs it or opens it exclusively meanwhile, and notes
// what its files held. A save takes the table's lock-all byte (savers take
// turns) and goes ahead only when the files still hold what was noted:
// otherwise it would throw away what another program saved since.

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/dbase/fileio.h"

namespace dbase {

class TableWatch {
public:
    // Opens `files[0]` (the table) shared and notes the contents of every
    // file (the table and its memo file; missing files count as empty).
    // kErrOpen or kErrLock on failure.
    int Watch(const std::vector<std::filesystem::path>& files);
    void Close();
    bool IsWatching() const { return table_.IsOpen(); }
    const std::filesystem::path& Table() const { return files_.empty() ? empty_ : files_[0]; }

    // Held during a save: waits for other savers of the table.
    class SaveLock {
    public:
        explicit SaveLock(TableWatch& watch);
        ~SaveLock();
        SaveLock(const SaveLock&) = delete;
        SaveLock& operator=(const SaveLock&) = delete;
        bool Held() const { return held_; }

    private:
        FileHandle& file_;
        bool held_;
    };

    // Under the save lock: true when the files hold what was noted.
    bool Unchanged() const;

private:
    static std::string Fingerprint(const std::vector<std::filesystem::path>& files);

    FileHandle table_;
    std::vector<std::filesystem::path> files_;
    std::string noted_;
    std::filesystem::path empty_;
};

}  // namespace dbase
