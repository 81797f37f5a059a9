// A projection definitions file of any bytes, loaded by the definitions
// manager: what loads fits in the file, every base chain ends, a copy is
// equal, and a saved file loads back the same definitions.

#include <filesystem>
#include <memory>

#include "classlib/base/orbexception.h"
#include "indep/project/projdef.h"
#include "testsupport/fuzzinput.h"

namespace {

std::unique_ptr<VProjectionDefManager> Load(const std::string& path) {
    try {
        return std::make_unique<VProjectionDefManager>(path.c_str(), 1);
    } catch (const OrbelleException&) {
        return nullptr;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fuzzinput::Write("PROJDEF.DAT", data, size);
    std::unique_ptr<VProjectionDefManager> loaded = Load(path);
    if (!loaded)
        return 0;
    FUZZ_CHECK(loaded->Count() * kProjectionDefRecordSize <= size);
    for (std::size_t i = 0; i < loaded->Count(); ++i) {
        std::size_t steps = 0;
        for (const VProjectionDef* d = loaded->At(i); d != nullptr; d = d->GetBaseDefinition())
            FUZZ_CHECK(++steps <= loaded->Count());
    }
    VProjectionDefManager copy;
    copy = *loaded;
    FUZZ_CHECK(copy.Count() == loaded->Count());
    for (std::size_t i = 0; i < loaded->Count(); ++i)
        FUZZ_CHECK(*copy.At(i) == *loaded->At(i));

    const std::string saved = (fuzzinput::Folder() / "SAVED.DAT").string();
    if (!loaded->Save(saved.c_str()))
        return 0;
    std::unique_ptr<VProjectionDefManager> again = Load(saved);
    FUZZ_CHECK(again && again->Count() == loaded->Count());
    for (std::size_t i = 0; i < loaded->Count(); ++i)
        FUZZ_CHECK(*again->At(i) == *loaded->At(i));
    return 0;
}
