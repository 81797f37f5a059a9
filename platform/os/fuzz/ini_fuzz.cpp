// INI text of any bytes: it reads back byte for byte, and writing a key
// changes that key's line and no other.

#include <string>
#include <vector>

#include "platform/os/inidocument.h"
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    os::IniDocument doc(text);
    FUZZ_CHECK(doc.Text() == text);

    const std::vector<std::string> before = Lines(text);
    for (const std::string& section : doc.SectionNames()) {
        for (const std::string& key : doc.KeyNames(section)) {
            if (!os::IniDocument::IsWritableSection(section) || !os::IniDocument::IsWritableKey(key))
                continue;
            os::IniDocument changed(text);
            changed.Set(section, key, "fuzz value");
            FUZZ_CHECK(changed.Get(section, key) == std::optional<std::string>("fuzz value"));
            const std::vector<std::string> after = Lines(changed.Text());
            FUZZ_CHECK(after.size() == before.size());
            int differing = 0;
            for (size_t i = 0; i < after.size(); ++i)
                differing += after[i] != before[i];
            FUZZ_CHECK(differing <= 1);
            return 0;  // one key per input keeps each run short
        }
    }
    return 0;
}
