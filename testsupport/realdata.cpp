/*
 * Reads the environment to find the test folders and tell CI runs from local ones, and makes
 * temporary folders; an empty variable counts as unset.
 */
#include "testsupport/realdata.h"

#include <cstdlib>
#include <random>

namespace testsupport {

namespace {
std::filesystem::path envPath(const char* name) {
    const char* v = std::getenv(name);
    return v && *v ? std::filesystem::path(v) : std::filesystem::path();
}
}  // namespace

std::filesystem::path sharedDataRoot() { return envPath("ORBELLE_SHARED_DATA"); }

std::filesystem::path testdataRoot() { return envPath("ORBELLE_TESTDATA"); }

bool runningUnderCi() {
    const char* v = std::getenv("CI");
    return v && *v && std::string(v) != "0" && std::string(v) != "false";
}

TempDir::TempDir() {
    std::random_device rd;
    auto base = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        auto candidate = base / ("orbelle-test-" + std::to_string(rd()));
        // create_directory answers false when the name is already taken, so a folder someone else
        // made is never adopted; after a hundred such clashes the constructor throws.
        if (std::filesystem::create_directory(candidate)) {
            path_ = candidate;
            return;
        }
    }
    throw std::runtime_error("cannot create a temporary test folder");
}

TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

}  // namespace testsupport
