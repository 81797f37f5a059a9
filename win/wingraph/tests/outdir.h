#pragma once
// Where the graphing tests leave their pictures: under the build tree.

#include <cstdlib>
#include <filesystem>

inline std::filesystem::path WingraphOutDir() {
    const char* build = std::getenv("ORBELLE_BUILD_DIR");
    std::filesystem::path dir = std::filesystem::path(build ? build : ".") / "test-output" / "wingraph";
    std::filesystem::create_directories(dir);
    return dir;
}
