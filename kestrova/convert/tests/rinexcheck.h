#pragma once
// A structural check of RINEX 2 files written by the converter: line widths,
// header labels in columns 61 to 80, END OF HEADER, epoch lines and record
// counts, and navigation numbers in the D form RINEX 2.10 writes.

#include <filesystem>
#include <string>
#include <vector>

namespace rinexcheck {

std::vector<std::string> SplitLines(const std::string& text);
std::vector<std::string> ReadLines(const std::filesystem::path& file);

enum class Kind { Observation, GpsNavigation, GlonassNavigation };

// Empty when the file passes, else the first fault with its line number.
std::string Check(const std::string& path, Kind kind);

}  // namespace rinexcheck
