#pragma once
// The production index: tags over key expressions, kept as sorted key lists
// in memory and stored in our own .OIX file (docs/dbase.md). A stored index
// is trusted only when it matches the table record for record; a missing,
// foreign or stale file is reported so the caller rebuilds it.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dbase/tablefile.h"

namespace dbase {

inline constexpr const char* kIndexExtension = "OIX";

struct TagInfo {
    std::string name;        // at most 10 characters
    std::string expression;  // FIELD or UPPER(FIELD)
    std::string filter;      // empty: every record
    int unique = 0;          // 0 duplicates kept; kUnique (20) duplicates refused
};

// A key expression over one field: the field's bytes, upper-cased by UPPER().
class KeyExpression {
public:
    // kErrExpression for an expression we cannot evaluate.
    int Parse(const std::string& expression, const std::vector<FieldDesc>& fields);
    std::string KeyOf(const std::string& record) const;
    int KeyLength() const { return length_; }
    int FieldIndex() const { return field_; }

private:
    int field_ = -1;
    int offset_ = 0;
    int length_ = 0;
    bool upper_ = false;
};

struct KeyEntry {
    std::string key;
    int32_t recno = 0;
    bool operator<(const KeyEntry& o) const { return key != o.key ? key < o.key : recno < o.recno; }
    bool operator==(const KeyEntry& o) const = default;
};

class Tag {
public:
    int Define(const TagInfo& info, const std::vector<FieldDesc>& fields);
    const TagInfo& Info() const { return info_; }
    const KeyExpression& Expression() const { return expr_; }
    const std::vector<KeyEntry>& Entries() const { return entries_; }

    // kUnique when the tag is unique and another record holds the key.
    int CanInsert(const std::string& key, int32_t recno) const;
    void Insert(const std::string& key, int32_t recno);
    void Remove(const std::string& key, int32_t recno);
    // Position of the first entry whose key is not below `key`.
    size_t LowerBound(const std::string& key) const;
    void Clear() { entries_.clear(); }
    void SetEntries(std::vector<KeyEntry> entries) { entries_ = std::move(entries); }

private:
    TagInfo info_;
    KeyExpression expr_;
    std::vector<KeyEntry> entries_;
};

class KeyIndex {
public:
    // Fills every tag from the table's records.
    int Build(const std::vector<TagInfo>& tags, const TableFile& table);
    // Reads the stored index and checks it against the table; kErrIndex when
    // the file is missing, foreign, damaged or stale. The tag definitions read
    // are kept in `defs` (when readable) so a stale index can be rebuilt.
    int Load(const std::filesystem::path& path, const TableFile& table, std::vector<TagInfo>* defs);
    // The same on the stored index's bytes.
    int LoadBytes(std::string_view bytes, const TableFile& table, std::vector<TagInfo>* defs);
    int Save(const std::filesystem::path& path, const TableFile& table) const;
    // The bytes Save stores.
    std::string Bytes(const TableFile& table) const;

    std::vector<Tag>& Tags() { return tags_; }
    const std::vector<Tag>& Tags() const { return tags_; }
    Tag* Find(const std::string& name);
    std::vector<TagInfo> Infos() const;

private:
    std::vector<Tag> tags_;
};

std::filesystem::path IndexPathFor(const std::filesystem::path& table);

}  // namespace dbase
