#pragma once
// What the communication dialogs' tests share: a directory server and
// utility settings in a test folder, and the place screenshots go.

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "indep/orlatec/srvdir.h"
#include "win/apps/dunmoth/params/apputsh.h"

namespace commtest {

// Folders of a program under root.
inline std::unique_ptr<VDirectoryServer> MakeServer(const std::filesystem::path& root) {
    os::FolderLayout l;
    l.programFile = root / "bin" / "trelvun32";
    l.shareFolder = root / "share";
    l.userDataFolder = root / "data";
    l.userConfigFolder = root / "config";
    l.tempFolder = root;
    std::filesystem::create_directories(l.userConfigFolder);
    return std::make_unique<VDirectoryServer>(l);
}

// The utility settings in a given file.
class TTestSettings : public VUtilityApplicationHelper {
public:
    explicit TTestSettings(std::string ini) : ini_(std::move(ini)) {}
    std::string& GetIniFileName(std::string& path) override { return path = ini_; }

private:
    std::string ini_;
};

inline std::string ShotPath(const std::string& name) {
    const char* buildDir = std::getenv("ORBELLE_BUILD_DIR");
    const std::filesystem::path folder = std::filesystem::path(buildDir ? buildDir : ".") / "screenshots";
    std::filesystem::create_directories(folder);
    return (folder / name).string();
}

}  // namespace commtest
