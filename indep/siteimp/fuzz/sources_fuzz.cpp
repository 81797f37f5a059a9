// The point-import sources on any bytes. The first byte picks the source: a
// control-point table (the rest is its .DBF), another project (the rest is
// the site table beside its project file) or a survey project (two bytes of
// length, the project file, then the site table it names). Every source
// either refuses with one of its codes or yields names of at most 32
// characters, no more candidates than the table has records.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "indep/siteimp/sitebrowse.h"
#include "testsupport/fuzzinput.h"

namespace {

namespace fs = std::filesystem;

void Walk(const std::function<std::unique_ptr<VSiteBrowserAbstractBridge>()>& make, size_t tableSize) {
    std::unique_ptr<VSiteBrowserAbstractBridge> source;
    try {
        source = make();
    } catch (const VXSiteBrowser& e) {
        FUZZ_CHECK(e.Code() >= VXSiteBrowser::OutOfMemory && e.Code() <= VXSiteBrowser::InvalidHeader);
        return;
    }
    size_t candidates = 0;
    for (source->First(); source->IsValid();) {
        const VSiteImportData d = source->Current();
        FUZZ_CHECK(d.name.size() <= static_cast<size_t>(kImportNameLength));
        FUZZ_CHECK(++candidates <= tableSize);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const fs::path folder = fuzzinput::Folder();
    const uint8_t kind = data[0] % 3;
    ++data;
    --size;
    if (kind == 0) {
        const fs::path table = fuzzinput::Write("POINTS.DBF", data, size);
        Walk([&] { return std::make_unique<VSiteBrowserCityBridge>(table); }, size);
    } else if (kind == 1) {
        fuzzinput::Write("OTHER.DBF", data, size);
        const fs::path project = fuzzinput::Write("OTHER.ovb", data, 0);
        Walk([&] { return std::make_unique<VSiteBrowserOvbBridge>(project); }, size);
    } else {
        if (size < 2) return 0;
        const size_t split = std::min(size - 2, static_cast<size_t>(data[0] | data[1] << 8));
        const fs::path project = fuzzinput::Write("SURVEY.MWQ", data + 2, split);
        fs::path table;
        try {
            table = MwqSiteTablePath(project);
        } catch (const VXSiteBrowser&) {
        }
        // The project names the table's folder; only tables in this
        // process's own folder are opened here.
        if (table.empty() || table.parent_path() != folder) {
            Walk([&] { return std::make_unique<VSiteBrowserMwqBridge>(folder / "MISSING.MWQ"); }, 0);
            return 0;
        }
        FUZZ_CHECK(table.filename().string().ends_with("SITE.DBF"));
        fuzzinput::Write(table.filename().c_str(), data + 2 + split, size - 2 - split);
        Walk([&] { return std::make_unique<VSiteBrowserMwqBridge>(project); }, size - 2 - split);
        fs::remove(table);
    }
    return 0;
}
