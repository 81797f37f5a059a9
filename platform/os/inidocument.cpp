/*
 * Splits INI text into lines that each keep their own line end, so joining them again gives back
 * the same text wherever nothing was edited. A lookup goes through the section first: the list of
 * section lines is built on first use, a name is turned into a range of lines, and the key is
 * searched inside that range. Edits start from the same lookup and change the line vector, so
 * whatever adds or removes a line must also correct the indices in the section list.
 */
#include "platform/os/inidocument.h"

#include "platform/os/textcase.h"

#include <algorithm>

namespace os {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Narrows the view without copying, so the result lives no longer than the text behind it. A CR
// counts as text here, not as a blank.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

enum class LineKind { Blank, Comment, Section, Key };

// The views point into the classified line, so they must be used or copied before that line
// changes.
struct Line {
    LineKind kind;
    std::string_view name;                  // section or key name, trimmed
    std::optional<std::string_view> value;  // key value, trimmed; none without '='
};

// The first non-blank character decides the kind. A ';' further on is plain text: "x = 1 ; note"
// gives the name "x" and the value "1 ; note".
Line Classify(std::string_view raw) {
    std::string_view s = Trim(raw);
    if (s.empty()) return {LineKind::Blank, {}, {}};
    if (s.front() == ';') return {LineKind::Comment, {}, {}};
    if (s.front() == '[') {
        std::string_view name = s.substr(1);
        size_t close = name.find(']');
        // Text after the ']' is ignored, and without one the name runs to the end of the line:
        // "[Main] x" and "[Main" both give "Main".
        if (close != std::string_view::npos) name = name.substr(0, close);
        return {LineKind::Section, Trim(name), {}};
    }
    size_t eq = s.find('=');
    if (eq == std::string_view::npos) return {LineKind::Key, s, {}};
    // The first '=' splits the line: "a = b = c" gives the key "a" and the value "b = c". "a=" has
    // an empty value, which is not the same as none.
    return {LineKind::Key, Trim(s.substr(0, eq)), Trim(s.substr(eq + 1))};
}

// Whether Classify would call the line a section, without its work on keys:
// a search for a section passes every key line.
bool IsSectionLine(std::string_view raw) {
    // Skips the same characters as IsBlank; the two must stay in step, or the section list and
    // Classify would disagree.
    const size_t first = raw.find_first_not_of(" \t");
    return first != std::string_view::npos && raw[first] == '[';
}

std::string Concat(std::initializer_list<std::string_view> parts) {
    std::string out;
    for (auto p : parts) out.append(p);
    return out;
}

bool HasLineBreak(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

}  // namespace

IniDocument::IniDocument(std::string_view text) {
    // One allocation for the lines instead of one per doubling.
    lines_.reserve(static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
    bool eolChosen = false;
    size_t pos = 0;
    // "a=1\r\nb=2" becomes {"a=1", "\r\n"} and {"b=2", ""}. Text ending in '\n' leaves the loop at
    // this test, so no empty line is added after it.
    while (pos < text.size()) {
        size_t nl = text.find('\n', pos);
        std::string_view line =
            text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
        std::string_view eol;
        if (nl != std::string_view::npos) {
            bool crlf = !line.empty() && line.back() == '\r';
            if (crlf) line.remove_suffix(1);
            eol = crlf ? "\r\n" : "\n";
            // The first line end found is the one for new lines; later lines with a different one
            // keep theirs.
            if (!eolChosen) {
                eol_ = eol;
                eolChosen = true;
            }
        }
        lines_.push_back({std::string(line), std::string(eol)});
        if (nl == std::string_view::npos) break;
        pos = nl + 1;
    }
}

void IniDocument::Insert(size_t at, std::string text) {
    // A line that ended the file without a line end gets one when a line
    // follows it. A CR that ended such a line belongs to its text, and it
    // stays there only with a CRLF after it (a bare LF would make the pair a
    // line end).
    if (at > 0 && lines_[at - 1].eol.empty()) {
        TextLine& last = lines_[at - 1];
        last.eol = !last.text.empty() && last.text.back() == '\r' ? "\r\n" : eol_;
    }
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at), TextLine{std::move(text), eol_});
    if (!sectionsKnown_) return;
    // Shift first, then place the new entry: with a header at 4, inserting a section line at 4
    // moves the old one to 5, and the search for an index above 4 puts the new entry before it.
    ShiftSections(at, 1);
    if (IsSectionLine(lines_[at].text)) {
        auto place = std::find_if(sections_.begin(), sections_.end(), [&](const SectionLine& s) { return s.line > at; });
        sections_.insert(place, SectionLine{at, std::string(Classify(lines_[at].text).name)});
    }
}

const std::vector<IniDocument::SectionLine>& IniDocument::Sections() const {
    if (!sectionsKnown_) {
        sections_.clear();
        for (size_t i = 0; i < lines_.size(); ++i)
            if (IsSectionLine(lines_[i].text)) sections_.push_back({i, std::string(Classify(lines_[i].text).name)});
        sectionsKnown_ = true;
    }
    return sections_;
}

// `by` is negative after a removal, hence the signed arithmetic.
void IniDocument::ShiftSections(size_t from, std::ptrdiff_t by) {
    for (SectionLine& s : sections_)
        if (s.line >= from) s.line = static_cast<size_t>(static_cast<std::ptrdiff_t>(s.line) + by);
}

