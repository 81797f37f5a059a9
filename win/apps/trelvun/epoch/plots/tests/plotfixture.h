#pragma once
// The plots' project: the bundled sample almanac (GPS and GLONASS), a site
// near Lausanne and a day at five-minute steps; optionally an obstruction
// that crosses north.

#include <algorithm>
#include <cstdlib>
#include <vector>
#include <filesystem>

#include "indep/almanac/factory/fctalm.h"
#include "indep/convert/dtserv.h"
#include "testsupport/realdata.h"
#include "win/apps/trelvun/epoch/docepoch.h"
#include "win/apps/trelvun/epoch/doubles/epochdoubles.h"
#include "win/apps/trelvun/epoch/epochtexts.h"
#include "win/apps/trelvun/epoch/plots/plottexts.h"

namespace plotfixture {

inline VAlmanac sampleAlmanac() {
    const std::string path = (testsupport::testdataRoot() / "sample" / "sample-gps-glonass.gps").string();
    VAlmanacFactory factory(path.c_str(), kAlmanacCodeCorvaleQ, 2400);
    return *factory.CreateAlmanac();
}

inline const GPSTEMPS kBegin(2400, 86400 * 100);  // Monday of week 2400, 00:00 GPS

struct Project {
    epochdoubles::VMemoryProject project;
    epochdoubles::VRecordingUserInterface ui;
    std::unique_ptr<VEpochDocument> document;

    // The obstruction the editor stores for a box drawn from 340 to 20 across
    // north: its two halves.
    static std::vector<VSkyPolygon> NorthObstruction() {
        return {{{340, -2}, {360, -2}, {360, 35}, {340, 35}}, {{0, -2}, {20, -2}, {20, 35}, {0, 35}}};
    }

    explicit Project(bool northObstruction = false, int hours = 24, uint16_t minutes = 5)
        : Project(northObstruction ? NorthObstruction() : std::vector<VSkyPolygon>{}, hours, minutes) {}
    explicit Project(const std::vector<VSkyPolygon>& obstructionPolygons, int hours = 24, uint16_t minutes = 5) {
        project.almanac = sampleAlmanac();
        project.site = epochdoubles::vSiteAt(46.5, 6.6, 400);
        project.site->name = "Lausanne";
        if (!obstructionPolygons.empty()) {
            epochdoubles::VPolygonObstructions obstructions;
            for (const VSkyPolygon& polygon : obstructionPolygons) obstructions.Add(SkyOutline(polygon));
            project.site->obstructions.Append(obstructions);
        }
        GPSTEMPS end = kBegin;
        end += hours * 360000;
        project.parameters = epochdoubles::vAllSatellites(kBegin, end, minutes, 10);
        project.dopAxis = 10;
        document = std::make_unique<VEpochDocument>(project, ui);
    }
};

// The program's string table for the tests: the epoch and plot entries.
inline const os::ResourceModule& TextModule() {
    static const std::vector<os::StringEntry> entries = [] {
        std::vector<os::StringEntry> all(EpochStringEntries().begin(), EpochStringEntries().end());
        all.insert(all.end(), EpochPlotStringEntries().begin(), EpochPlotStringEntries().end());
        std::sort(all.begin(), all.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
        return all;
    }();
    static const os::ResourceModule module{"plot tests", entries};
    return module;
}

// The plot texts in the program's string table and UTC time texts, for the
// life of a test.
class Texts {
public:
    Texts() : saved_(os::ProgramModule()) {
        os::SetProgramModule(&TextModule());
        VDateTimeServer::Instance().SetTimeFormat(VDateTimeServer::kFormatUTC);
    }
    ~Texts() { os::SetProgramModule(saved_); }
    Texts(const Texts&) = delete;
    Texts& operator=(const Texts&) = delete;

private:
    const os::ResourceModule* saved_;
};

inline std::filesystem::path outDir() {
    const char* build = std::getenv("ORBELLE_BUILD_DIR");
    std::filesystem::path dir = std::filesystem::path(build ? build : ".") / "test-output" / "epochplots";
    std::filesystem::create_directories(dir);
    return dir;
}

}  // namespace plotfixture
