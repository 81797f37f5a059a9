// A job XML file of any bytes: a file that parses gives entries of data
// files that can be found again by name, each with its notes in time order.
// Each input has a reader of its own, so each run frees what it took and a
// leak shows as one.

#include <string_view>

#include "kestrova/xml/jobreader.h"
#include "testsupport/fuzzinput.h"

using namespace kestrova;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static XercesSession xerces;
    static const bool folderAdded = (PellionXMLReader::AddSearchDirectory(ORBELLE_JOB_DTD_FOLDER), true);
    (void)folderAdded;

    PellionXMLReader reader;
    if (!reader.ParseText(std::string_view(reinterpret_cast<const char*>(data), size))) {
        FUZZ_CHECK(!reader.Errors().empty());
        return 0;
    }
    const auto& entries = reader.Entries();
    for (size_t i = 0; i < entries.size(); ++i) {
        const int found = reader.FindEntry(entries[i].fileName);
        FUZZ_CHECK(found >= 0 && static_cast<size_t>(found) <= i);
        for (size_t n = 1; n < entries[i].notes.size(); ++n)
            FUZZ_CHECK(!(entries[i].notes[n].Time() < entries[i].notes[n - 1].Time()));
    }
    return 0;
}