std::optional<IniDocument::Range> IniDocument::FindSection(std::string_view section) const {
    section = Trim(section);
    const std::vector<SectionLine>& sections = Sections();
    for (size_t n = 0; n < sections.size(); ++n) {
        if (!EqualsNoCase(sections[n].name, section)) continue;
        // The range stops at the next section line of whatever name: in 9 lines with headers at 0
        // and 4, the ranges are {0, 4} and {4, 9}. The indices go stale once a line is inserted or
        // erased.
        return Range{sections[n].line, n + 1 < sections.size() ? sections[n + 1].line : lines_.size()};
    }
    return std::nullopt;
}

std::optional<size_t> IniDocument::FindKey(const Range& r, std::string_view key) const {
    key = Trim(key);
    for (size_t i = r.header + 1; i < r.end; ++i) {
        Line l = Classify(lines_[i].text);
        if (l.kind == LineKind::Key && EqualsNoCase(l.name, key)) return i;
    }
    return std::nullopt;
}

std::optional<std::string> IniDocument::Get(std::string_view section, std::string_view key) const {
    auto r = FindSection(section);
    if (!r) return std::nullopt;
    auto k = FindKey(*r, key);
    if (!k) return std::nullopt;
    Line l = Classify(lines_[*k].text);
    if (!l.value) return std::nullopt;
    return std::string(*l.value);
}

// A section name that occurs twice is listed twice, though lookups reach just the first.
std::vector<std::string> IniDocument::SectionNames() const {
    std::vector<std::string> out;
    for (const auto& line : lines_) {
        Line l = Classify(line.text);
        if (l.kind == LineKind::Section) out.emplace_back(l.name);
    }
    return out;
}

std::vector<std::string> IniDocument::KeyNames(std::string_view section) const {
    std::vector<std::string> out;
    auto r = FindSection(section);
    if (!r) return out;
    for (size_t i = r->header + 1; i < r->end; ++i) {
        Line l = Classify(lines_[i].text);
        // Lines without '=' are listed too, although Get returns nullopt for them.
        if (l.kind == LineKind::Key) out.emplace_back(l.name);
    }
    return out;
}

// Does not check its arguments; callers ask the IsWritable functions first.
void IniDocument::Set(std::string_view section, std::string_view key, std::string_view value) {
    section = Trim(section);
    key = Trim(key);
    auto r = FindSection(section);
    if (!r) {
        // Keeps a blank line before the new section unless the file is empty or already ends in
        // one: "x=1" is followed by "", "[b]" and "k=v".
        if (!lines_.empty() && Classify(lines_.back().text).kind != LineKind::Blank)
            Insert(lines_.size(), "");
        Insert(lines_.size(), Concat({"[", section, "]"}));
        Insert(lines_.size(), Concat({key, "=", value}));
        return;
    }
    if (auto k = FindKey(*r, key)) {
        // Keep the key's spelling from the file.
        std::string name(Classify(lines_[*k].text).name);
        // Replacing the text alone keeps the line end, and a key line stays a key line, so the
        // section list needs no change. Blanks around '=' go: "Key = 1" becomes "Key=2".
        lines_[*k].text = Concat({name, "=", value});
        return;
    }
    // After the section's last non-blank line, so the blank line that
    // separates it from the next section stays in place.
    size_t at = r->header + 1;
    // With the header at 0, a key at 1, a blank at 2 and the next header at 3, the new line goes
    // in at 2. Comments count as content.
    for (size_t i = r->header + 1; i < r->end; ++i)
        if (Classify(lines_[i].text).kind != LineKind::Blank) at = i + 1;
    Insert(at, Concat({key, "=", value}));
}

bool IniDocument::RemoveKey(std::string_view section, std::string_view key) {
    auto r = FindSection(section);
    if (!r) return false;
    auto k = FindKey(*r, key);
    if (!k) return false;
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(*k));
    if (sectionsKnown_) ShiftSections(*k, -1);
    return true;
}

bool IniDocument::RemoveSection(std::string_view section) {
    auto r = FindSection(section);
    if (!r) return false;
    // Comments and blank lines up to the next header go as well.
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(r->header),
                 lines_.begin() + static_cast<std::ptrdiff_t>(r->end));
    // The range holds one section line, its header.
    sections_.erase(std::find_if(sections_.begin(), sections_.end(),
                                 [&](const SectionLine& s) { return s.line == r->header; }));
    // With a header at 2 and an end of 5, the section that began at 5 now begins at 2.
    ShiftSections(r->end, -static_cast<std::ptrdiff_t>(r->end - r->header));
    return true;
}

std::string IniDocument::Text() const {
    std::string out;
    for (const auto& l : lines_) {
        out += l.text;
        out += l.eol;
    }
    return out;
}

// A ']' would cut the name short on reading: "[a]b]" reads back as "a".
bool IniDocument::IsWritableSection(std::string_view section) {
    section = Trim(section);
    return !section.empty() && !HasLineBreak(section) && section.find(']') == std::string_view::npos;
}

// A leading '[' or ';' would turn the line into a section or a comment, and "a=b" set to "c" would
// read back as key "a" with value "b=c".
bool IniDocument::IsWritableKey(std::string_view key) {
    key = Trim(key);
    return !key.empty() && !HasLineBreak(key) && key.find('=') == std::string_view::npos &&
           key.front() != '[' && key.front() != ';';
}

bool IniDocument::IsWritableValue(std::string_view value) { return !HasLineBreak(value); }

}  // namespace os
