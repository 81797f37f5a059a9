#pragma once
// Runs a piece of a test in a separate process, to show what two processes
// see of one file.

#include <functional>
#include <string>

#include <sys/types.h>

namespace ostest {

// Starts `body` in a forked child, which exits 0 when it returns and 1 when
// it throws.
pid_t StartChild(const std::function<void()>& body);
// Waits for the child; true when it exited 0.
bool ChildSucceeded(pid_t pid);

// Runs a shell command; returns its standard output, sets `status` to its
// exit status.
std::string RunCommand(const std::string& command, int* status);

}  // namespace ostest
