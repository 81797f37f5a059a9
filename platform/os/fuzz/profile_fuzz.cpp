// An INI file of any bytes through the file-level profile functions: a value
// reads as the text's own, numbers follow the leading-digit rule, a key
// written reads back and leaves every other value of the file as it was, and
// deleting it again leaves them too.

#include <map>
#include <string>
#include <utility>

#include "platform/os/atomicfile.h"
#include "platform/os/inidocument.h"
#include "platform/os/profile.h"
#include "platform/os/textcase.h"
#include "testsupport/fuzzinput.h"

namespace {

using Values = std::map<std::pair<std::string, std::string>, std::optional<std::string>>;

// Every value of the file's text, as Get finds it.
Values TextValues(const std::string& text) {
    const os::IniDocument doc(text);
    Values values;
    for (const std::string& section : doc.SectionNames())
        for (const std::string& key : doc.KeyNames(section))
            values.emplace(std::make_pair(section, key), doc.Get(section, key));
    return values;
}

void CheckFileKeeps(const Values& before, const std::filesystem::path& file) {
    const auto text = os::ReadWholeFile(file);
    FUZZ_CHECK(text);
    const os::IniDocument doc(*text);
    for (const auto& [where, value] : before) FUZZ_CHECK(doc.Get(where.first, where.second) == value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::filesystem::path file = fuzzinput::Write("TRELVUN.INI", data, size);
    const Values before = TextValues(text);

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
    const os::IniDocument doc(text);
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
