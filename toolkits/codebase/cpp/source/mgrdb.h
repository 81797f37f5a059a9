#pragma once
// The engine context with nested transactions on the engine's log. Each
// level is bracketed by markers whose id is 999 + level: 1003 begin, 1005
// commit, 1006 rollback. A rollback walks the log back to its level's 1003,
// undoing every record write and append, including those of inner levels
// that committed into it, and skipping inner levels already rolled back.

#include <cstdint>

#include "platform/dbase/dbase.h"

inline constexpr int32_t kLogBeginLevel = 1003;
inline constexpr int32_t kLogCommitLevel = 1005;
inline constexpr int32_t kLogRollbackLevel = 1006;

// Error details reported with the engine's transaction errors.
inline constexpr int32_t kDetailNoLog = 80178;
inline constexpr int32_t kDetailLogNotOpen = 80171;
inline constexpr int32_t kDetailEngineTransaction = 90281;
inline constexpr int32_t kDetailLogInUse = 80165;
inline constexpr int32_t kDetailUnexpectedEntry = 80173;

class Mgrdb : public Code4 {
public:
    int Begin();
    int Commit();
    int Rollback();
    void SuspendLog();
    void ResumeLog();
    uint16_t GetDepth() const { return depth_; }
    bool IsLogSuspended() const { return suspended_; }

private:
    void SetLogging(bool on);
    int WalkBack(uint16_t level, bool nested);
    int SkipLevel(uint16_t level);
    int EngineTransaction(bool undo);
    int StepBack();

    uint16_t depth_ = 0;
    bool suspended_ = false;
};

// Marks the log in use and the engine rolling back for a scope.
class VCodebaseTransaction {
public:
    explicit VCodebaseTransaction(Code4& code) : code_(code) {
        code_.logInUse = true;
        code_.transState = kTransRollingBack;
    }
    ~VCodebaseTransaction() {
        code_.transState = kTransInactive;
        code_.logInUse = false;
    }
    VCodebaseTransaction(const VCodebaseTransaction&) = delete;
    VCodebaseTransaction& operator=(const VCodebaseTransaction&) = delete;

private:
    Code4& code_;
};
