#pragma once
// Where the graphing tests leave their pictures (under the build tree), and
// a bitmap's picture as the bytes of the PNG file left there.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/ui/dc.h"

inline std::filesystem::path WingraphOutDir() {
    const char* build = std::getenv("ORBELLE_BUILD_DIR");
    std::filesystem::path dir = std::filesystem::path(build ? build : ".") / "test-output" / "wingraph";
    std::filesystem::create_directories(dir);
    return dir;
}

inline std::string SavedPng(owl::TMemoryDC& dc, const std::string& name) {
    const std::filesystem::path png = WingraphOutDir() / (name + ".png");
    EXPECT_TRUE(dc.SaveAsPng(png.string()));
    std::ifstream in(png, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
