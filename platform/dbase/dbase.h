#pragma once
// The dBASE engine's class interface: the context (Code4), tables (Data4),
// fields (Field4, Field4memo), index tags (Tag4) and the creation lists
// (Field4info, Tag4info). Tables are dBASE III / FoxPro 2.x files that other
// tools read; the index (.OIX) and the transaction log are our own
// (docs/dbase.md). Results follow platform/dbase/results.h.

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/dbase/keyindex.h"
#include "platform/dbase/memofile.h"
#include "platform/dbase/results.h"
#include "platform/dbase/tablefile.h"
#include "platform/dbase/translog.h"

class Data4;

// Open modes (Code4::accessMode).
inline constexpr int kOpenDenyNone = 0;   // shared with other programs
inline constexpr int kOpenExclusive = 1;  // no other program may open the table

// Engine transaction states.
inline constexpr int kTransInactive = 110;
inline constexpr int kTransActive = 120;
inline constexpr int kTransRollingBack = 130;

class Code4 {
public:
    Code4() = default;
    ~Code4();
    Code4(const Code4&) = delete;
    Code4& operator=(const Code4&) = delete;

    // Settings (plain ints, so a guard can save and restore one).
    int accessMode = kOpenDenyNone;
    int autoOpen = 1;  // open the production index with the table
    int safety = 1;    // creating over an existing file fails

    // Closes every open table and the log; error code cleared.
    int InitUndo();

    int ErrorCode() const { return error_; }
    void SetErrorCode(int code) { error_ = code; }
    int32_t ErrorDetail() const { return detail_; }
    // Records an error of the caller's own with a detail number; returns it.
    int Error(int code, int32_t detail);
    static std::string ErrorText(int code) { return dbase::ErrorText(code); }
    static const char* IndexExtension() { return dbase::kIndexExtension; }

    // The transaction log.
    int LogCreate(const std::filesystem::path& path);
    // A log held in memory, for tables in memory: no file, the same entries.
    int LogCreate();
    bool LogIsOpen() const { return log_.IsOpen(); }
    const std::filesystem::path& LogFileName() const { return log_.FileName(); }
    int LogAppend(int32_t type, int32_t id);
    int LogFlush() { return Result(log_.Flush()); }
    int LogClear() { return Result(log_.Clear()); }
    bool LogBottom() { return log_.Bottom(); }
    bool LogStepBack() { return log_.StepBack(); }
    int32_t LogEntryType() const;
    int32_t LogEntryId() const;
    // Undoes the current entry when it is a record write or append.
    int LogUndo();

    int transState = kTransInactive;
    bool logInUse = false;

    const std::vector<Data4*>& OpenTables() const { return tables_; }

private:
    friend class Data4;
    int Result(int code) {
        if (code < 0) error_ = code;
        return code;
    }
    int LogRecord(Data4* table, int32_t type, int32_t recno, std::string before);
    void Register(Data4* t) { tables_.push_back(t); }
    void Unregister(Data4* t);

    int error_ = 0;
    int32_t detail_ = 0;
    dbase::TransLog log_;
    std::vector<Data4*> tables_;
};

// A field of a table to create.
struct Field4info {
    std::string name;
    char type = 'C';
    int length = 0;
    int decimals = 0;
};

using Tag4info = dbase::TagInfo;

// A tag of a table's open index; invalid when default-made.
class Tag4 {
public:
    Tag4() = default;
    Tag4(Data4& data, const std::string& name);
    bool IsValid() const { return tag_ != nullptr; }
    std::string Name() const { return tag_ ? tag_->Info().name : std::string(); }
    std::string Expression() const { return tag_ ? tag_->Info().expression : std::string(); }
    std::string Filter() const { return tag_ ? tag_->Info().filter : std::string(); }
    int UniqueCode() const { return tag_ ? tag_->Info().unique : 0; }

private:
    friend class Data4;
    explicit Tag4(dbase::Tag* tag) : tag_(tag) {}
    dbase::Tag* tag_ = nullptr;
};

namespace dbase {

// The files of a table held in memory: the table, its memo file (empty when
// it has none) and its index (empty for none).
struct MemoryTable {
    std::string table;
    std::string memo;
    std::string index;
};

}  // namespace dbase

