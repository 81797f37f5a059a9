/*
 * Keeps each entry twice: as a flat record written at end_, and as a LogEntry in entries_, which
 * Bottom, StepBack and Current walk. Nothing here reads the written records back. Append needs a
 * log opened by Create; Close and Clear drop the entries and reset the cursor.
 */
#include "platform/dbase/translog.h"

#include "classlib/base/bytefield.h"
#include "platform/dbase/results.h"

namespace dbase {

int TransLog::Create(const std::filesystem::path& path) {
    Close();
    if (!file_.Open(path, true, true)) return kErrCreate;
    path_ = path;
    end_ = 0;
    return kSuccess;
}

int TransLog::Create() {
    Close();
    memory_.clear();
    file_.Open(memory_, true);
    path_.clear();
    end_ = 0;
    return kSuccess;
}

void TransLog::Close() {
    file_.Close();
    entries_.clear();
    cursor_ = static_cast<size_t>(-1);
}

int TransLog::Append(LogEntry entry) {
    if (!IsOpen()) return kErrTransFile;
    // A header of 20 bytes precedes the before-image, so an image of 100 bytes moves end_ on by
    // 120.
    std::string rec(20, '\0');
    bytefield::PutLE<int32_t>(rec.data(), entry.type);
    bytefield::PutLE<int32_t>(rec.data() + 4, entry.id);
    bytefield::PutLE<int32_t>(rec.data() + 8, entry.recno);
    bytefield::PutLE<uint32_t>(rec.data() + 12, static_cast<uint32_t>(entry.before.size()));
    bytefield::PutLE<uint32_t>(rec.data() + 16, 0);
    rec += entry.before;
    // The mirror and end_ change after a successful write, so the next Append overwrites a failed
    // one.
    if (!file_.WriteAt(end_, rec.data(), rec.size())) return kErrTransAppend;
    end_ += static_cast<int64_t>(rec.size());
    entries_.push_back(std::move(entry));
    return kSuccess;
}

int TransLog::Flush() {
    if (!IsOpen()) return kErrTransFile;
    return file_.Sync() ? kSuccess : kErrWrite;
}

int TransLog::Clear() {
    entries_.clear();
    cursor_ = static_cast<size_t>(-1);
    end_ = 0;
    if (IsOpen() && !file_.Truncate(0)) return kErrWrite;
    return kSuccess;
}

bool TransLog::Bottom() {
    cursor_ = entries_.empty() ? static_cast<size_t>(-1) : entries_.size() - 1;
    return !entries_.empty();
}

bool TransLog::StepBack() {
    // The value -1 is the largest size_t, so a finished walk stays finished until Bottom is
    // called.
    if (cursor_ == 0 || cursor_ >= entries_.size()) {
        cursor_ = static_cast<size_t>(-1);
        return false;
    }
    --cursor_;
    return true;
}

bool TransLog::References(const Data4* table) const {
    for (const auto& e : entries_)
        if (e.table == table) return true;
    return false;
}

void TransLog::ForgetTable(const Data4* table) {
    // The entry itself stays, so the walk keeps its order.
    for (auto& e : entries_)
        if (e.table == table) e.table = nullptr;
}

}  // namespace dbase
