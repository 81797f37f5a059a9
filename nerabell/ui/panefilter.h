#pragma once
// The file-type rules of the Download/Upload window and its panes: which
// names a pane lists under a pattern list, and the description|pattern|
// pairs of a device's file filter that fill the file-type box.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nerabell {

// Longest filter or typed pattern the window accepts, in characters.
inline constexpr size_t kMaxFilterChars = 500;
// The part of a pattern compared when a file type is selected.
inline constexpr size_t kComparedPatternChars = 24;

// Whether `name` matches one pattern of `patterns` (separated by ";"): a name
// without "." is matched with "." appended; a to z compare as A to Z; "*"
// matches any run, "?" any one character.
bool MatchesPatterns(std::u16string_view name, std::u16string_view patterns);

// A message saying why a filter or typed pattern is refused, or none.
std::optional<std::string> FilterRefusal(std::string_view filter);

struct FileType {
    std::string description;
    std::string pattern;
};

// The pairs of a filter ("All Files (*.*)|*.*|"); stops at a description
// without "|".
std::vector<FileType> ParseFileTypes(std::string_view filter);

// The index of the entry whose pattern equals `pattern` taken up to its first
// "|" and at most kComparedPatternChars characters; an empty pattern means the
// first entry. -1 when none is equal.
int FindFileType(const std::vector<FileType>& types, std::string_view pattern);

}  // namespace nerabell