class Data4 {
public:
    Data4() = default;
    ~Data4() { Close(); }
    Data4(const Data4&) = delete;
    Data4& operator=(const Data4&) = delete;

    int Open(Code4& code, const std::filesystem::path& path);
    int Create(Code4& code, const std::filesystem::path& path, const std::vector<Field4info>& fields,
               const std::vector<Tag4info>& tags);
    // The same table held in memory: reads and writes go to `files`, which
    // the caller keeps while the table is open. No other program sees it,
    // so it is exclusive whatever Code4::accessMode says and takes no locks.
    int Open(Code4& code, dbase::MemoryTable& files);
    int Create(Code4& code, dbase::MemoryTable& files, const std::vector<Field4info>& fields,
               const std::vector<Tag4info>& tags);
    bool IsValid() const { return code_ != nullptr && table_.IsOpen(); }
    int Close();
    // Closes and deletes the table, memo and index files (empties them in memory).
    int CloseAndRemove();

    Code4& Context() { return *code_; }
    // Empty for a table in memory.
    const std::filesystem::path& FileName() const { return path_; }
    bool InMemory() const { return memory_ != nullptr; }
    // The bytes a table in memory reads and writes (null for files).
    dbase::MemoryTable* MemoryFiles() const { return memory_; }
    bool Writable() const { return table_.Writable(); }
    // A table kind the engine reads but does not write (Visual FoxPro,
    // dBASE IV): open read only, writes fail with kErrReadOnlyKind.
    bool ReadOnlyKind() const { return table_.ReadOnlyKind(); }

    int32_t RecCount() const { return table_.RecCount(); }
    int Top();
    int Bottom();
    // Before the first record: kBof, which callers take as success.
    int BeforeFirst();
    int Go(int32_t recno);
    int Skip(int32_t n = 1);
    bool Eof() const { return eof_; }
    bool Bof() const { return bof_; }
    int32_t RecNo() const { return recno_; }

    bool Deleted() const { return recno_ > 0 && !record_.empty() && record_[0] == '*'; }
    void Delete() { SetDeletedMark('*'); }
    void Recall() { SetDeletedMark(' '); }

    // Starts a new record (blank, or a copy of the current one); Append
    // writes it at the end of the table. Both hold the header lock from the
    // check of unique keys (against the file when the table is shared) to
    // the write. Flush writes nothing and reloads the record when another
    // program changed it since it was read (kErrChanged).
    int AppendStart(bool blank = true);
    int Append();
    int Flush();

    // Rewrite the files without deleted records and with the memo file
    // compacted; refused while a transaction logs the table, and with
    // kErrLock while another program has the table open.
    int Pack();
    int MemoCompress();
    int LockAll();
    int Unlock();

    int NumFields() const { return static_cast<int>(table_.Fields().size()); }
    // 0-based position of a field, -1 when absent (letter case ignored).
    int FieldIndex(const std::string& name) const;
    const dbase::FieldDesc& FieldDescAt(int i) const { return table_.Fields()[static_cast<size_t>(i)]; }

    void Log(bool on) { logging_ = on; }
    bool Logging() const { return logging_; }

    // Memo file.
    bool HasMemoFile() const { return memo_.IsOpen(); }
    uint32_t MemoBlockSize() const { return memo_.IsOpen() ? memo_.BlockSize() : 0; }
    static int CreateMemoFile(const std::filesystem::path& tablePath);
    // The same fresh memo file in memory, in place of `files.memo`.
    static int CreateMemoFile(dbase::MemoryTable& files);

    // Production index.
    int IndexOpen();
    int IndexCreate(const std::vector<Tag4info>& tags);
    void IndexClose();
    bool HasIndex() const { return indexOpen_; }
    Tag4 TagByName(const std::string& name);
    // Selects a tag for seeks and the record order; empty name = record order.
    int Select(const std::string& tagName);
    Tag4 Selected() const { return Tag4(selected_); }
    // 0 found (positioned on it), kAfter not found (on the next key), kEof.
    int Seek(const std::string& key);
    int SeekNext(const std::string& key);

