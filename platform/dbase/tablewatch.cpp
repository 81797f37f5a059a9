#include "platform/dbase/tablewatch.h"

#include "platform/dbase/results.h"
#include "platform/os/atomicfile.h"

namespace dbase {

std::string TableWatch::Fingerprint(const std::vector<std::filesystem::path>& files) {
    // The bytes themselves: a size and a time can stay the same across a save.
    std::string all;
    for (const auto& f : files) {
        auto bytes = os::ReadWholeFile(f);
        const std::string text = bytes ? *bytes : std::string();
        all += std::to_string(text.size()) + ":" + std::to_string(std::hash<std::string>{}(text)) + ";";
    }
    return all;
}

int TableWatch::Watch(const std::vector<std::filesystem::path>& files) {
    Close();
    if (files.empty()) return kErrParameter;
    // Writable when it can be: the save lock is a write lock.
    if (!table_.Open(files[0], true) && !table_.Open(files[0], false)) return kErrOpen;
    if (!table_.Lock(kLockOpen, 1, false, false)) {
        table_.Close();
        return kErrLock;
    }
    files_ = files;
    noted_ = Fingerprint(files_);
    return kSuccess;
}

void TableWatch::Close() {
    table_.Close();
    files_.clear();
    noted_.clear();
}

bool TableWatch::Unchanged() const { return IsWatching() && Fingerprint(files_) == noted_; }

TableWatch::SaveLock::SaveLock(TableWatch& watch)
    : file_(watch.table_), held_(watch.IsWatching() && watch.table_.Lock(kLockAll, 1, true, true)) {}

TableWatch::SaveLock::~SaveLock() {
    if (held_) file_.Unlock(kLockAll, 1);
}

}  // namespace dbase
