/*
 * Forks a child process to run a callback, and runs shell commands through a pipe. The pid from
 * StartChild goes to ChildSucceeded, which reaps the child.
 */
#include "platform/os/tests/child_process.h"

#include <array>
#include <cstdio>
#include <exception>

#include <sys/wait.h>
#include <unistd.h>

namespace ostest {

pid_t StartChild(const std::function<void()>& body) {
    pid_t pid = ::fork();
    if (pid == 0) {
        int rc = 0;
        // An exception must not unwind into the child's copy of the test runner, so it ends here
        // as status 1.
        try {
            body();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "child failed: %s\n", e.what());
            rc = 1;
        }
        ::_exit(rc);
    }
    return pid;
}

bool ChildSucceeded(pid_t pid) {
    int status = 0;
    // A failed fork gives -1, which waitpid would take to mean any child.
    if (pid <= 0 || ::waitpid(pid, &status, 0) != pid) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string RunCommand(const std::string& command, int* status) {
    std::string out;
    FILE* p = ::popen(command.c_str(), "r");
    if (!p) {
        *status = -1;
        return out;
    }
    std::array<char, 512> buf;
    size_t n;
    while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
    int rc = ::pclose(p);
    *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    return out;
}

}  // namespace ostest
