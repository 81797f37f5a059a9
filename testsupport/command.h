#pragma once
// Runs a shell command for a test that compares with a reference tool; returns
// its standard output without the trailing line ends (empty when it cannot run).

#include <string>

namespace testsupport {

std::string commandOutput(const std::string& command);

}  // namespace testsupport
