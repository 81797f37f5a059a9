// A stored index (.OIX) of any bytes, read in memory against a fixed table:
// an index that loads, and any index rebuilt from the tag definitions read,
// stores bytes that load again to the same tags.

#include <string>
#include <string_view>
#include <vector>

#include "platform/dbase/keyindex.h"
#include "platform/dbase/results.h"
#include "platform/dbase/tablefile.h"
#include "testsupport/fuzzinput.h"

namespace {

// The table of make_index_seeds.py, made once per process.
const dbase::TableFile& Table() {
    static dbase::TableFile table = [] {
        const auto path = fuzzinput::Folder() / "INDEXED.DBF";
        std::vector<dbase::FieldDesc> fields = {{"NAME", 'C', 8, 0}, {"CITY", 'C', 6, 0}};
        dbase::TableFile t;
        FUZZ_CHECK(dbase::TableFile::Create(path, fields) == dbase::kSuccess);
        FUZZ_CHECK(t.Open(path, true) == dbase::kSuccess);
        int32_t recno = 0;
        for (const char* record : {" ALPHA   Paris ", " beta    paris ", " ALPHA   Oslo  "})
            FUZZ_CHECK(t.Append(record, recno) == dbase::kSuccess);
        return t;
    }();
    return table;
}

bool SameTags(const dbase::KeyIndex& a, const dbase::KeyIndex& b) {
    if (a.Tags().size() != b.Tags().size()) return false;
    for (size_t t = 0; t < a.Tags().size(); ++t)
        if (a.Tags()[t].Info().name != b.Tags()[t].Info().name ||
            a.Tags()[t].Info().unique != b.Tags()[t].Info().unique ||
            a.Tags()[t].Entries() != b.Tags()[t].Entries())
            return false;
    return true;
}

// What the index stores loads again to the same tags.
void CheckStored(const dbase::KeyIndex& index) {
    const std::string stored = index.Bytes(Table());
    dbase::KeyIndex again;
    FUZZ_CHECK(again.LoadBytes(stored, Table(), nullptr) == dbase::kSuccess);
    FUZZ_CHECK(SameTags(again, index));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    dbase::KeyIndex index;
    std::vector<dbase::TagInfo> defs;
    if (index.LoadBytes(bytes, Table(), &defs) == dbase::kSuccess) {
        CheckStored(index);
        return 0;
    }
    // A stale index is rebuilt from the definitions it holds.
    dbase::KeyIndex rebuilt;
    if (!defs.empty() && rebuilt.Build(defs, Table()) == dbase::kSuccess) CheckStored(rebuilt);
    return 0;
}
