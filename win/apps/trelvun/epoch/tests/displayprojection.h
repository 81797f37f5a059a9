#pragma once
// A display projection for the tests: the program's system files and a user
// projection file with two definitions, 1 geographic WGS84 and 2 a UTM zone
// in US survey feet, in a folder of its own.

#include <filesystem>
#include <fstream>
#include <string>

#include "indep/project/recfile.h"
#include "indep/project/tests/projtest_util.h"
#include "testsupport/realdata.h"
#include "win/project/hlpprojc.h"

namespace displayprojection {

class Folder {
public:
    Folder() {
        namespace fs = std::filesystem;
        for (const char* name : {"ELLIPS.DAT", "USRDATUM.DAT", "PRJTYPES.DAT"})
            fs::copy_file(fs::path(ORBELLE_PROJECT_SYSTEM_DIR) / name, dir / name);
        VProjectionDefFileManager file((dir / "USRPRJ.DAT").string(), ProjFileMode::Create);
        file.SeekPastHeader();
        projtest::storedDefinition(1, kProjTypeGeographic, 10008, 1.0).Write(file.Stream());
        projtest::storedDefinition(2, 53, 10008, 0.3048006096, {0, 0, 0, 0, 0, 0, 32, 0.9996}).Write(file.Stream());
        file.Commit();
    }

    // The helper showing definition `id` (text as in the settings file).
    VProjectionConversionHelper Helper(const std::string& id) const {
        const std::filesystem::path ini = dir / "TRELVUN.INI";
        std::ofstream(ini) << "[PROJECTION]\nPROJECTIONID=" << id << "\n";
        return VProjectionConversionHelper(ini, dir.path().string());
    }

    std::string Path() const { return dir.path().string(); }

private:
    testsupport::TempDir dir;
};

}  // namespace displayprojection
