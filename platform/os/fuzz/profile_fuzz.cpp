// An INI file of any bytes through the file-level profile functions: a value
// reads as the text's own, numbers follow the leading-digit rule, a key
// written reads back and leaves every other value of the file as it was, and
// deleting it again leaves them too.

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/os/atomicfile.h"
#include "platform/os/inidocument.h"
#include "platform/os/profile.h"
#include "platform/os/textcase.h"
#include "testsupport/fuzzinput.h"

namespace {

using Values = std::map<std::pair<std::string, std::string>, std::optional<std::string>>;

// A line by the rules profiles are read with: blanks (spaces, tabs) around
// names and values ignored, ';' starting a comment, '[' a section.
struct IniLine {
    enum Kind { kOther, kSection, kKey } kind = kOther;
    std::string_view name;
    std::optional<std::string_view> value;  // none without '='
};

std::string_view Trimmed(std::string_view s) {
    const size_t first = s.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

IniLine ReadLine(std::string_view raw) {
    const std::string_view s = Trimmed(raw);
    if (s.empty() || s[0] == ';')
        return {};
    if (s[0] == '[')
        return {IniLine::kSection, Trimmed(s.substr(1, s.find(']', 1) - 1)), std::nullopt};
    const size_t eq = s.find('=');
    if (eq == std::string_view::npos)
        return {IniLine::kKey, s, std::nullopt};
    return {IniLine::kKey, Trimmed(s.substr(0, eq)), Trimmed(s.substr(eq + 1))};
}

// Every value of the text in one pass, as the file-level functions find it:
// each section line's name as spelled, with each key of the first section
// of that name (names without regard to case) as spelled, to the value of
// the first key of that name there. A pass of the document per key would
// make large inputs cost seconds each.
Values TextValues(std::string_view text) {
    struct Section {
        std::string_view name;
        std::vector<IniLine> keys;
        std::map<std::string, std::optional<std::string_view>> firstKeys;  // by folded name
    };
    std::vector<Section> sections;
    for (size_t at = 0; at < text.size();) {
        const size_t end = text.find('\n', at);
        std::string_view line = text.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
        // A CR belongs to the line end only with a LF after it.
        if (end != std::string_view::npos && !line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        at = end == std::string_view::npos ? text.size() : end + 1;
        const IniLine read = ReadLine(line);
        if (read.kind == IniLine::kSection)
            sections.push_back({read.name, {}, {}});
        else if (read.kind == IniLine::kKey && !sections.empty())
            sections.back().keys.push_back(read);
    }
    std::map<std::string, Section*> firstSections;  // by folded name
    for (Section& section : sections)
        if (firstSections.emplace(os::FoldedCopy(section.name), &section).second)
            for (const IniLine& key : section.keys)
                section.firstKeys.emplace(os::FoldedCopy(key.name), key.value);
    Values values;
    std::set<std::string_view> spellings;
    for (const Section& section : sections) {
        if (!spellings.insert(section.name).second)
            continue;
        const Section& first = *firstSections.at(os::FoldedCopy(section.name));
        for (const IniLine& key : first.keys) {
            const auto value = first.firstKeys.at(os::FoldedCopy(key.name));
            values.emplace(std::make_pair(std::string(section.name), std::string(key.name)),
                           value ? std::optional<std::string>(*value) : std::nullopt);
        }
    }
    return values;
}

// The document reads what the text holds, for a spread of some sixty keys:
// each of its look-ups passes the key's section.
void CheckDocumentReads(const os::IniDocument& doc, const Values& values) {
    const size_t every = values.size() / 64 + 1;
    size_t n = 0;
    for (const auto& [where, value] : values)
        if (n++ % every == 0)
            FUZZ_CHECK(doc.Get(where.first, where.second) == value);
}

void CheckFileKeeps(const Values& before, const std::filesystem::path& file) {
    const auto text = os::ReadWholeFile(file);
    FUZZ_CHECK(text);
    const Values after = TextValues(*text);
    for (const auto& [where, value] : before) {
        const auto now = after.find(where);
        FUZZ_CHECK(now != after.end() && now->second == value);
    }
    CheckDocumentReads(os::IniDocument(*text), after);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::filesystem::path file = fuzzinput::Write("TRELVUN.INI", data, size);
    const os::IniDocument doc(text);
    const Values before = TextValues(text);
    CheckDocumentReads(doc, before);

    // The first value through the reading functions.
    if (!before.empty()) {
        const auto& [where, value] = *before.begin();
        const std::string plain = os::GetPrivateProfileString(where.first, where.second, "none", file);
        const std::optional<std::string> read = os::GetPrivateProfileValue(where.first, where.second, file);
        FUZZ_CHECK(read ? plain == *read : plain == "none");
        FUZZ_CHECK(read.has_value() == value.has_value());
        const int32_t number = os::GetPrivateProfileInt(where.first, where.second, -7, file);
        FUZZ_CHECK(read && !read->empty() ? number == os::ProfileTextToInt(*read) : number == -7);
    }

    // A key added to the first section that can take it, then removed.
    std::string section = "Fuzz";
    for (const std::string& s : doc.SectionNames())
        if (os::IniDocument::IsWritableSection(s)) {
            section = s;
            break;
        }
    for (const std::string& k : doc.KeyNames(section))
        if (os::EqualsNoCase(k, "FuzzAdded")) return 0;
    std::string error;
    FUZZ_CHECK(os::WritePrivateProfileString(section, "FuzzAdded", "'12 fuzz'", file, &error));
    FUZZ_CHECK(os::GetPrivateProfileString(section, "FuzzAdded", "", file) == "12 fuzz");
    FUZZ_CHECK(os::GetPrivateProfileInt(section, "FuzzAdded", 0, file) == 12);
    CheckFileKeeps(before, file);
    FUZZ_CHECK(os::DeletePrivateProfileKey(section, "FuzzAdded", file, &error));
    FUZZ_CHECK(!os::GetPrivateProfileValue(section, "FuzzAdded", file));
    CheckFileKeeps(before, file);
    return 0;
}
