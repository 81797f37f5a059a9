// A received VMX block: arbitrary bytes cut into lines and handed to the
// job writer with a folder of its own. No crash, and no file is ever
// written outside the folder, whatever the job names say.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "nerabell/vmx/vmxblock.h"
#include "testsupport/fuzzinput.h"

using namespace nerabell;
namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fs::path folder = fuzzinput::Folder() / "jobs";
    std::error_code ec;
    fs::remove_all(folder, ec);
    fs::create_directories(folder);
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    {
        // The first byte chooses whether the first job goes to a named destination.
        const bool useJobName = size > 0 && (data[0] & 1);
        VmxJobWriter writer(folder.string() + "/", (folder / "dest.vmx").string(), useJobName,
                            [](const std::string&) { return true; });
        size_t at = 0;
        VmxJobWriter::Result result = VmxJobWriter::Result::More;
        while (at < bytes.size() && result == VmxJobWriter::Result::More) {
            size_t end = bytes.find('\n', at);
            end = end == std::string_view::npos ? bytes.size() : end + 1;
            result = end - at > kVmxLineBuffer ? writer.Overflow() : writer.Line(bytes.substr(at, end - at));
            at = end;
        }
        for (const std::string& file : writer.ReceivedFiles())
            FUZZ_CHECK(fs::path(file).parent_path() == folder);
    }
    // Only the folder is in the fuzz folder, and nothing in it is a folder.
    for (const auto& e : fs::directory_iterator(fuzzinput::Folder()))
        FUZZ_CHECK(e.path() == folder);
    for (const auto& e : fs::directory_iterator(folder))
        FUZZ_CHECK(e.is_regular_file());
    return 0;
}
