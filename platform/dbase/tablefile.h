#pragma once
// The .dbf table file: dBASE III / FoxPro 2.x header, field descriptors and
// fixed-length records. Records are read and written where they lie; the
// record count is read from the header under the append lock, so that two
// programs appending to one table never take the same record number.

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

class TableFile {
public:
    // 0 or an engine error.
    int Open(const std::filesystem::path& path, bool write);
    // Writes a new empty table (FoxPro 2.x layout; version 0xF5 when a memo
    // field is present, else 0x03).
    static int Create(const std::filesystem::path& path, std::vector<FieldDesc>& fields);
    void Close() { file_.Close(); }

    bool IsOpen() const { return file_.IsOpen(); }
    bool Writable() const { return writable_; }
    uint8_t Version() const { return version_; }
    bool HasMemoField() const;
    // True for dBASE III memo files (.dbt), false for FoxPro (.fpt).
    bool UsesDbtMemo() const { return version_ == kVersionDbase3Memo; }
    const std::vector<FieldDesc>& Fields() const { return fields_; }
    int RecordLength() const { return recordLength_; }
    int HeaderLength() const { return headerLength_; }

    int32_t RecCount() const;
    int Read(int32_t recno, std::string& record) const;
    int Write(int32_t recno, const std::string& record);
    // Appends under the append lock; recno receives the new number.
    int Append(const std::string& record, int32_t& recno);
    // Drops records after `count` (the undo of appends).
    int Shrink(int32_t count);
    std::string BlankRecord() const { return std::string(static_cast<size_t>(recordLength_), ' '); }

    FileHandle& Handle() { return file_; }

private:
    int WriteCount(int32_t count);

    FileHandle file_;
    bool writable_ = false;
    uint8_t version_ = 0;
    int headerLength_ = 0;
    int recordLength_ = 0;
    std::vector<FieldDesc> fields_;
};

}  // namespace dbase
