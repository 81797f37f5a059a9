// The INI document finds sections through an index that its edits keep up to
// date; whatever was edited, a lookup gives what walking the lines gives.

#include "platform/os/inidocument.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "platform/os/textcase.h"

namespace {

std::string_view TrimBlanks(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// Get by walking the text: the first section line ("[" first) whose name up
// to "]" matches without regard to case and blanks, up to the next section
// line; there the first line neither blank nor a comment whose name before
// "=" (or whole) matches; its value after "=", none without one.
std::optional<std::string> WalkLines(std::string_view text, std::string_view section, std::string_view key) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const size_t lf = text.find('\n');
        std::string_view line = text.substr(0, lf);
        if (lf != std::string_view::npos && !line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(TrimBlanks(line));
        text = lf == std::string_view::npos ? std::string_view() : text.substr(lf + 1);
    }
    const auto isSection = [](std::string_view line) { return !line.empty() && line.front() == '['; };
    size_t n = 0;
    for (; n < lines.size(); ++n) {
        if (!isSection(lines[n])) continue;
        const std::string_view name = lines[n].substr(1);
        if (os::EqualsNoCase(TrimBlanks(name.substr(0, name.find(']'))), TrimBlanks(section))) break;
    }
    for (++n; n < lines.size() && !isSection(lines[n]); ++n) {
        const std::string_view line = lines[n];
        if (line.empty() || line.front() == ';') continue;
        const size_t eq = line.find('=');
        if (!os::EqualsNoCase(TrimBlanks(line.substr(0, eq)), TrimBlanks(key))) continue;
        if (eq == std::string_view::npos) return std::nullopt;
        return std::string(TrimBlanks(line.substr(eq + 1)));
    }
    return std::nullopt;
}

TEST(IniDocument, LookupsAfterEditsFindWhatWalkingTheLinesFinds) {
    const char* const files[] = {
        "",
        "[A]",
        "[A]\r\nK=1",
        "[A]\nK=1\nK=2\n[a]\nK=3\nL=4\n",                      // the first of a name wins, in any case
        "top=outside\r\n[ A ]\r\n  k = spaced \r\n[B]x]\r\nK=b\r\n",
        "; [A]\n[A]\n;K=comment\nK\nK=after the bare name\nL=\n",
        "[A]\r\nK=1\n[B]\r\n\r\n  [C\r\nK=c\r\n[]\r\nK=empty name\r",
        "[A]\n[B]\n[A]\nK=second A\n[B]\nK=second B\n\n",
        "x\n=no name\n[A]\n=\n[C]\r\r\nK=cr\r\r\n",
    };
    const std::string sections[] = {"A", "a", " A ", "B", "B]x", "C", "", "D", "[A]"};
    const std::string keys[] = {"K", "k", "L", "M", "", "x", "top"};
    struct Edit {
        enum Kind { Set, RemoveKey, RemoveSection } kind;
        const char* section;
        const char* key;
    };
    // Each kind of change of the line list: a key replaced, a key added in
    // the middle and at the end, a section added, keys and sections removed.
    const Edit edits[] = {
        {Edit::Set, "A", "K"},          {Edit::Set, "A", "M"},          {Edit::Set, "D", "K"},
        {Edit::Set, "B", "L"},          {Edit::RemoveKey, "A", "K"},    {Edit::RemoveSection, "A", ""},
        {Edit::Set, "a", "K"},          {Edit::RemoveSection, "B", ""}, {Edit::Set, "C", "M"},
        {Edit::RemoveKey, "D", "K"},    {Edit::RemoveSection, "D", ""}, {Edit::Set, "D", "L"},
    };
    const auto expectWalked = [&](const os::IniDocument& doc, const std::string& what) {
        const std::string text = doc.Text();
        for (const std::string& section : sections)
            for (const std::string& key : keys)
                ASSERT_EQ(doc.Get(section, key), WalkLines(text, section, key))
                    << what << " [" << section << "] " << key << " in:\n" << text;
    };
    for (const char* file : files) {
        os::IniDocument doc(file);
        expectWalked(doc, "read");
        int n = 0;
        for (const Edit& e : edits) {
            const std::string value = "value " + std::to_string(++n);
            if (e.kind == Edit::Set)
                doc.Set(e.section, e.key, value);
            else if (e.kind == Edit::RemoveKey)
                doc.RemoveKey(e.section, e.key);
            else
                doc.RemoveSection(e.section);
            expectWalked(doc, "edited");
            expectWalked(os::IniDocument(doc.Text()), "read again");
        }
    }
}

}  // namespace