    // Used by Field4.
    std::string& RecordBuffer() { return record_; }
    void MarkChanged() { changed_ = true; }
    int ReadMemo(int field, std::string& bytes);
    void SetMemo(int field, std::string bytes);

private:
    friend class Code4;
    int Fail(int code);
    int WriteRefused();
    // Under the header lock, before a write of a shared table.
    int SharedWriteCheck();
    // kUnique when a unique tag's key of `record` (changed from `before`,
    // when given) belongs to another record than `recno`.
    int CheckUnique(const std::string& record, int32_t recno, const std::string* before);
    // Adds other programs' appends to this table's index.
    void IndexOthersAppends();
    int LoadRecord(int32_t recno);
    int FlushIfChanged();
    int WritePendingMemos(std::string& record);
    // The memo blocks the records refer to, sorted, read from the table
    // once and then kept up to date by this table's own writes.
    const std::vector<uint32_t>& MemoBlocks();
    void AddMemoBlocks(const std::string& record);
    // Where the entry at `block` ends at the latest (0: the file's end).
    uint32_t NextMemoEntry(uint32_t block);
    int Rewrite(bool dropDeleted);
    int OpenFiles();
    int Open(Code4& code);
    int Create(Code4& code, const std::vector<Field4info>& fields, const std::vector<Tag4info>& tags);
    int LoadIndex(std::vector<dbase::TagInfo>* defs);
    void SetDeletedMark(char mark);
    bool TagOrderNext(int direction);
    void ClearPosition();
    // Undo of logged changes (Code4::LogUndo).
    int UndoWrite(int32_t recno, const std::string& before);
    int UndoAppend(int32_t recno);
    void IndexRemove(const std::string& record, int32_t recno);
    void IndexInsert(const std::string& record, int32_t recno);
    int SaveIndex();

    Code4* code_ = nullptr;
    std::filesystem::path path_;
    dbase::MemoryTable* memory_ = nullptr;
    dbase::TableFile table_;
    dbase::MemoFile memo_;
    dbase::KeyIndex index_;
    bool indexOpen_ = false;
    bool indexChanged_ = false;
    dbase::Tag* selected_ = nullptr;
    bool logging_ = false;
    bool exclusive_ = false;
    bool lockedAll_ = false;

    std::string record_;
    std::string loaded_;  // the record as last read from or written to the file
    int32_t indexedCount_ = 0;
    int32_t recno_ = 0;
    bool eof_ = true;
    bool bof_ = true;
    bool changed_ = false;
    bool appending_ = false;
    std::map<int, std::string> pendingMemos_;
    std::vector<uint32_t> memoBlocks_;
    bool memoBlocksRead_ = false;
};

// A field of an open table, found by name or by 1-based number.
class Field4 {
public:
    Field4() = default;
    Field4(Data4& data, const std::string& name);
    Field4(Data4& data, int number);
    bool IsValid() const { return data_ != nullptr && index_ >= 0; }

    std::string Name() const { return Desc().name; }
    char Type() const { return Desc().type; }
    int Len() const { return Desc().length; }
    int Decimals() const { return Desc().decimals; }

    // The stored text of the field (blank-padded as stored).
    std::string Str() const;
    void Assign(const std::string& text);
    // The number in the field's own width and decimals; a number too wide
    // for the field is stored as asterisks, as dBASE does.
    void AssignDouble(double value);
    double Double() const;
    // Logical value: true for T, t, Y or y.
    bool True() const;

protected:
    const dbase::FieldDesc& Desc() const { return data_->FieldDescAt(index_); }
    Data4* data_ = nullptr;
    int index_ = -1;
};

class Field4memo : public Field4 {
public:
    Field4memo() = default;
    Field4memo(Data4& data, const std::string& name) : Field4(data, name) {}
    explicit Field4memo(const Field4& f) : Field4(f) {}
    // Length of the memo, or a negative memo error (also left in the context).
    int64_t Len();
    // The memo's bytes (empty on error; the error is left in the context).
    std::string Bytes();
    // Only 0 is meaningful: empties the memo.
    int SetLen(uint32_t length);
    int Assign(const std::string& bytes);
};
