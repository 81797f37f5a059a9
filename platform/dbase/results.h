#pragma once
// Engine results: 0 success, positive statuses, negative errors. Every
// operation leaves its error in the context (Code4::ErrorCode); callers clear
// it first and turn a negative code into their own exception with ErrorText.

#include <cstdint>
#include <string>

namespace dbase {

// Positive statuses.
inline constexpr int kSuccess = 0;
inline constexpr int kAfter = 2;   // seek: not found, positioned on the next greater key
inline constexpr int kEof = 3;     // at or moved past the last record
inline constexpr int kBof = 4;     // before the first record (a success for callers)
inline constexpr int kUnique = 20; // a unique tag refused a duplicate key
inline constexpr int kLocked = 50; // another program holds the lock

// Errors.
inline constexpr int kErrCreate = -20;
inline constexpr int kErrOpen = -60;
inline constexpr int kErrRead = -70;
inline constexpr int kErrWrite = -80;
inline constexpr int kErrClose = -90;
inline constexpr int kErrRemove = -100;
inline constexpr int kErrLock = -110;
inline constexpr int kErrData = -200;     // the table file is not a table we can read
inline constexpr int kErrField = -210;    // no such field
inline constexpr int kErrFieldType = -220;
inline constexpr int kErrEntry = -230;    // no current record, or out of range
inline constexpr int kErrChanged = -240;  // another program changed the record since it was read
inline constexpr int kErrReplaced = -250; // another program replaced the table's file since it was opened
inline constexpr int kErrReadOnlyKind = -260; // a table kind the engine reads but does not write
inline constexpr int kErrIndex = -310;    // index missing, foreign or not matching the table
inline constexpr int kErrTagName = -330;
inline constexpr int kErrExpression = -400;
inline constexpr int kErrParameter = -920;
inline constexpr int kErrMemory = -925;
inline constexpr int kErrTransFile = -930; // the transaction log is not open
inline constexpr int kErrMemoFirst = -1199;
inline constexpr int kErrMemoBlockSize = -1199; // memo file with a block size out of range
inline constexpr int kErrMemoHeader = -1150;    // memo file header unreadable
inline constexpr int kErrMemoBlock = -1120;     // memo entry outside the memo file or damaged
inline constexpr int kErrMemoLast = -1101;
inline constexpr int kErrTransState = -1210;    // a transaction cannot begin or end now
inline constexpr int kErrTransLog = -1220;      // the log holds an entry the rollback does not expect
inline constexpr int kErrTransAppend = -1240;   // a log entry could not be appended
inline constexpr int kErrTransBusy = -1250;     // operation refused while a transaction logs the table

inline bool IsMemoError(int code) { return code >= kErrMemoFirst && code <= kErrMemoLast; }

// A sentence for the code, for messages shown to the user.
std::string ErrorText(int code);

}  // namespace dbase
