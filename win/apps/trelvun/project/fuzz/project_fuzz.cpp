// A project file on any bytes, beside a copy of the sample's site table.
// What loads is saved; that file loads again and saves to the same bytes, so
// a save never writes what its own reader refuses or reads differently.

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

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
    // A fresh site table each run: loading an old file may convert it. It is
    // read once and written from memory (a file copy is not retried when the
    // fuzzer's timer signal interrupts it).
    static const char* const extensions[] = {".DBF", ".FPT", ".OIX"};
    static const std::vector<std::string> sample = [] {
        std::vector<std::string> files;
        for (const char* ext : extensions)
            files.push_back(os::ReadWholeFile(std::string(ORBELLE_SAMPLE_SITES) + ext).value());
        return files;
    }();
    for (size_t i = 0; i < sample.size(); ++i) {
        const std::string name = std::string("fuzz") + extensions[i];
        fuzzinput::Write(name.c_str(), reinterpret_cast<const uint8_t*>(sample[i].data()), sample[i].size());
        fs::remove(folder / (std::string("again") + extensions[i]));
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
