// Whatever a groups file or profile holds: the groups file loads without
// reading out of bounds, a damaged one is never written over, what is saved
// loads again as the same list, and a value written into a profile reads
// back at once whatever text surrounds it.

#include <filesystem>
#include <fstream>
#include <string>

#include "halvork/core/groupmanager.h"
#include "halvork/core/model.h"
#include "halvork/core/quarrprofile.h"
#include "platform/os/atomicfile.h"
#include "testsupport/fuzzinput.h"

namespace {

using namespace halvork;
namespace fs = std::filesystem;

std::string Shape(ISGroupManager& m) {
    std::string shape;
    for (int i = 0; i < m.GetGroupCount(); ++i) {
        const ISGroup& g = m.GetGroup(static_cast<unsigned>(i));
        size_t logs = g.File.Logs.size();
        for (int p = 0; p < kPortCount; ++p)
            logs += g.CorrectionPorts[p].Logs.size() + g.RoverPorts[p].Logs.size();
        shape += WideToAnsi(g.Name) + "|" + std::to_string(g.GroupType) + "|" + std::to_string(g.File.Enabled) + "|" +
                 std::to_string(logs) + "\n";
    }
    return shape;
}

void GroupsFile(const uint8_t* data, size_t size) {
    static const fs::path folder = [] {
        const fs::path made = fuzzinput::Folder() / "groups";
        fs::create_directories(made);
        return made;
    }();
    const fs::path file = folder / "HvKgroups.ini";
    const std::string original(reinterpret_cast<const char*>(data), size);
    std::ofstream(file, std::ios::binary) << original;
    SetProgramFolder(folder);

    ISGroupManager first;
    first.LoadGroups();
    const bool damaged = !first.LoadProblem().empty();
    if (damaged) {
        FUZZ_CHECK(first.GetGroupCount() == 0);
        FUZZ_CHECK(os::ReadWholeFile(file) == original);
    }
    FUZZ_CHECK(first.SaveGroups());
    // The only other file a run leaves: the next damaged file is set aside
    // under the same name, as in an empty folder.
    if (damaged)
        FUZZ_CHECK(fs::remove(folder / "HvKgroups.ini.damaged"));
    ISGroupManager second;
    second.LoadGroups();
    FUZZ_CHECK(second.LoadProblem().empty());
    FUZZ_CHECK(second.GetGroupCount() == first.GetGroupCount());
    FUZZ_CHECK(second.SaveGroups());
    ISGroupManager third;
    third.LoadGroups();
    FUZZ_CHECK(Shape(third) == Shape(second));
}

// data: section length, key length, section, key, then the profile's text.
void Profile(const uint8_t* data, size_t size) {
    if (size < 2)
        return;
    const size_t sectionLength = std::min<size_t>(data[0] % 16, size - 2);
    const size_t keyLength = std::min<size_t>(data[1] % 16, size - 2 - sectionLength);
    const char* bytes = reinterpret_cast<const char*>(data) + 2;
    const WideString section = AnsiToWide(std::string(bytes, sectionLength));
    const WideString key = AnsiToWide(std::string(bytes + sectionLength, keyLength));
    const std::string text(bytes + sectionLength + keyLength, size - 2 - sectionLength - keyLength);
    const fs::path file = fuzzinput::Folder() / "profile.ini";
    std::ofstream(file, std::ios::binary) << text;

    CQuarrProfile profile(file.u16string().c_str());
    profile.SetBaseSectionName(section.c_str());
    profile.SetBaseFieldName(key.c_str());
    char16_t read[64];
    (void)profile.GetProfileStringW(read, 64);
    double number = 0;
    (void)profile.GetProfileDouble(&number);

    // Names the line syntax cannot carry are refused, not written wrongly.
    const WideString usableKey = key.substr(0, key.find(u'\0'));
    const WideString usableSection = section.substr(0, section.find(u'\0'));
    const bool writable = !usableSection.empty() && !usableKey.empty() && usableKey.front() != u'[' &&
                          usableKey.find(u'=') == WideString::npos && !profile.LoadFailed();
    const uint8_t code = profile.WriteProfileStringW(u"fuzz");
    if (!writable)
        return;
    FUZZ_CHECK(code == kProfileOk);
    const WideString longer = usableKey + u"1";
    profile.SetBaseFieldName(longer.c_str());
    FUZZ_CHECK(profile.WriteProfileStringW(u"other") == kProfileOk);
    profile.SetBaseFieldName(usableKey.c_str());
    FUZZ_CHECK(profile.GetProfileStringW(read, 64) == kProfileOk);
    FUZZ_CHECK(WideString(read) == u"fuzz");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    SetConfigurationModel(0);
    if (data[0] & 1)
        Profile(data + 1, size - 1);
    else
        GroupsFile(data + 1, size - 1);
    return 0;
}
