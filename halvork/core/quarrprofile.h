#pragma once
// An INI-style settings file held whole in memory: reads and writes of single
// values of the current section and key, written back when the profile is
// closed or destroyed. Lines end in CR LF; sections and keys match exactly
// (case and blanks count); texts are Windows-1252 in the file.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "halvork/core/ansi.h"
#include "halvork/core/buffermanagement.h"

#define HALVORK_CLASS_EXPORT __attribute__((visibility("default")))

namespace halvork {

// Results of the value operations.
enum ProfileCode : uint8_t {
    kProfileOk = 0,
    kProfileNoSection = 4,    // section not found, or no current section
    kProfileNoKey = 5,        // key not found in the section, or no current key
    kProfileEmptyValue = 6,   // nothing between the "=" and the line end
    kProfileNullPointer = 102,
};

// A file held in memory in place of one on disk (tests and fuzzing): its
// bytes, or none while there is no such file.
struct MemoryFile {
    std::optional<std::string> bytes;
};

class HALVORK_CLASS_EXPORT CQuarrProfile {
public:
    // Reads the file (a null or empty name binds the profile to no file).
    explicit CQuarrProfile(const char16_t* fileName);
    // The same profile over a file held in memory, which it reads and writes
    // back as it would the file; `file` outlives the profile.
    explicit CQuarrProfile(MemoryFile& file);
    virtual ~CQuarrProfile();
    CQuarrProfile(const CQuarrProfile& other);
    CQuarrProfile& operator=(const CQuarrProfile& other);

    // Writes the text back now; the profile stays usable. Returns 0.
    int CloseProfile();
    // The same, saying whether the text is in the file now: false, with the
    // reason in `why`, when it could not be written.
    bool SaveProfile(std::string* why = nullptr) { return WriteBack(why); }

    // Copies the current section's name, at most its first 63 characters,
    // and a terminator into buffer (64 characters) and returns buffer; null
    // gives null.
    static constexpr size_t kMaxSectionNameCopy = 63;
    char16_t* GetBaseSectionName(char16_t* buffer) const;
    // Null changes nothing.
    void SetBaseSectionName(const char16_t* name);
    void SetBaseFieldName(const char16_t* name);

    // Positions (byte indexes) in the text; -1 when not found.
    int32_t FindSectionNameStart() const;
    int32_t FindSectionNameEnd() const;
    int32_t FindFieldName(int32_t sectionStart, int32_t sectionEnd) const;
    // The value of the key line at pos: after its first "=" up to its CR LF
    // (empty when the line has no CR LF).
    std::string GetFieldValueAtIndex(int32_t pos) const;

    uint8_t GetCurrentFieldStringValue(std::string* value) const;
    uint8_t GetProfileLong(int32_t* value) const;
    uint8_t GetProfileDouble(double* value) const;
    uint8_t GetProfileShort(int16_t* value) const;
    uint8_t GetProfileBool(bool* value) const;
    // Strips a leading double quote, then a trailing one; at most size - 1
    // characters and a terminator.
    uint8_t GetProfileStringW(char16_t* buffer, int32_t size) const;

    uint8_t WriteProfileLong(const int32_t* value);
    uint8_t WriteProfileDouble(const double* value);  // nine decimals
    uint8_t WriteProfileShort(const int16_t* value);
    uint8_t WriteProfileBool(const bool* value);      // "1" or "0"
    uint8_t WriteProfileStringW(const char16_t* value);

    // The same as the pointer forms, for the library's own callers.
    uint8_t GetProfileString(WideString* value) const;
    uint8_t WriteProfileString(const WideString& value) { return WriteProfileStringW(value.c_str()); }

    const WideString& CurrentSection() const { return sectionName_; }
    const CBufferManagement& Buffer() const { return buffer_; }
    const WideString& FileName() const { return fileName_; }
    // Whether the file was there and could not be read whole (then the
    // profile never writes over it).
    bool LoadFailed() const;

protected:
    // SetBaseFieldName of a name given in its 8-bit form, without line
    // breaks: a group names hundreds of keys.
    void SetAnsiFieldName(std::string_view name);
    // While on, a write takes the current key for one its section lacks and
    // puts its line last without looking for it: for filling a section the
    // writes make, naming each key once.
    void SetWritingNewKeys(bool on) { newKeys_ = on; }

private:
    // A line of the section with an "=": where it starts, and the length and
    // hash of its name (the text before its first "="). Only the first line
    // of each name is kept, as that is the one a lookup finds.
    struct KeyLine {
        int32_t pos;
        int32_t length;
        size_t hash;
    };
    struct SectionPlace {
        uint64_t generation = ~uint64_t{0};
        std::string header;
        int32_t start = -1;
        int32_t end = -1;
        // Built at the section's first key lookup: the key lines, and a hash
        // table of indexes into them (-1 free, at most half full).
        std::vector<KeyLine> keys;
        std::vector<int32_t> slots;
        bool keysBuilt = false;
    };
    // The current section's place, found once per text and section: loading
    // a groups file reads hundreds of keys of each section.
    const SectionPlace& Place() const;
    // Whether [start, end) is the current section's place, its keys indexed.
    bool KeysIndexed(int32_t start, int32_t end) const;
    std::string_view NameOf(const KeyLine& line) const;
    // The slot holding name, or the free one where it would go.
    size_t SlotOf(std::string_view name, size_t hash) const;
    // Indexes the line unless an earlier line has its name.
    void AddKey(const KeyLine& line) const;
    // What the key lookup finds, kept up to date by a write at `at` that
    // replaced a line (grown by delta) or put a new one there.
    void KeysAfterWrite(int32_t at, bool replaced, int32_t delta);
    // The value of the key line at pos, in the text.
    std::string_view FieldValueAt(int32_t pos) const;
    // GetCurrentFieldStringValue's result, seen in the text.
    uint8_t CurrentValue(std::string_view* value) const;
    template <class T, class Convert>
    uint8_t ReadValue(T* value, Convert convert) const;
    const std::string& SectionHeader() const { return header_; }
    uint8_t WriteAnsiValue(const std::string& value);
    void EndTextWithLineEnd();
    bool WriteBack(std::string* why = nullptr);

    WideString fileName_;
    MemoryFile* memory_ = nullptr;
    WideString sectionName_;
    bool hasFieldName_ = false;
    // The 8-bit forms of the names, made when a name is set, not at each of
    // the hundreds of lookups a group makes: "[section]" ("" without a
    // section) and the key on one line.
    std::string header_;
    std::string key_;
    // The line a write puts in, kept so that each write reuses its room.
    std::string line_;
    CBufferManagement buffer_;
    CBufferManagement::LoadResult loaded_ = CBufferManagement::LoadResult::Missing;
    bool changed_ = false;
    bool newKeys_ = false;
    mutable SectionPlace place_;
};

}  // namespace halvork
