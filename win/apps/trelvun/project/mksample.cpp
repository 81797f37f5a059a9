// Makes the sample project: the sample almanac of GPS and GLONASS, five
// sites on five continents (one with obstructions to the south and west), a
// 24-hour span on the almanac's day, a 10-degree mask.
//
// usage: mksample <sample almanac> <project file to write>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iostream>

#include "classlib/base/entryguard.h"
#include "indep/almanac/factory/fctalm.h"
#include "indep/convert/dtserv.h"
#include "win/apps/trelvun/project/projdoc.h"
#include "win/apps/trelvun/project/projhost.h"

namespace {

// Says on the terminal what the documents would show in a box.
class VConsoleHost : public VProjectHostAbstract {
public:
    std::unique_ptr<VEpochProgressAbstract> CreateProgress(const std::string&, int64_t) override { return nullptr; }
    void ShowWarning(const std::string& text) override { Say(text); }
    void SetWaitCursor(bool) override {}
    bool Ask(const VOpenQuestion&, const std::string& text) override {
        Say(text);
        return false;
    }
    void Report(const std::string& text, int) override { Say(text); }
    void ShowMessage(const std::string& text, bool) override { Say(text); }
    void SetAlmanacPane(const std::string&) override {}
    void SetDocumentTitle(const std::string&) override {}
    GPSTEMPS CurrentTime() override { return GPSTEMPS(2400, 0); }
    int GetTimeFormat() override { return 1; }
    int32_t GetLocalOffset() override { return 0; }
    int GetDopAxis() override { return 100; }
    int said = 0;

private:
    void Say(const std::string& text) {
        ++said;
        std::cerr << "mksample: " << text << "\n";
    }
};

struct SampleSite {
    const char* name;
    double latitude, longitude, height;  // degrees, metres
};

constexpr SampleSite kSites[] = {
    {"Zurich Quay", 47.3663, 8.5422, 406},
    {"Nairobi Hill", -1.2921, 36.8219, 1795},
    {"Denver Yard", 39.7392, -104.9903, 1609},
    {"Sydney Point", -33.8568, 151.2153, 12},
    {"Santiago Roof", -33.4489, -70.6693, 570},
};

VSite MakeSite(const SampleSite& s) {
    VSite site;
    site.SetName(s.name);
    site.SetCoordinate(VCoordinate(s.longitude * M_PI / 180, s.latitude * M_PI / 180, s.height));
    return site;
}

// A building to the south and a ridge to the west: (azimuth, elevation) corners.
void AddObstructions(VSite& site) {
    const std::vector<std::vector<VPoint>> shapes = {
        {{150, 0}, {150, 35}, {210, 35}, {210, 0}, {150, 0}},
        {{240, 0}, {250, 18}, {275, 22}, {300, 12}, {300, 0}, {240, 0}},
    };
    const char* names[] = {"Building south", "Ridge west"};
    for (size_t i = 0; i < shapes.size(); ++i) {
        auto* o = new VObstructionData(names[i]);
        for (const VPoint& p : shapes[i]) o->AddVertex(p);
        site.GetObstructionDataManager().Add(o);
    }
    site.GetObstructionDataManager().SetUsed(true);
}

}  // namespace

static int RunProgram(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: mksample <sample almanac> <project file to write>\n";
        return 2;
    }
    const std::filesystem::path out = argv[2];
    std::error_code ec;
    std::filesystem::remove(out, ec);
    for (const char* ext : {".DBF", ".FPT", ".OIX"}) std::filesystem::remove(std::filesystem::path(out).replace_extension(ext), ec);
    VAlmanacFactory factory(argv[1], kAlmanacCodeCorvaleQ, 2400);
    std::unique_ptr<VAlmanac> almanac = factory.CreateAlmanac();
    if (!almanac) {
        std::cerr << "mksample: no almanac in " << argv[1] << "\n";
        return 1;
    }
    // The file keeps its own name, not the path of the machine that made it.
    almanac->SetName(std::filesystem::path(argv[1]).filename().c_str());

    VConsoleHost host;
    VSkyvaneProjectDocument project(host, std::filesystem::path(out).replace_filename("GLOBAL.DBF"));
    if (!project.InitDocument()) return 1;
    project.SetDocPath(out.string());
    project.SetProperty(project.FindProperty("Almanac"), almanac.get());

    VSkyvaneParameters p = project.Parameters().GetParameters();
    // The almanac's day from 00:00 UTC, so the times shown are whole minutes.
    p.begin = VDateTimeServer::StartOfShownDay(GPSTEMPS(2400, 4 * kTicksPerDay + kTicksPerDay / 2),
                                               VDateTimeServer::kFormatUTC, 0);
    p.end = p.begin + kTicksPerDay;
    p.end.Normalize();
    p.elevationMask = 10;
    p.interval = 10;
    project.SetProperty(project.FindProperty("ComputationParameters"), &p);

    for (const SampleSite& s : kSites) {
        VSite site = MakeSite(s);
        if (&s == &kSites[0]) site.SetSelected(true);
        if (&s == &kSites[2]) AddObstructions(site);
        if (!project.Sites().Add(site)) return 1;
    }
    if (!project.Commit(true) || host.said != 0) return 1;
    project.Close();
    return 0;
}

int main(int argc, char** argv) {
    return entryguard::Main("mksample", [&] { return RunProgram(argc, argv); });
}
