/*
 * Fetches a data file's occupations through an entry function in a library loaded at run time. The
 * folders, the library in use and every library loaded so far sit in one process-wide record
 * behind a mutex, which stays locked during a read, so reads run one at a time. Companion files
 * are looked for before that, so an input without them touches neither the lock nor the library.
 */
#include "kestrova/convert/joboccupations.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>

#include "kestrova/xml/jobfiles.h"
#include "kestrova/xml/jobxmlentry.h"
#include "platform/os/library.h"

namespace kestrova {

namespace {

struct JobLibrary {
    std::mutex mutex;
    std::filesystem::path folder;  // empty: the program's folder
    std::vector<std::string> searchFolders;
    os::Library* library = nullptr;             // the one in use
    std::vector<std::unique_ptr<os::Library>> loaded;  // every one loaded
};

// Never unloaded: Xerces-C and its libraries do not survive being unmapped
// under the leak checker, and a process reads its job files again.
JobLibrary& Shared()
{
    static JobLibrary* shared = new JobLibrary();
    return *shared;
}

}  // namespace

// The caller owns the result. A field not listed here is left at its default in the copy.
NSiteObs* PlainCopy(const NSiteObs& o)
{
    auto* c = new NSiteObs();
    c->name = o.name;
    c->number = o.number;
    c->antennaHeight = o.antennaHeight;
    c->start = o.start;
    c->end = o.end;
    c->position = o.position;
    c->antenna = o.antenna;
    return c;
}

void AddJobSearchDirectory(const std::string& folder)
{
    if (folder.empty())
        return;
    JobLibrary& s = Shared();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (std::find(s.searchFolders.begin(), s.searchFolders.end(), folder) == s.searchFolders.end())
        s.searchFolders.push_back(folder);
}

void SetJobLibraryFolder(const std::filesystem::path& folder)
{
    JobLibrary& s = Shared();
    std::lock_guard<std::mutex> lock(s.mutex);
    // The same folder again keeps the library. A different one only drops the pointer: the next
    // read loads anew, and the old library stays in `loaded`.
    if (s.folder != folder)
        s.library = nullptr;
    s.folder = folder;
}

JobRead ReadJobOccupations(const std::string& dataFile, NCPTList<NSiteObs>& out, std::string* why)
{
    if (FindPellionCompanionFiles(std::filesystem::path(dataFile).parent_path().string()).empty())
        return JobRead::kNone;
    JobLibrary& s = Shared();
    std::lock_guard<std::mutex> lock(s.mutex);
    std::string error;
    if (!s.library) {
        // A failed load leaves `library` null, so the next call tries again.
        s.loaded.push_back(os::Library::Load(jobxml::kLibrary, &error, s.folder));
        s.library = s.loaded.back().get();
    }
    const auto read = s.library ? s.library->Function<jobxml::OccupationsFn>(jobxml::kEntry) : nullptr;
    if (!read) {
        if (why)
            *why = s.library ? "The job file support \"" + s.library->Path().string() +
                                   "\" lacks its entry. Reinstall the program."
                             : error;
        return JobRead::kFailed;
    }
    // These pointers borrow the strings in `searchFolders`, which the lock keeps from changing
    // during the read.
    std::vector<const char*> folders;
    for (const std::string& f : s.searchFolders)
        folders.push_back(f.c_str());
    // The lambda captures nothing, so it can pass as a plain function pointer; `out` therefore
    // travels as the untyped argument.
    const int found = read(
        dataFile.c_str(), folders.data(), static_cast<int>(folders.size()),
        [](void* list, const NSiteObs& o) { static_cast<NCPTList<NSiteObs>*>(list)->Append(PlainCopy(o)); },
        &out);
    // Negative means failure, zero nothing listed, positive listed. Occupations appended before a
    // failure are not taken back here.
    if (found < 0) {
        if (why)
            *why = "The job files beside \"" + dataFile + "\" could not be read. Check that they are readable.";
        return JobRead::kFailed;
    }
    return found ? JobRead::kListed : JobRead::kNone;
}

}  // namespace kestrova
