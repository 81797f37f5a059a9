/*
 * Runs the Python check script on a table, with its error output folded into the result, and
 * spells bytes as hex for comparison as text.
 */
#include "platform/dbase/tests/testtables.h"

#include "platform/os/tests/child_process.h"

namespace dbasetest {

std::string RunCheck(const std::string& mode, const std::filesystem::path& table, int* status) {
    const std::filesystem::path script = DBFCHECK_SCRIPT;
    int st = 0;
    std::string out = ostest::RunCommand("/usr/bin/python3 '" + script.string() + "' " + mode + " '" +
                                             table.string() + "' 2>&1",
                                         &st);
    if (status) *status = st;
    return out;
}

std::string Hex(const std::string& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    // Unsigned, so that 0xFF gives the digits ff and not a negative index.
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

}  // namespace dbasetest
