// INI text of any bytes: it reads back byte for byte; writing a key changes
// that key's line and no other; adding a key or a section changes no value
// that was there before.

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/os/inidocument.h"
#include "platform/os/textcase.h"
#include "testsupport/fuzzinput.h"

namespace {

// The text's lines, each with its line end.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        end = end == std::string::npos ? text.size() : end + 1;
        lines.push_back(text.substr(start, end - start));
        start = end;
    }
    return lines;
}

using Values = std::map<std::pair<std::string, std::string>, std::optional<std::string>>;

// Every value as Get finds it, by section and key as spelled.
Values AllValues(const os::IniDocument& doc) {
    Values values;
    for (const std::string& section : doc.SectionNames())
        for (const std::string& key : doc.KeyNames(section)) values.emplace(std::make_pair(section, key), doc.Get(section, key));
    return values;
}

bool HasKey(const os::IniDocument& doc, const std::string& section, const std::string& key) {
    for (const std::string& k : doc.KeyNames(section))
        if (os::EqualsNoCase(k, key)) return true;
    return false;
}

// What the text reads after adding a key holds every value read before.
void CheckAdded(const Values& before, const os::IniDocument& changed, const std::string& section,
                const std::string& key) {
    const os::IniDocument reread(changed.Text());
    FUZZ_CHECK(reread.Get(section, key) == std::optional<std::string>("fuzz value"));
    for (const auto& [where, value] : before) FUZZ_CHECK(reread.Get(where.first, where.second) == value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const os::IniDocument doc(text);
    FUZZ_CHECK(doc.Text() == text);
    const Values before = AllValues(doc);

    // A key added to a new section and to the first section that can take one.
    if (!HasKey(doc, "fuzz added section", "added")) {
        os::IniDocument changed(text);
        changed.Set("fuzz added section", "added", "fuzz value");
        CheckAdded(before, changed, "fuzz added section", "added");
    }
    const std::vector<std::string> lines = Lines(text);
    for (const std::string& section : doc.SectionNames()) {
        if (!os::IniDocument::IsWritableSection(section) || HasKey(doc, section, "fuzz added key")) continue;
        os::IniDocument changed(text);
        changed.Set(section, "fuzz added key", "fuzz value");
        CheckAdded(before, changed, section, "fuzz added key");
        FUZZ_CHECK(Lines(changed.Text()).size() == lines.size() + 1);
        break;
    }

    // One existing key rewritten changes its line only.
    for (const std::string& section : doc.SectionNames()) {
        for (const std::string& key : doc.KeyNames(section)) {
            if (!os::IniDocument::IsWritableSection(section) || !os::IniDocument::IsWritableKey(key))
                continue;
            os::IniDocument changed(text);
            changed.Set(section, key, "fuzz value");
            FUZZ_CHECK(changed.Get(section, key) == std::optional<std::string>("fuzz value"));
            const std::vector<std::string> after = Lines(changed.Text());
            FUZZ_CHECK(after.size() == lines.size());
            int differing = 0;
            for (size_t i = 0; i < after.size(); ++i)
                differing += after[i] != lines[i];
            FUZZ_CHECK(differing <= 1);
            return 0;  // one key per input keeps each run short
        }
    }
    return 0;
}
