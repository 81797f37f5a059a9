#include "testsupport/fuzzinput.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

namespace {

// Runs body in a child that ends with exit(0), as a fuzz run does, and
// returns what it wrote to its pipe. False when the child did not exit 0.
bool RunChild(void (*body)(int out), std::string* said) {
    int fds[2];
    if (::pipe(fds) != 0)
        return false;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        body(fds[1]);
        std::exit(0);
    }
    ::close(fds[1]);
    char buffer[512];
    ssize_t got = 0;
    while ((got = ::read(fds[0], buffer, sizeof buffer)) > 0)
        said->append(buffer, static_cast<size_t>(got));
    ::close(fds[0]);
    int status = 0;
    return pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void Say(int out, const std::string& text) {
    if (::write(out, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
        std::abort();
}

}  // namespace

TEST(FuzzFolder, GoesWhenItsProcessExits) {
    std::string folder;
    ASSERT_TRUE(RunChild(
        [](int out) {
            std::ofstream(fuzzinput::Folder() / "input") << "data";
            std::filesystem::create_directories(fuzzinput::Folder() / "dest" / "sub");
            Say(out, fuzzinput::Folder().string());
        },
        &folder));
    ASSERT_NE(folder.find("orbelle-fuzz-"), std::string::npos) << folder;
    EXPECT_FALSE(std::filesystem::exists(folder));
}

// The folder is made in a child each time, so that this process never
// makes one and the tests run in any order.
TEST(FuzzFolder, StaysWhenAForkedChildExits) {
    std::string said;
    ASSERT_TRUE(RunChild(
        [](int out) {
            std::string childSaid;
            const std::filesystem::path mine = fuzzinput::Folder();
            const bool exited = RunChild([](int childOut) { Say(childOut, fuzzinput::Folder().string()); }, &childSaid);
            Say(out, exited && childSaid == mine.string() && std::filesystem::is_directory(mine) ? "kept" : "lost");
        },
        &said));
    EXPECT_EQ(said, "kept");
}
