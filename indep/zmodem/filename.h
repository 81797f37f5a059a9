#pragma once
// How a received file is named: the sent name made safe for the receive
// folder, and counted up until it names no existing file.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace zmodem {

// Lower case; every character outside letters, digits and _^$~!#%&-{}@'`().
// becomes '_' (so separators, drive colons and blanks do); trailing '_'
// removed; at most 26 characters. A name with nothing usable left (empty,
// or only dots) becomes "zmodem.000", so a file always lands inside the
// folder.
std::string ZmodemMakeFileName(std::string_view sent);

// The next name in the counting order: almanac -> almanac.001,
// data.txt -> data.tx1, data.tx9 -> data.t10, file.999 -> fil1.000;
// nullopt when the name cannot be counted further.
std::optional<std::string> ZmodemNextName(const std::string& name);

// `name`, or the first name after it in counting order that names no file
// in `folder`; nullopt when none can be made.
std::optional<std::string> ZmodemMakeUniqueName(const std::filesystem::path& folder, const std::string& name);

}  // namespace zmodem
