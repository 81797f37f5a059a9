#pragma once
// The program's folders under a test's own root, for the tests of the
// receiver configurations, their dialogs and the receiver session.

#include <filesystem>
#include <memory>

#include "indep/orlatec/srvdir.h"

namespace quintabetest {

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

}  // namespace quintabetest
