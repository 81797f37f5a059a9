#pragma once
// Helpers of the engine's tests: the site table's layout and the independent
// python readers.

#include <filesystem>
#include <string>
#include <vector>

#include "platform/dbase/dbase.h"
#include "platform/os/atomicfile.h"

namespace dbasetest {

inline std::vector<Field4info> SiteFields() {
    return {{"NAME", 'C', 64, 0}, {"LAT", 'N', 15, 10}, {"LON", 'N', 15, 10},
            {"HGT", 'N', 15, 7},  {"OBSTR", 'M', 10, 0}, {"SELECTED", 'L', 1, 0}};
}

inline std::vector<Tag4info> SiteTags() { return {{"NAME_TAG", "UPPER(NAME)", "", dbase::kUnique}}; }

// Appends one site record; the memo as given.
inline int AddSite(Data4& d, const std::string& name, double lat, double lon, const std::string& memo = "",
                   bool selected = false) {
    if (int rc = d.AppendStart(); rc != 0) return rc;
    Field4(d, "NAME").Assign(name);
    Field4(d, "LAT").AssignDouble(lat);
    Field4(d, "LON").AssignDouble(lon);
    Field4(d, "HGT").AssignDouble(10.5);
    Field4memo(d, "OBSTR").Assign(memo);
    Field4(d, "SELECTED").Assign(selected ? "T" : "F");
    return d.Append();
}

// The file's bytes with the date of the last change (bytes 1-3) blanked:
// two tables made a moment apart may lie on two sides of midnight.
inline std::string Undated(std::string table) {
    if (table.size() > 3) table.replace(1, 3, 3, '\0');
    return table;
}

// A table's files as bytes (empty for a file that does not exist).
inline dbase::MemoryTable FilesOf(const std::filesystem::path& table) {
    auto read = [](const std::filesystem::path& p) { return os::ReadWholeFile(p).value_or(std::string()); };
    std::filesystem::path memo = table, index = table;
    return {read(table), read(memo.replace_extension(".FPT")), read(index.replace_extension(".OIX"))};
}

// Output of tests/dbfcheck.py (mode dbfread, dbf or write) on a table.
std::string RunCheck(const std::string& mode, const std::filesystem::path& table, int* status = nullptr);

std::string Hex(const std::string& bytes);

}  // namespace dbasetest
