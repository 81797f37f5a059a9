// Kill test of the saves: a saver process saves the project file, the
// project's site table and a settings file over and over, one generation
// after another, and is killed at a random moment; then every file must be
// the one of the last generation the saver finished or of the next one,
// never broken. Outside the test suite: scripts/kill-test.sh runs it.
//
// usage: savekill ROUNDS FOLDER [SEED]
// Prints one line per failure and a summary; exit status 0 when no round
// failed.

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <random>
#include <sstream>
#include <string>

#include "platform/dbase/dbase.h"
#include "platform/os/profile.h"
#include "win/apps/trelvun/project/projdoc.h"
#include "win/apps/trelvun/project/tests/recordinghost.h"

namespace {

// What the documents would show, in one text.
std::string Said(const RecordingHost& host) {
    std::string all;
    for (const auto& m : host.messages) all += m + "\n";
    return all;
}

struct Files {
    std::filesystem::path folder;
    std::filesystem::path project() const { return folder / "KILL.OVB"; }
    std::filesystem::path sites() const { return folder / "KILL.DBF"; }
    std::filesystem::path settings() const { return folder / "orbelle.ini"; }
    std::filesystem::path controlPoints() const { return folder / "GLOBAL.DBF"; }
};

std::string PointName(int generation) { return "P" + std::to_string(generation); }

const int64_t kFirstHour = GPSTEMPS(2400, 0).Ticks();

GPSTEMPS SpanStart(int generation) {
    return GPSTEMPS(static_cast<int16_t>(2400 + generation / 168), generation % 168 * 360000);
}

// Generation g: the span starts g hours into week 2400; the site table holds
// "Base" and "P<g>", whose obstruction's top is g % 80 + 1 degrees.
VSite PointOf(int generation) {
    VSite s;
    s.SetName(PointName(generation).c_str());
    s.SetCoordinate(VCoordinate(generation * 1e-4, 0.5, 100));
    auto* o = new VObstructionData("Wall");
    const int top = generation % 80 + 1;
    for (VPoint p : {VPoint{10, 0}, VPoint{10, top}, VPoint{20, top}, VPoint{20, 0}, VPoint{10, 0}}) o->AddVertex(p);
    s.GetObstructionDataManager().Add(o);
    return s;
}

bool Report(const char* what, int generation) {
    std::string line = std::string(what) + " " + std::to_string(generation) + "\n";
    return ::write(STDOUT_FILENO, line.data(), line.size()) == static_cast<ssize_t>(line.size());
}

// The saver: continues from the generation the settings name.
int Saver(const Files& f) {
    RecordingHost host;
    VSkyvaneProjectDocument project(host, f.controlPoints());
    project.SetDocPath(f.project().string());
    if (!project.InitDocument()) {
        std::cerr << "saver: project does not open: " << Said(host);
        return 1;
    }
    for (int g = os::GetPrivateProfileInt("KILL", "GEN", 0, f.settings()) + 1;; ++g) {
        VSkyvaneParameters p = project.Parameters().GetParameters();
        p.begin = SpanStart(g);
        p.end = p.begin + kTicksPerDay;
        p.end.Normalize();
        project.SetProperty(project.FindProperty("ComputationParameters"), &p);
        if (!project.Save() || !Report("project", g)) return 1;
        if (!project.Sites().Add(PointOf(g))) return 1;
        project.Sites().Delete(PointName(g - 1).c_str());
        if (!project.Sites().Commit(true) || !Report("sites", g)) return 1;
        if (!os::WritePrivateProfileString("KILL", "GEN", std::to_string(g), f.settings()) || !Report("settings", g))
            return 1;
    }
}

// Which generation each file holds; -1 when it is broken. Opening the
// project completes a table save the kill cut short, as the program does.
std::map<std::string, int> Generations(const Files& f, std::string& why) {
    std::map<std::string, int> found{{"project", -1}, {"sites", -1}, {"settings", -1}};
    auto ini = os::GetPrivateProfileValue("KILL", "GEN", f.settings());
    if (ini && !ini->empty() && ini->find_first_not_of("0123456789") == std::string::npos)
        found["settings"] = std::stoi(*ini);
    else
        why += "settings without a generation; ";
    RecordingHost host;
    {
        VSkyvaneProjectDocument project(host, f.controlPoints());
        project.SetDocPath(f.project().string());
        if (project.InitDocument() && host.messages.empty()) {
            const int64_t ticks = project.Parameters().GetParameters().begin.Ticks() - kFirstHour;
            if (ticks >= 0 && ticks % 360000 == 0) found["project"] = static_cast<int>(ticks / 360000);
        } else {
            why += "project: " + Said(host) + "; ";
        }
        project.Close();
    }
    // The site table as the engine reads it in place: Base and one point,
    // whose obstruction memo matches its generation.
    Code4 code;
    code.autoOpen = 0;
    Data4 d;
    if (d.Open(code, f.sites()) != 0) {
        why += "site table does not open; ";
        return found;
    }
    int point = -1;
    bool base = false, ok = true;
    for (int rc = d.Top(); rc == 0 && !d.Eof(); rc = d.Skip()) {
        if (d.Deleted()) continue;
        std::string name = Field4(d, "NAME").Str();
        name.erase(name.find_last_not_of(' ') + 1);
        std::string memo = Field4memo(d, "OBSTR").Bytes();
        if (code.ErrorCode() != 0) ok = false;
        if (name == "Base") {
            base = true;
        } else if (name.size() > 1 && name[0] == 'P' && point < 0) {
            point = std::atoi(name.c_str() + 1);
            VObstructionDataManager read;
            try {
                vReadObstructionMemo(memo, read);
                ok = ok && read.GetCount() == 1 && read.GetAt(0).GetVertex(1).y == point % 80 + 1;
            } catch (const std::exception&) {
                ok = false;
            }
        } else {
            ok = false;
        }
    }
    if (base && ok && point >= 0)
        found["sites"] = point;
    else
        why += "site table holds other points or a broken memo; ";
    return found;
}

bool Setup(const Files& f) {
    std::error_code ec;
    std::filesystem::remove_all(f.folder, ec);
    std::filesystem::create_directories(f.folder / "tmp");
    RecordingHost host;
    VSkyvaneProjectDocument project(host, f.controlPoints());
    if (!project.InitDocument()) return false;
    project.SetDocPath(f.project().string());
    VSkyvaneParameters p = project.Parameters().GetParameters();
    p.begin = SpanStart(0);
    p.end = p.begin + kTicksPerDay;
    p.end.Normalize();
    project.SetProperty(project.FindProperty("ComputationParameters"), &p);
    VSite base = PointOf(0);
    base.SetName("Base");
    if (!project.Sites().Add(base) || !project.Sites().Add(PointOf(0))) return false;
    if (!project.Commit(true)) return false;
    project.Close();
    return os::WritePrivateProfileString("KILL", "GEN", "0", f.settings()) && host.messages.empty();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "usage: savekill ROUNDS FOLDER [SEED]\n";
        return 2;
    }
    const int rounds = std::atoi(argv[1]);
    const Files f{std::filesystem::absolute(argv[2])};
    const unsigned seed = argc > 3 ? static_cast<unsigned>(std::atoi(argv[3])) : std::random_device{}();
    // Working copies of killed savers stay in the test folder.
    ::setenv("TMPDIR", (f.folder / "tmp").c_str(), 1);
    if (!Setup(f)) {
        std::cerr << "savekill: the first generation could not be saved\n";
        return 1;
    }
    std::mt19937 random(seed);
    std::map<std::string, int> last{{"project", 0}, {"sites", 0}, {"settings", 0}};
    int failures = 0, cutInside = 0, mixed = 0, saves = 0;
    for (int round = 1; round <= rounds; ++round) {
        int out[2];
        if (::pipe(out) != 0) return 1;
        pid_t pid = ::fork();
        if (pid == 0) {
            ::dup2(out[1], STDOUT_FILENO);
            ::close(out[0]);
            ::close(out[1]);
            ::_exit(Saver(f));
        }
        ::close(out[1]);
        // The saver reports each file it finished; the kill comes after it
        // finished at least one, at a random moment within the next saves.
        std::string reported;
        char buf[256];
        ssize_t n = ::read(out[0], buf, sizeof buf);
        if (n > 0) reported.append(buf, static_cast<size_t>(n));
        ::usleep(std::uniform_int_distribution<unsigned>(0, 600000)(random));
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        while ((n = ::read(out[0], buf, sizeof buf)) > 0) reported.append(buf, static_cast<size_t>(n));
        ::close(out[0]);
        if (!WIFSIGNALED(status)) {
            std::cout << "round " << round << ": the saver stopped by itself (status " << status << ")\n";
            ++failures;
            break;
        }
        std::istringstream lines(reported);
        std::string what;
        int g = 0;
        while (lines >> what >> g) {
            last[what] = g;
            ++saves;
        }
        std::string why;
        const auto found = Generations(f, why);
        bool good = why.empty();
        bool inside = false;
        for (const auto& [file, generation] : found) {
            // The old generation, or the next one that was being saved.
            if (generation != last[file] && generation != last[file] + 1) good = false;
            if (generation == last[file] + 1) inside = true;
        }
        cutInside += inside;
        mixed += found.at("project") != found.at("settings");
        if (!good) {
            ++failures;
            std::cout << "round " << round << ": " << why;
            for (const auto& [file, generation] : found)
                std::cout << file << " " << generation << " (finished " << last[file] << ") ";
            std::cout << "\n";
        }
        for (const auto& [file, generation] : found) last[file] = std::max(generation, 0);
    }
    std::cout << "savekill: " << rounds << " rounds (seed " << seed << "), " << failures << " with a broken file; "
              << saves << " saves finished; " << mixed << " kills fell between the project's and the settings' save, "
              << cutInside << " after a file was replaced and before the saver could tell; generation "
              << last["project"] << " reached\n";
    return failures == 0 ? 0 : 1;
}
