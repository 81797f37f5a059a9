// A project file on any bytes, beside a copy of the sample's site table.
// What loads is saved; that file loads again and saves to the same bytes, so
// a save never writes what its own reader refuses or reads differently.

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "platform/os/atomicfile.h"
#include "testsupport/fuzzinput.h"
#include "win/apps/trelvun/project/projdoc.h"
#include "win/apps/trelvun/project/tests/recordinghost.h"

namespace {

std::unique_ptr<VSkyvaneProjectDocument> Open(RecordingHost& host, const std::string& path) {
    auto doc = std::make_unique<VSkyvaneProjectDocument>(host, fuzzinput::Folder() / "GLOBAL.DBF");
    doc->SetDocPath(path);
    if (!doc->InitDocument()) return nullptr;
    return doc;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The site table's working copies are made in the temporary folder and
    // saved durably: in memory, not on a disk that syncs each of them.
    setenv("TMPDIR", fuzzinput::Folder().c_str(), 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    namespace fs = std::filesystem;
    const fs::path folder = fuzzinput::Folder();
    // A fresh site table each run: loading an old file may convert it.
    for (const char* ext : {".DBF", ".FPT", ".OIX"}) {
        fs::copy_file(std::string(ORBELLE_SAMPLE_SITES) + ext, folder / (std::string("fuzz") + ext),
                      fs::copy_options::overwrite_existing);
        fs::remove(folder / (std::string("again") + ext));
    }
    const std::string path = fuzzinput::Write("fuzz.ovb", data, size);
    RecordingHost host;
    auto doc = Open(host, path);
    if (!doc) return 0;
    const std::string saved = (folder / "again.ovb").string();
    doc->SetDocPath(saved);
    FUZZ_CHECK(doc->Save());
    doc.reset();
    const auto first = os::ReadWholeFile(saved);
    FUZZ_CHECK(first);
    auto again = Open(host, saved);
    FUZZ_CHECK(again);
    FUZZ_CHECK(again->Save());
    again.reset();
    FUZZ_CHECK(os::ReadWholeFile(saved) == first);
    return 0;
}
