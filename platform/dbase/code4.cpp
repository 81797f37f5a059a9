/*
 * Keeps the state that open tables share: the list of tables, the last error and the transaction
 * log. Tables add their before-images through LogRecord, and LogUndo hands the log's current entry
 * back to the table it came from.
 */
#include <algorithm>

#include "platform/dbase/dbase.h"

using namespace dbase;

Code4::~Code4() { InitUndo(); }

// Each Close takes its table off tables_ through Unregister, which ends the loop. The log closes
// last because a table's final flush may still add to it.
int Code4::InitUndo() {
    while (!tables_.empty()) tables_.back()->Close();
    log_.Close();
    transState = kTransInactive;
    logInUse = false;
    error_ = 0;
    detail_ = 0;
    return kSuccess;
}

int Code4::Error(int code, int32_t detail) {
    error_ = code;
    detail_ = detail;
    return code;
}

void Code4::Unregister(Data4* t) {
    tables_.erase(std::remove(tables_.begin(), tables_.end(), t), tables_.end());
    log_.ForgetTable(t);
}

int Code4::LogCreate(const std::filesystem::path& path) { return Result(log_.Create(path)); }

int Code4::LogCreate() { return Result(log_.Create()); }

int Code4::LogAppend(int32_t type, int32_t id) {
    LogEntry e;
    e.type = type;
    e.id = id;
    return Result(log_.Append(std::move(e)));
}

// Whatever the log's own error was, the caller gets kErrTransAppend.
int Code4::LogRecord(Data4* table, int32_t type, int32_t recno, std::string before) {
    LogEntry e;
    e.type = type;
    e.table = table;
    e.recno = recno;
    e.before = std::move(before);
    return Result(log_.Append(std::move(e)) == kSuccess ? kSuccess : kErrTransAppend);
}

int32_t Code4::LogEntryType() const {
    auto* e = const_cast<TransLog&>(log_).Current();
    return e ? e->type : 0;
}

int32_t Code4::LogEntryId() const {
    auto* e = const_cast<TransLog&>(log_).Current();
    return e ? e->id : 0;
}

int Code4::LogUndo() {
    LogEntry* e = log_.Current();
    if (!e) return Result(kErrTransLog);
    // A table closed since the change was made has nothing left to undo.
    if (!e->table) return kSuccess;
    // The table reverses its own change, so its index and current record follow.
    if (e->type == kLogWrite) return Result(e->table->UndoWrite(e->recno, e->before));
    if (e->type == kLogAppend) return Result(e->table->UndoAppend(e->recno));
    return kSuccess;
}
