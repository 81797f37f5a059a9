#pragma once
// Memo files: FoxPro .fpt (big-endian header with the block size; each entry
// starts with its type and byte length, so memos are binary-safe) and
// dBASE III .dbt (512-byte blocks, text ended by 0x1A). Entries are only
// ever appended: a changed memo goes to new blocks and the record takes the
// new block number, so a record's before-image always points at intact
// blocks and undoing the record restores its memo. Space is reclaimed by
// Compress, which a table refuses while a transaction logs it.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/dbase/fileio.h"

namespace dbase {

class MemoFile {
public:
    enum class Kind { Fpt, Dbt };

    // 0, kErrOpen when missing, or a memo error (-1199…-1101) when damaged.
    int Open(const std::filesystem::path& path, Kind kind, bool write);
    // The memo file's bytes held in memory (kept by the caller while open).
    int Open(std::string& bytes, Kind kind, bool write);
    static constexpr uint32_t kDefaultBlockSize = 64;
    // An empty memo file; FoxPro files get blockSize (64 by default).
    static int Create(const std::filesystem::path& path, Kind kind, uint32_t blockSize = kDefaultBlockSize);
    // The bytes of that empty memo file.
    static int NewFile(Kind kind, uint32_t blockSize, std::string& bytes);
    void Close() { file_.Close(); }
    bool IsOpen() const { return file_.IsOpen(); }
    uint32_t BlockSize() const { return blockSize_; }
    Kind GetKind() const { return kind_; }

    // Block 0 is "no memo" and reads as empty. An entry must end before
    // `nextEntry`, another entry's block (0: none follows); a dBASE III entry
    // ends at its end mark.
    int Read(uint32_t block, std::string& bytes, uint32_t nextEntry = 0) const;
    // Appends the bytes at the end of the file under its lock; block receives
    // where. `referenced` (sorted) are the blocks records refer to: the entry
    // covers none of them. Empty bytes give block 0 and write nothing.
    int Write(const std::string& bytes, uint32_t& block, const std::vector<uint32_t>& referenced = {});

    FileHandle& Handle() { return file_; }

private:
    int ReadHeader();

    FileHandle file_;
    Kind kind_ = Kind::Fpt;
    uint32_t blockSize_ = 64;
};

// The memo file's path beside a table: same name, extension .FPT or .DBT in
// the case the table's extension uses.
std::filesystem::path MemoPathFor(const std::filesystem::path& table, MemoFile::Kind kind);

}  // namespace dbase
