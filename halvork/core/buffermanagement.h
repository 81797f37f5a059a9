#pragma once
// The profile's text: the whole file as one growable byte string, with the
// few edits a profile makes (append, insert, replace a line).

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace halvork {

class CBufferManagement {
public:
    static constexpr int32_t kInitialCapacity = 131072;
    static constexpr int32_t kGrowthStep = 10240;

    enum class LoadResult {
        Read,        // the file's text is in the buffer
        Missing,     // no such file: the buffer is empty
        Unreadable,  // the file is there but could not be read: the buffer is empty
        CutAtZero,   // the file holds a zero byte: the buffer has the text before it
    };

    CBufferManagement() = default;

    LoadResult LoadFile(const std::filesystem::path& path);
    // The same load from a file's bytes held in memory (CutAtZero or Read).
    LoadResult LoadText(std::string bytes);
    // Atomically replaces the file with the text; false when that failed (the
    // old file is then untouched).
    bool SaveFile(const std::filesystem::path& path, std::string* error = nullptr) const;

    int32_t GetLength() const { return static_cast<int32_t>(text_.size()); }
    int32_t GetCapacity() const { return capacity_; }
    const std::string& Text() const { return text_; }
    // Changes with every edit, so that positions found in the text can be kept
    // until it changes.
    uint64_t Generation() const { return generation_; }

    // From pos up to (not including) the next '\n' or the end of the text.
    std::string GetLineAt(int32_t pos) const;
    // The first occurrence at or after start lying wholly before end (end -1:
    // the end of the text); -1 when there is none.
    int32_t Find(std::string_view what, int32_t start, int32_t end = -1) const;

    void Append(std::string_view text);
    void InsertAt(std::string_view text, int32_t pos);
    // Removes the line at pos with its '\n' (or up to the end of the text) and
    // puts text in its place.
    void ReplaceLineAt(std::string_view text, int32_t pos);

    // Bookkeeping of the room kept ahead of an insertion of n bytes: grows in
    // steps until the insertion fits, however long it is.
    void Reserve(int32_t n);

private:
    std::string text_;
    int32_t capacity_ = kInitialCapacity;
    uint64_t generation_ = 0;
};

}  // namespace halvork
