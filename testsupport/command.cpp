/*
 * Runs a command through the shell with popen and gathers what it prints until the stream ends.
 * The exit status is not reported, so a failed command shows only in its output.
 */
#include "testsupport/command.h"

#include <array>
#include <cstdio>

namespace testsupport {

std::string commandOutput(const std::string& command) {
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        std::array<char, 256> buffer;
        // fgets reads at most 255 characters and a terminator, so longer lines arrive in pieces
        // that join up again here.
        while (fgets(buffer.data(), buffer.size(), pipe))
            output += buffer.data();
        pclose(pipe);
    }
    // Removes all line ends at the end, so "a\n\n" gives "a"; those between lines stay.
    while (!output.empty() && output.back() == '\n')
        output.pop_back();
    return output;
}

}  // namespace testsupport
