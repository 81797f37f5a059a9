#pragma once
// The .dbf table file: dBASE III / FoxPro 2.x header, field descriptors and
// fixed-length records. Records are read and written where they lie; the
// record count is read from the header under the header lock, so that two
// programs appending to one table never take the same record number. Kinds
// the engine does not fully write (Visual FoxPro, dBASE IV, ...) open read
// only.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/dbase/fileio.h"

namespace dbase {

struct FieldDesc {
    std::string name;  // at most 10 characters, as stored (upper case for our tables)
    char type = 'C';   // C N F L D M, others read as text
    int length = 0;
    int decimals = 0;
    int offset = 0;    // from the record's deletion byte
};

inline constexpr uint8_t kVersionDbase3 = 0x03;
inline constexpr uint8_t kVersionDbase3Memo = 0x83;
inline constexpr uint8_t kVersionFoxPro2Memo = 0xF5;
inline constexpr uint8_t kVersionVisualFoxPro = 0x30;
inline constexpr uint8_t kVersionVisualFoxProAuto = 0x31;
inline constexpr uint8_t kVersionVisualFoxProVar = 0x32;

class TableFile {
public:
    // 0 or an engine error. A kind the engine does not write opens read only
    // even when writing is asked for (ReadOnlyKind).
    int Open(const std::filesystem::path& path, bool write);
    // The table's bytes held in memory (kept by the caller while open).
    int Open(std::string& bytes, bool write);
    // Writes a new empty table (FoxPro 2.x layout; version 0xF5 when a memo
    // field is present, else 0x03).
    static int Create(const std::filesystem::path& path, std::vector<FieldDesc>& fields);
    // The bytes of that new empty table.
    static int NewTable(std::vector<FieldDesc>& fields, std::string& bytes);
    void Close() { file_.Close(); }

    bool IsOpen() const { return file_.IsOpen(); }
    bool Writable() const { return writable_; }
    uint8_t Version() const { return version_; }
    // A table kind this engine reads but does not write.
    bool ReadOnlyKind() const { return readOnlyKind_; }
    bool HasMemoField() const;
    // True for dBASE III memo files (.dbt), false for FoxPro (.fpt).
    bool UsesDbtMemo() const { return version_ == kVersionDbase3Memo; }
    // The memo block a record's memo field points at: 10 ASCII digits, or in
    // Visual FoxPro tables a 4-byte little-endian number. False when the
    // field holds neither.
    bool MemoBlock(const std::string& record, const FieldDesc& field, uint32_t& block) const;
    // True when the name no longer leads to the file this table has open:
    // another program renamed a new file over it.
    bool Replaced() const;
    const std::vector<FieldDesc>& Fields() const { return fields_; }
    int RecordLength() const { return recordLength_; }
    int HeaderLength() const { return headerLength_; }

    int32_t RecCount() const;
    int Read(int32_t recno, std::string& record) const;
    // Records first .. first + count - 1, one after the other.
    int ReadRange(int32_t first, int32_t count, std::string& bytes) const;
    int Write(int32_t recno, const std::string& record);
    // Appends under the header lock; recno receives the new number.
    int Append(const std::string& record, int32_t& recno);
    // Drops records after `count` (the undo of appends).
    int Shrink(int32_t count);
    std::string BlankRecord() const { return std::string(static_cast<size_t>(recordLength_), ' '); }

    FileHandle& Handle() { return file_; }

    // Holds the header lock (waiting for it) for a scope. Nested holds in one
    // table share the lock: it is released when the outermost one ends.
    class HeaderLock {
    public:
        explicit HeaderLock(TableFile& table);
        ~HeaderLock();
        HeaderLock(const HeaderLock&) = delete;
        HeaderLock& operator=(const HeaderLock&) = delete;
        bool Held() const { return held_; }

    private:
        TableFile& table_;
        bool held_;
    };

private:
    int WriteCount(int32_t count);
    int ReadHeader();

    FileHandle file_;
    std::filesystem::path path_;
    int headerLocks_ = 0;
    bool writable_ = false;
    bool readOnlyKind_ = false;
    uint8_t version_ = 0;
    int headerLength_ = 0;
    int recordLength_ = 0;
    std::vector<FieldDesc> fields_;
};

}  // namespace dbase
