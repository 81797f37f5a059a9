#pragma once
// The text of an INI file as lines, with the matching rules of Windows
// profiles: section and key names are found without regard to case and with
// blanks around them ignored; the first section and the first key of a name
// win; lines starting with ';' are comments. Changes touch only the lines
// they concern, so comments, order, spacing and line ends stay as they were.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace os {

class IniDocument {
public:
    IniDocument() = default;
    explicit IniDocument(std::string_view text);

    // The key's value with blanks around it removed; nullopt when the section
    // or key is missing or the key's line has no '='.
    std::optional<std::string> Get(std::string_view section, std::string_view key) const;

    // Names in file order, as spelled in the file.
    std::vector<std::string> SectionNames() const;
    std::vector<std::string> KeyNames(std::string_view section) const;

    // Writes key=value into the section, replacing the key's line or adding
    // one after the section's last line; a missing section is added at the end.
    void Set(std::string_view section, std::string_view key, std::string_view value);
    // Each returns whether there was something to remove.
    bool RemoveKey(std::string_view section, std::string_view key);
    bool RemoveSection(std::string_view section);

    // The file text: every line with its own line end as read; new lines take
    // the file's first line end (LF for a new file).
    std::string Text() const;

    // Whether a name or value can be written without changing the file's
    // structure (no line breaks; no ']' in a section, no '=' in a key, no key
    // starting with '[' or ';'). Empty names are refused.
    static bool IsWritableSection(std::string_view section);
    static bool IsWritableKey(std::string_view key);
    static bool IsWritableValue(std::string_view value);

private:
    struct Range {
        size_t header;  // index of the "[section]" line
        size_t end;     // one past the section's last line
    };
    std::optional<Range> FindSection(std::string_view section) const;
    std::optional<size_t> FindKey(const Range& r, std::string_view key) const;

    struct TextLine {
        std::string text;  // without its line end
        std::string eol;   // "\r\n", "\n", or empty for a last line without one
    };
    void Insert(size_t at, std::string text);

    struct SectionLine {
        size_t line;
        std::string name;  // trimmed, as spelled
    };
    // The section lines in file order, found at the first lookup and kept up
    // to date by every edit: a store reads hundreds of keys, and each would
    // otherwise pass every line before its section and after it.
    const std::vector<SectionLine>& Sections() const;
    // Moves the section lines at or after `from` by `by` lines.
    void ShiftSections(size_t from, std::ptrdiff_t by);

    std::vector<TextLine> lines_;
    std::string eol_ = "\n";
    mutable std::vector<SectionLine> sections_;
    mutable bool sectionsKnown_ = false;
};

}  // namespace os
