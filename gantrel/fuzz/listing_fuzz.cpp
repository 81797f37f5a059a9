// The hand controller's listing, as the job filter reads it, of a folder
// whose files have any names: every file is listed once, under its own name
// and size, and nothing else is; a narrower mask lists only files of the
// folder.
//
// Input: byte 0 picks the mask, then one file name a line (the file holds
// as many bytes as its line number times 37).

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <string_view>
#include <system_error>

#include "gantrel/classes.h"
#include "platform/com/bstr.h"
#include "platform/com/taskmem.h"
#include "testsupport/fuzzinput.h"

using namespace gantrel;
namespace fs = std::filesystem;

namespace {

const fs::path& JobFolder()
{
    static const fs::path folder = [] {
        const fs::path root = fuzzinput::Folder() / "device";
        fs::create_directories(root);
        setenv("ORBELLE_HANDHELD_ROOT", root.c_str(), 1);
        return root / "My Documents" / "Travek Pellion";
    }();
    return folder;
}

// A name the folder can hold under the device's own spelling: one path
// part, no device separator, and UTF-8 that reads back the same.
bool Storable(std::string_view name)
{
    if (name.empty() || name.size() > 255 || name == "." || name == ".." ||
        name.find_first_of(std::string_view("/\\\0", 3)) != std::string_view::npos)
        return false;
    return com::WideToUtf8(com::Utf8ToWide(std::string(name))) == name;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    static ICePellionJob* const access = [] {
        JobFolder();
        ICePellionJob* made = NewRemoteJobAccess();
        FUZZ_CHECK(made && made->InitializeConnection() == S_OK);
        return made;
    }();
    static const char16_t* const kMasks[] = {u"\\My Documents\\Travek Pellion\\*",
                                             u"\\My Documents\\Travek Pellion\\*.*",
                                             u"\\my documents\\travek pellion\\*.sta", u"\\My Documents\\Travek Pellion\\J?B*"};
    const bool everything = (data[0] & 3) == 0;

    std::error_code ec;
    fs::remove_all(JobFolder(), ec);
    fs::create_directories(JobFolder());
    std::map<std::string, uint32_t> made;  // name: size
    const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    uint32_t line = 0;
    for (size_t at = 0; at < rest.size() && line < 24;) {
        const size_t end = std::min(rest.find('\n', at), rest.size());
        const std::string name(rest.substr(at, end - at));
        at = end + 1;
        ++line;
        if (!Storable(name) || made.count(name))
            continue;
        std::ofstream(JobFolder() / name, std::ios::binary) << std::string(line * 37, 'x');
        if (fs::is_regular_file(JobFolder() / name, ec))
            made.emplace(name, line * 37);
    }

    PellionJobList* list = nullptr;
    uint32_t count = 0;
    const com::Bstr mask = com::Bstr::Copy(kMasks[data[0] & 3]);
    FUZZ_CHECK(access->GetFileList(mask.Get(), &list, &count) == S_OK);
    FUZZ_CHECK((count == 0) == (list == nullptr));
    std::map<std::string, uint32_t> listed;
    for (uint32_t i = 0; i < count; ++i) {
        const PellionJobList& entry = list[i];
        FUZZ_CHECK(std::memchr(entry.cFileName, 0, sizeof entry.cFileName) != nullptr);
        const auto found = made.find(entry.cFileName);
        FUZZ_CHECK(found != made.end());
        FUZZ_CHECK(entry.nFileSizeHigh == 0 && entry.nFileSizeLow == found->second);
        FUZZ_CHECK(listed.emplace(entry.cFileName, entry.nFileSizeLow).second);
    }
    if (everything)
        FUZZ_CHECK(listed == made);
    CoTaskMemFree(list);
    return 0;
}
