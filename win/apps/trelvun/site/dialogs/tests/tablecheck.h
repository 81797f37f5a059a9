#pragma once
// A site table as python3-dbfread reads it: the live records' lines, and a
// site's selected flag.

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/dbase/tests/testtables.h"

namespace tablecheck {

inline std::vector<std::string> Live(const std::filesystem::path& table) {
    int status = 0;
    std::istringstream out(dbasetest::RunCheck("dbfread", table, &status));
    EXPECT_EQ(status, 0);
    std::vector<std::string> lines;
    for (std::string line; std::getline(out, line);)
        if (line.rfind("- ", 0) == 0)
            lines.push_back(line);
    return lines;
}

// The line of the live record with that name; empty when there is none.
inline std::string Record(const std::vector<std::string>& lines, const std::string& name) {
    const std::string key = "- " + dbasetest::Hex(name) + " ";
    for (const std::string& line : lines)
        if (line.rfind(key, 0) == 0)
            return line;
    return {};
}

// 'T' or 'F' as the table stores the site's SELECTED flag; '?' without the site.
inline char Selected(const std::filesystem::path& table, const std::string& name) {
    const std::string line = Record(Live(table), name);
    return line.empty() ? '?' : line.back();
}

}  // namespace tablecheck
