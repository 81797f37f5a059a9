// A project file on any bytes, held in memory with a copy of the sample's
// site table. What loads is saved; that file loads again and saves to the
// same bytes, so a save never writes what its own reader refuses or reads
// differently.

#include <memory>
#include <string>

#include "platform/os/atomicfile.h"
#include "testsupport/fuzzinput.h"
#include "win/apps/trelvun/project/projdoc.h"
#include "win/apps/trelvun/project/tests/recordinghost.h"

namespace {

// The sample's site table (so that an old file's selected site can be
// converted), read once.
const dbase::MemoryTable& SampleSites() {
    static const dbase::MemoryTable sample = [] {
        const std::string base = ORBELLE_SAMPLE_SITES;
        return dbase::MemoryTable{os::ReadWholeFile(base + ".DBF").value(), os::ReadWholeFile(base + ".FPT").value(),
                                  os::ReadWholeFile(base + ".OIX").value()};
    }();
    return sample;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string file(reinterpret_cast<const char*>(data), size);
    // Fresh tables each run: loading an old file may convert the site table.
    dbase::MemoryTable sites = SampleSites(), controlPoints;
    RecordingHost host;
    auto doc = std::make_unique<VSkyvaneProjectDocument>(host, std::filesystem::path());
    if (!doc->InitDocument(file, sites, controlPoints)) return 0;
    FUZZ_CHECK(doc->Save());
    doc.reset();
    const std::string first = file;
    // Read again beside new tables, as a file saved elsewhere is.
    dbase::MemoryTable noSites, noControlPoints;
    auto again = std::make_unique<VSkyvaneProjectDocument>(host, std::filesystem::path());
    FUZZ_CHECK(again->InitDocument(file, noSites, noControlPoints));
    FUZZ_CHECK(again->Save());
    again.reset();
    FUZZ_CHECK(file == first);
    return 0;
}
