#pragma once
// Temporary file names in the manner of GetTempFileNameA: <folder><prefix,
// at most three characters><four hex digits>.TMP. With unique 0 the number
// is chosen so that the file does not exist yet, and the empty file is made.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace os {

// nullopt when the folder is not writable (or, for unique 0, no free name
// is left).
std::optional<std::string> MakeTempFileName(const std::filesystem::path& folder,
                                            std::string_view prefix, unsigned unique);

// This process's folder for scratch files (working copies of tables and
// their logs) in the temporary folder, made at the first call. It goes, with
// what it holds, when the process ends normally; the first call also removes
// the folders of processes that ended without removing theirs.
const std::filesystem::path& ScratchFolder();

}  // namespace os
