#pragma once
// The table open procedure: checks a table's files, copies them to a working
// copy, repairs a damaged memo file, missing fields and a missing or stale
// index (asking the user where the caller wants), and opens the table. Every
// failure is a result code with a reason text for one message.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/dbase/dbase.h"

class Mgrdb;

// Result codes; the reason text's string id is code + 26980.
enum : int {
    kOpenTableOk = 0,
    kOpenTableReadOnly = 1,
    kOpenTableMissing = 20,
    kOpenTableCorrupted = 21,
    kOpenTableNoWorkingCopy = 22,
    kOpenTableRepairFailed = 23,
    kOpenTableFieldsFailed = 24,
    kOpenTableAccessDenied = 25,
    kOpenTableAborted = 26,
    kOpenTableNoMemory = 27,
    kOpenTableInternal = 28,
};
inline constexpr int kOpenTableReasonBase = 26980;
inline constexpr int kOpenTableReportText = 27010;  // "Unable to open database table %1.\n\n%2"

// A question the procedure may ask: string 0 asks nothing (accepted).
struct VOpenQuestion {
    int stringId = 0;
    int style = 0;  // message box style
    bool ask = false;
    std::string text;  // "%s" stands for the table's path
};

// What the procedure shows; the documents implement it with message boxes.
class VOpenTableUi {
public:
    virtual ~VOpenTableUi() = default;
    // The question's text with the path; true when the user accepts.
    virtual bool Ask(const VOpenQuestion& question, const std::string& text) = 0;
    virtual void Report(const std::string& text, int captionId) = 0;
    // A report shown with the error icon; a plain report where the UI has no icons.
    virtual void ReportError(const std::string& text, int captionId) { Report(text, captionId); }
};

struct VOpenParameters {
    Mgrdb* code = nullptr;
    VOpenTableUi* ui = nullptr;
    int captionId = 220;
    VOpenQuestion missingFields;  // [0]
    VOpenQuestion damagedIndex;   // [1]
    VOpenQuestion damagedMemo;    // [2]
    std::vector<Field4info> fields;
    std::vector<Tag4info> tags;
};

// Opens `path` into `table`. With a working copy the files are copied to
// `workingPath` (a new temporary name when empty) and the copy is opened.
int OpenTable(const VOpenParameters& params, const std::filesystem::path& path, std::unique_ptr<Data4>& table,
              bool& repaired, bool useWorkingCopy, std::filesystem::path& workingPath);

// The same procedure on a table held in memory, which is its own working
// copy: repaired in place (kept, not emptied, when the open fails); `name`
// names it in questions and messages. Empty bytes give kOpenTableMissing.
int OpenTable(const VOpenParameters& params, const std::string& name, dbase::MemoryTable& files,
              std::unique_ptr<Data4>& table, bool& repaired);

// Shows result 20 or more in one message (27010 with the reason).
void ReportOpenError(const VOpenParameters& params, int result, const std::string& path);

// The reason text of a result (empty for 0 and 1).
std::string OpenTableReason(int result);

// Copies source to target when the source exists (through a temporary file
// beside the target and a rename). True when the source does not exist or
// the copy succeeded.
bool vCopyFile(const std::filesystem::path& source, const std::filesystem::path& target, bool failIfExists);

// Empties the memo fields (all, or only those the engine cannot read) and
// compacts the memo file; false on failure.
bool EmptyMemoFields(Data4& table, bool all);

// The sibling files of a table that exist: the table, its index and memo.
std::vector<std::filesystem::path> TableFiles(const std::filesystem::path& table);

// The journal of a replacement of the table's files as one
// (os::SaveFileGroupAtomically), beside the table; whoever opens the table
// completes a replacement it tells of first (os::FinishFileGroup).
inline std::filesystem::path TableSaveJournal(const std::filesystem::path& table) {
    return table.string() + ".journal";
}
