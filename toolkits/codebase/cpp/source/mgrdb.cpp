/*
 * Keeps nested transaction levels on one log by writing a marker as each level begins, commits or
 * rolls back. The outermost Begin switches the tables' logging on, and the Commit or Rollback that
 * brings depth_ back to zero switches it off and clears the log. Rollback reads the log backwards
 * through WalkBack, which passes finished engine transactions to EngineTransaction and inner
 * levels already undone to SkipLevel. Begin, Commit and Rollback must not be called while the log
 * is suspended.
 */
#include "toolkits/codebase/cpp/source/mgrdb.h"

#include "indep/except/vxbase.h"

using namespace dbase;

void Mgrdb::SetLogging(bool on) {
    for (Data4* t : OpenTables()) t->Log(on);
}

int Mgrdb::Begin() {
    vAssert(!suspended_ && depth_ < 65535);
    if (!LogIsOpen()) return Error(kErrTransState, kDetailNoLog);
    if (transState == kTransActive) return Error(kErrTransState, kDetailEngineTransaction);
    if (logInUse) return Error(kErrTransState, kDetailLogInUse);
    // depth_ still counts the outer levels here, so the first level writes id 1000 and a second
    // 1001; Commit and Rollback add 999 to the raised depth_ and reach the same id.
    if (LogAppend(kLogBeginLevel, depth_ + 1000) != kSuccess) return Error(kErrTransAppend, 0);
    if (int rc = LogFlush(); rc < 0) return rc;
    if (depth_ == 0) SetLogging(true);
    ++depth_;
    return kSuccess;
}

int Mgrdb::Commit() {
    vAssert(!suspended_);
    if (!LogIsOpen()) return Error(kErrTransFile, kDetailLogNotOpen);
    if (logInUse) return Error(kErrTransState, kDetailLogInUse);
    logInUse = true;
    int rc = LogAppend(kLogCommitLevel, depth_ + 999);
    transState = kTransInactive;
    logInUse = false;
    if (rc != kSuccess) return Error(kErrTransAppend, 0);
    LogFlush();
    vAssert(depth_ != 0);
    if (--depth_ == 0) {
        SetLogging(false);
        LogClear();  // nothing left that a rollback could reach
    }
    return kSuccess;
}

int Mgrdb::StepBack() { return LogStepBack() ? kSuccess : Error(kErrTransLog, kDetailUnexpectedEntry); }

// An engine transaction (6 committed, 7 rolled back) back to its start entry.
int Mgrdb::EngineTransaction(bool undo) {
    for (;;) {
        if (int rc = StepBack(); rc != kSuccess) return rc;
        int32_t type = LogEntryType();
        if (type == kLogStart) return kSuccess;
        if ((type == kLogWrite || type == kLogAppend) && undo)
            if (int rc = LogUndo(); rc < 0) return rc;
        if (type < 1 || type > 10 || type == kLogCommitted || type == kLogRolledBack)
            return Error(kErrTransLog, kDetailUnexpectedEntry);
    }
}

// Passes over a level that was rolled back: its writes were undone then, and undoing them again
// would damage later data.
int Mgrdb::SkipLevel(uint16_t level) {
    for (;;) {
        if (int rc = StepBack(); rc != kSuccess) return rc;
        if (LogEntryType() == kLogBeginLevel && LogEntryId() == level + 999) return kSuccess;
    }
}

// Undoes changes from the current entry back to the begin marker of `level`. Rolling back level 1,
// a commit marker with id 1001 belongs to level 2, so the call recurses with level 2, steps off
// that marker and stops at the begin marker with id 1001; the outer loop then steps past it.
int Mgrdb::WalkBack(uint16_t level, bool nested) {
    vAssert(level >= depth_ || nested);
    if (nested) {
        vAssert(LogEntryType() == kLogCommitLevel);
        if (int rc = StepBack(); rc != kSuccess) return rc;
    }
    for (;;) {
        int32_t type = LogEntryType(), id = LogEntryId();
        int rc = kSuccess;
        if (type == kLogBeginLevel && id == level + 999) return kSuccess;
        if (type == kLogWrite || type == kLogAppend)
            rc = LogUndo();
        else if (type == kLogCommitted || type == kLogRolledBack)
            rc = EngineTransaction(type == kLogCommitted);
        else if (type == kLogCommitLevel && id == level + 1000)
            rc = WalkBack(static_cast<uint16_t>(level + 1), true);
        else if (type == kLogRollbackLevel && id == level + 1000)
            rc = SkipLevel(static_cast<uint16_t>(level + 1));
        else if (!(type == 1 || type == 2 || type == 3 || type == 10))
            return Error(kErrTransLog, kDetailUnexpectedEntry);
        if (rc < 0) return rc;
        if (int s = StepBack(); s != kSuccess) return s;
    }
}

int Mgrdb::Rollback() {
    vAssert(!suspended_);
    // An error pending from before is set aside and put back only if the rollback succeeds;
    // otherwise the rollback's own error stays.
    int saved = ErrorCode();
    SetErrorCode(0);
    vAssert(depth_ != 0);
    if (logInUse) return Error(kErrTransState, kDetailLogInUse);
    int rc = kSuccess;
    {
        VCodebaseTransaction guard(*this);
        if (!LogBottom()) {
            rc = Error(kErrTransLog, kDetailUnexpectedEntry);
        } else {
            rc = WalkBack(depth_, false);
            if (rc == kSuccess) {
                vAssert(LogEntryType() == kLogBeginLevel);
                if (LogAppend(kLogRollbackLevel, depth_ + 999) != kSuccess) rc = Error(kErrTransAppend, 0);
            }
        }
    }
    LogFlush();
    vAssert(depth_ != 0);
    if (--depth_ == 0) {
        SetLogging(false);
        LogClear();
    }
    if (saved != 0 && rc >= 0) SetErrorCode(saved);
    return rc;
}

void Mgrdb::SuspendLog() {
    vAssert(!suspended_ && depth_ > 0);
    SetLogging(false);
    suspended_ = true;
}

void Mgrdb::ResumeLog() {
    vAssert(suspended_);
    SetLogging(true);
    suspended_ = false;
}
