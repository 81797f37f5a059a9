#pragma once
// Which job files lie beside a Pellion data file. Kept apart from the
// reader so that a conversion can ask without loading the XML parser.

#include <string>
#include <vector>

namespace kestrova {

// The bare names of the job files of a folder: every "*.stx", then every
// "*.kix" (extensions in any case), each group sorted by name.
std::vector<std::string> FindPellionCompanionFiles(const std::string& folder);

}  // namespace kestrova
