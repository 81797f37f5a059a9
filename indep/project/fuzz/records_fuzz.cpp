// Ellipsoid, datum and projection type files of any bytes, read in memory by
// each manager: what loads fits in the file, every entry is found again by
// its code, id or type, and a datum file written back loads the same datums
// and writes the same bytes again.

#include <cstring>
#include <memory>
#include <string>

#include "classlib/base/orbexception.h"
#include "indep/project/datum.h"
#include "indep/project/ellips.h"
#include "indep/project/projtype.h"
#include "indep/project/recfile.h"
#include "testsupport/fuzzinput.h"

namespace {

template <class Manager, class File, class... Args>
std::unique_ptr<Manager> Load(const std::string& bytes, Args... args) {
    try {
        File file("FUZZ.DAT", bytes);
        return std::make_unique<Manager>(file, args...);
    } catch (const OrbelleException&) {
        return nullptr;
    }
}

void Ellipsoids(const std::string& bytes) {
    auto loaded = Load<VEllipsoidManager, VEllipsoidFileManager>(bytes);
    if (!loaded) return;
    FUZZ_CHECK(kProjFileHeaderSize + loaded->Count() * kEllipsoidRecordSize <= bytes.size());
    for (std::size_t i = 0; i < loaded->Count(); ++i) {
        VEllipsoid e;
        FUZZ_CHECK(loaded->GetByCode(static_cast<int16_t>(i), &e));
        FUZZ_CHECK(e.code == loaded->At(i).code && std::memcmp(&e.a, &loaded->At(i).a, sizeof e.a) == 0);
    }
}

void Datums(const std::string& bytes, int16_t firstId) {
    auto loaded = Load<VDatumManager, VDatumFileManager>(bytes, firstId);
    if (!loaded) return;
    const std::size_t builtIn = firstId == 10001 ? builtInDatums().size() : 0;
    FUZZ_CHECK(kProjFileHeaderSize + (loaded->Count() - builtIn) * kDatumRecordSize <= bytes.size());
    for (std::size_t i = 0; i < loaded->Count(); ++i) {
        const int found = loaded->IndexOfId(loaded->At(i).id);
        FUZZ_CHECK(found >= 0 && static_cast<std::size_t>(found) <= i);
    }
    VDatumFileManager written("SAVED.DAT", ProjFileMode::Create);
    FUZZ_CHECK(loaded->Write(written));
    auto again = Load<VDatumManager, VDatumFileManager>(written.Image(), firstId);
    FUZZ_CHECK(again && again->Count() == loaded->Count());
    for (std::size_t i = 0; i < loaded->Count(); ++i) FUZZ_CHECK(again->At(i).id == loaded->At(i).id);
    // Bit for bit: a file may hold NaNs, which no comparison of numbers finds equal.
    VDatumFileManager rewritten("AGAIN.DAT", ProjFileMode::Create);
    FUZZ_CHECK(again->Write(rewritten) && rewritten.Image() == written.Image());
}

void Types(const std::string& bytes) {
    auto loaded = Load<VProjectionTypeManager, VProjectionTypeFileManager>(bytes);
    if (!loaded) return;
    FUZZ_CHECK(kProjFileHeaderSize + loaded->Count() * kProjectionTypeRecordSize <= bytes.size());
    VProjectionType t;
    for (std::size_t i = 0; i < loaded->Count(); ++i)
        FUZZ_CHECK(loaded->GetByType(loaded->At(i).type, &t) && t.type == loaded->At(i).type);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    Ellipsoids(bytes);
    Datums(bytes, 29);
    Datums(bytes, 10001);
    Types(bytes);
    return 0;
}
