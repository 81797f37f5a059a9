/*
 * Builds the path of a test's picture and creates its folder, under the current directory when
 * ORBELLE_BUILD_DIR is unset.
 */
#pragma once
// Where a test's picture goes: <build>/screenshots/<name>.

#include <cstdlib>
#include <filesystem>
#include <string>

inline std::string sPicturePath(const std::string& name) {
    const char* buildDir = std::getenv("ORBELLE_BUILD_DIR");
    const std::filesystem::path folder = std::filesystem::path(buildDir ? buildDir : ".") / "screenshots";
    std::filesystem::create_directories(folder);
    return (folder / name).string();
}
