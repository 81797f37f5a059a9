#pragma once
// The entry of the job XML library (kestrova_jobxml.dll), which a
// conversion loads by name only when a job file lies beside its input, so
// that converting a raw file never loads the XML parser.

namespace kestrova {
class NSiteObs;
}

namespace kestrova::jobxml {

inline constexpr const char* kLibrary = "kestrova_jobxml.dll";
inline constexpr const char* kEntry = "KestrovaJobOccupations";

// Reads the job files of `dataFile`'s folder, the DTD looked for in the
// library's own folder and then in `folders`, and gives each occupation the
// job lists for the data file to `each`, in order. 1 when a job file lists
// the data file, 0 when none does, -1 when reading failed.
using OccupationsFn = int (*)(const char* dataFile, const char* const* folders, int folderCount,
                              void (*each)(void* context, const NSiteObs& occupation), void* context);

}  // namespace kestrova::jobxml
