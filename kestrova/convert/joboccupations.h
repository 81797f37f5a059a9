#pragma once
// The site occupations a Pellion data file's job files list for it. The job
// XML library is loaded by name the first time a job file is to be read, and
// only then: a conversion of any other input never loads the XML parser.

#include <filesystem>
#include <string>

#include "classlib/list/nclist.h"
#include "classlib/gnss/nmodel.h"

namespace kestrova {

// A further folder where the job files' DTD is looked for (after the job
// XML library's own folder). Empty names are ignored.
void AddJobSearchDirectory(const std::string& folder);

// Where the job XML library is loaded from: the program's folder unless set.
void SetJobLibraryFolder(const std::filesystem::path& folder);

// A copy of an occupation's own fields, free of the type that read it.
NSiteObs* PlainCopy(const NSiteObs& o);

enum class JobRead { kNone, kListed, kFailed };

// Appends to `out` the occupations a job file beside `dataFile` lists for
// it: kListed. kNone when no job file lists it (or none lies there, and then
// nothing is loaded). kFailed, with a message for the user in `why`, when
// the job XML library could not be loaded or reading failed.
JobRead ReadJobOccupations(const std::string& dataFile, NCPTList<NSiteObs>& out, std::string* why);

}  // namespace kestrova
