// A projection definitions file of any bytes, loaded in memory by the
// definitions manager: what loads fits in the file, every base chain ends, a
// copy is equal, and the file written back loads the same definitions.

#include <memory>
#include <string>

#include "classlib/base/orbexception.h"
#include "indep/project/projdef.h"
#include "indep/project/recfile.h"
#include "testsupport/fuzzinput.h"

namespace {

std::unique_ptr<VProjectionDefManager> Load(std::string bytes) {
    try {
        VProjectionDefFileManager file("PROJDEF.DAT", std::move(bytes));
        return std::make_unique<VProjectionDefManager>(file, 1);
    } catch (const OrbelleException&) {
        return nullptr;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::unique_ptr<VProjectionDefManager> loaded = Load(std::string(reinterpret_cast<const char*>(data), size));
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

    VProjectionDefFileManager saved("SAVED.DAT", ProjFileMode::Create);
    if (!loaded->Write(saved))
        return 0;
    std::unique_ptr<VProjectionDefManager> again = Load(saved.Image());
    FUZZ_CHECK(again && again->Count() == loaded->Count());
    for (std::size_t i = 0; i < loaded->Count(); ++i)
        FUZZ_CHECK(*again->At(i) == *loaded->At(i));
    return 0;
}
