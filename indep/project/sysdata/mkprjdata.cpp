// Writes the system record files (ellipsoids, datums, projection types,
// template and user definitions, state plane zones) into a folder.
// Usage: mkprjdata <folder>

#include <cstdio>
#include <cstring>
#include <string>

#include "classlib/base/entryguard.h"
#include "indep/project/binrec.h"
#include "indep/project/datum.h"
#include "indep/project/ellips.h"
#include "indep/project/projdef.h"
#include "indep/project/projtype.h"
#include "indep/project/recfile.h"
#include "indep/project/sysdata/systables.h"

namespace {

// Builds the file in memory through File, whose class fixes the header's type number, and lets
// write append the records before Commit replaces the target. A stream failure while writing skips
// Commit, so an existing file stays as it was.
template <typename File, typename WriteRecords>
bool writeFile(const std::string& path, WriteRecords write) {
    File file(path, ProjFileMode::Create);
    if (!file.IsValid()) return false;
    file.SeekPastHeader();
    write(file.Stream());
    if (!file.Good() || !file.Commit()) {
        std::fprintf(stderr, "mkprjdata: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

// Taking params as an array reference makes the compiler reject an array that is not 14 doubles
// long, so the memcpy below has a known source length.
VProjectionDef toDefinition(int16_t id, int16_t type, const char* name, const char* description, int16_t datumId,
                            const double (&params)[14], int16_t flags, double unitFactor) {
    VProjectionDef d;
    d.id = id;
    d.type = type;
    binrec::setField(d.name, name);
    binrec::setField(d.description, description);
    d.datumId = datumId;
    std::memcpy(d.params, params, sizeof d.params);
    d.flags = flags;
    d.unitFactor = unitFactor;
    return d;
}

// Ids count from 1, or are the rows' types (the templates).
bool writeDefinitions(const std::string& path, const std::vector<systables::DefinitionRow>& rows, bool idIsType) {
    return writeFile<VProjectionDefFileManager>(path, [&](std::ostream& out) {
        int16_t id = 1;
        for (const auto& r : rows) {
            // With idIsType a row of type 9 gets id 9; otherwise rows get 1, 2, 3 in table order.
            // FindRecordById needs ascending ids, so template rows must be listed by ascending
            // type.
            const int16_t stored = idIsType ? r.type : id++;
            toDefinition(stored, r.type, r.name, r.description, r.datumId, r.params, r.flags, r.unitFactor).Write(out);
        }
    });
}

bool writeZones(const std::string& path, int family) {
    return writeFile<VProjectionDefFileManager>(path, [&](std::ostream& out) {
        int16_t id = 1;
        for (const auto& z : systables::statePlaneZones()) {
            // Skipped rows do not advance id, so each family's file numbers its zones 1, 2, 3
            // without gaps.
            if (z.family != family) continue;
            const int16_t datum = family == 27 ? 10001 : 10002;
            // The row's zone text goes into the name field and its name into the description.
            toDefinition(id++, z.type, z.zone, z.name, datum, z.params, kProjDefStatePlane, 1.0).Write(out);
        }
    });
}

bool writeDatums(const std::string& path) {
    return writeFile<VDatumFileManager>(path, [](std::ostream& out) {
        for (const VDatum& d : builtInDatums()) d.Write(out);
    });
}

}  // namespace

static int RunProgram(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: mkprjdata <folder>\n");
        return 2;
    }
    const std::string dir = std::string(argv[1]) + "/";
    bool ok = writeFile<VEllipsoidFileManager>(dir + "ELLIPS.DAT", [](std::ostream& out) {
        // Codes start at 0 and follow table order, which keeps each code equal to its record
        // position.
        int16_t code = 0;
        for (const auto& row : systables::ellipsoids()) {
            VEllipsoid e;
            e.code = code++;
            binrec::setField(e.name, row.name);
            binrec::setField(e.description, row.description);
            e.a = row.a;
            // A zero inverse flattening means the table gives b itself. Otherwise b is derived:
            // for International 1924, 6378388 * (1 - 1 / 297) is about 6356911.946.
            e.b = row.inverseFlattening != 0 ? row.a * (1.0 - 1.0 / row.inverseFlattening) : row.b;
            e.Write(out);
        }
    });
    // The call stands before && ok so that it runs even after an earlier failure; one bad file
    // does not keep the rest from being written.
    ok = writeDatums(dir + "DATUMS.DAT") && ok;
    ok = writeDatums(dir + "USRDATUM.DAT") && ok;
    ok = writeFile<VProjectionTypeFileManager>(dir + "PRJTYPES.DAT", [](std::ostream& out) {
        for (const auto& row : systables::projectionTypes()) {
            VProjectionType t;
            t.type = row.type;
            binrec::setField(t.name, row.name);
            binrec::setField(t.description, row.description);
            t.Write(out);
        }
    }) && ok;
    ok = writeDefinitions(dir + "PRJDEFS.DAT", systables::templateDefinitions(), true) && ok;
    ok = writeDefinitions(dir + "USRPRJ.DAT", systables::initialUserDefinitions(), false) && ok;
    ok = writeZones(dir + "STATN27.DAT", 27) && ok;
    ok = writeZones(dir + "STATN83.DAT", 83) && ok;
    // Exit code 1 means at least one file failed; 2 is a wrong argument count.
    return ok ? 0 : 1;
}

int main(int argc, char** argv) {
    return entryguard::Main("mkprjdata", [&] { return RunProgram(argc, argv); });
}
