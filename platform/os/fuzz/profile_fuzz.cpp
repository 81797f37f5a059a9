// An INI file of any bytes through the file-level profile functions: every
// value reads as the text's own, numbers follow the leading-digit rule, a key
// written reads back and leaves every other value as it was, and deleting it
// again leaves them too.

#include <fstream>
#include <map>
#include <string>
#include <utility>

#include "platform/os/inidocument.h"
#include "platform/os/profile.h"
#include "platform/os/textcase.h"
#include "testsupport/fuzzinput.h"

namespace {

using Values = std::map<std::pair<std::string, std::string>, std::optional<std::string>>;

Values FileValues(const os::IniDocument& doc, const std::filesystem::path& file) {
    Values values;
    for (const std::string& section : doc.SectionNames())
        for (const std::string& key : doc.KeyNames(section))
            values.emplace(std::make_pair(section, key), os::GetPrivateProfileValue(section, key, file));
    return values;
}

void CheckValues(const Values& values, const std::filesystem::path& file) {
    for (const auto& [where, value] : values)
        FUZZ_CHECK(os::GetPrivateProfileValue(where.first, where.second, file) == value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::filesystem::path file = fuzzinput::Write("TRELVUN.INI", data, size);
    const os::IniDocument doc(text);
    const Values before = FileValues(doc, file);
    for (const auto& [where, value] : before) {
        const std::string plain = os::GetPrivateProfileString(where.first, where.second, "none", file);
        FUZZ_CHECK(value ? plain == *value : plain == "none");
        const int32_t number = os::GetPrivateProfileInt(where.first, where.second, -7, file);
        FUZZ_CHECK(value && !value->empty() ? number == os::ProfileTextToInt(*value) : number == -7);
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
    CheckValues(before, file);
    FUZZ_CHECK(os::DeletePrivateProfileKey(section, "FuzzAdded", file, &error));
    FUZZ_CHECK(!os::GetPrivateProfileValue(section, "FuzzAdded", file));
    CheckValues(before, file);
    return 0;
}
