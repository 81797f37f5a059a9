/*
 * Brings points from outside sources into a site table. A source bridge yields candidates,
 * vRunSiteImportDriver settles their names and shortens the list in place, and Import writes what
 * is left. Import checks no names itself, so the driver has to run first. The project bridge and
 * the destination reach their documents through properties looked up by name, where index 0 means
 * that the document has no such property. SiteImportTypeTable pairs each source a user can pick
 * with a factory that opens it later.
 */
#include "win/siteimp/siteimp.h"

#include <new>

#include "indep/except/vxbase.h"
#include "platform/os/textcase.h"
#include "toolkits/codebase/cpp/source/vxdatabase.h"
#include "win/apps/trelvun/site/sitedoc.h"

namespace {

// SiteImportTypeTable takes the mode and the project as arguments and does not read these two; the
// accessors at the end of the file are the only way to them.
bool editingControlPoints = false;
std::function<owl::TDocument*()> activeProjectSource;

// Bytes outside blank…"~" that have a plain partner; the rest are dropped.
constexpr unsigned char kFold[][2] = {{0xA9, 'a'}, {0xA8, 'A'}};

}  // namespace

// source and target must be different strings, because target is cleared before source is read.
int VSiteImportDestinationAbstract::MakeValidName(const std::string& source, std::string& target) const {
    target.clear();
    // Read as unsigned so that bytes above 0x7F stay positive and can match the kFold entries.
    for (unsigned char c : source) {
        if (c >= ' ' && c <= '~') {
            if (c != '-' && c != '/' && c != '(' && c != ')' && c != '<' && c != '>') target += static_cast<char>(c);
            continue;
        }
        for (const auto& pair : kFold)
            if (pair[0] == c) target += static_cast<char>(pair[1]);
    }
    while (!target.empty() && target.back() == ' ') target.pop_back();
    target.erase(0, target.find_first_not_of(' ') == std::string::npos ? target.size() : target.find_first_not_of(' '));
    // Measured after trimming but before the cut, so a caller can tell that a name was shortened:
    // 20 letters return 20 while target keeps 16.
    const int length = static_cast<int>(target.size());
    if (length > MaxNameLength()) target.resize(static_cast<size_t>(MaxNameLength()));
    return length;
}

int VSiteImportDestSkyvaneDB::Import(const std::vector<VSiteImportData>& candidates) {
    const int add = doc_.FindProperty("Add");
    vAssert(add != 0);
    int stored = 0;
    for (const auto& c : candidates) {
        VSite site;
        site.SetName(c.name.c_str());
        site.SetCoordinate(c.coordinate);
        // A point refused by the table's limit is not counted.
        if (doc_.SetProperty(add, &site)) ++stored;
    }
    return stored;
}

VSiteNameValidator::VSiteNameValidator() : TFilterValidator(owl::TCharSet(" -~")) {
    ValidChars -= "/()<>,";
}

std::unique_ptr<owl::TValidator> VSiteImportDestSkyvaneDB::CreateNameValidator() const {
    return std::make_unique<VSiteNameValidator>();
}

// The site carries the name in as the key. Whatever the document fills in is dropped, and only a
// positive result counts as found.
bool VSiteImportDestSkyvaneDB::Exists(const std::string& name) {
    const int get = doc_.FindProperty("GetLocation");
    vAssert(get != 0);
    VSite site;
    site.SetName(name.c_str());
    return doc_.GetProperty(get, &site) > 0;
}

// Each name is compared with the whole list, later and skipped candidates included, and renames
// are written back into it. With "Rover" and "ROVER" the first is asked about; once it becomes
// "Rover2", the second passes without a question.
bool vRunSiteImportDriver(std::vector<VSiteImportData>& candidates, VSiteImportDestinationAbstract& destination,
                          const VDuplicateAsker& ask) {
    std::vector<VSiteImportData> passed;
    for (size_t i = 0; i < candidates.size(); ++i) {
        VSiteImportData& c = candidates[i];
        // A rename goes round again, so the new name meets the same tests. Passing, skipping or
        // cancelling ends the loop.
        for (;;) {
            bool repeated = false;
            for (size_t k = 0; k < candidates.size() && !repeated; ++k)
                repeated = k != i && os::EqualsNoCase(candidates[k].name, c.name);
            // The empty test comes first, so the destination is never asked to look up an empty
            // name.
            if (!c.name.empty() && !destination.Exists(c.name) && !repeated) {
                passed.push_back(c);
                break;
            }
            VDuplicateAnswer answer = ask(c, c.name.empty());
            if (answer.result == VDuplicateAnswer::CancelAll) {
                // Emptying the list also drops candidates that had already passed, so a later
                // Import would store nothing.
                candidates.clear();
                return false;
            }
            if (answer.result != VDuplicateAnswer::Rename) break;
            // Cleaning can leave nothing of the answer; the next round then asks again with the
            // empty flag set.
            destination.MakeValidName(answer.name.substr(0, kImportNameLength), c.name);
        }
    }
    candidates = std::move(passed);
    return true;
}

VSiteBrowserSkyvaneProjectBridge::VSiteBrowserSkyvaneProjectBridge(owl::TDocument* project) {
    if (!project) throw VXSiteBrowser(VXSiteBrowser::NotFound);
    const int siteProp = project->FindProperty("SiteDocument");
    vAssert(siteProp != 0);
    owl::TDocument* sites = nullptr;
    if (project->GetProperty(siteProp, &sites) == 0 || !sites) throw VXSiteBrowser(VXSiteBrowser::NotFound);
    const int itProp = sites->FindProperty("GetIterator");
    vAssert(itProp != 0);
    // Receives an iterator that this object owns from the reset below onwards.
    VLocationIterator* it = nullptr;
    try {
        sites->GetProperty(itProp, &it);
    } catch (const VXDatabase&) {
        throw VXSiteBrowser(VXSiteBrowser::InvalidFormat);
    } catch (const std::bad_alloc&) {
        throw VXSiteBrowser(VXSiteBrowser::OutOfMemory);
    }
    iterator_.reset(it);
    // The iterator is already held by the member here, so it is freed when this throws.
    if (!iterator_ || !iterator_->IsValid()) throw VXSiteBrowser(VXSiteBrowser::EmptyDatabase);
}

// Defined here because the header only declares VLocationIterator, and unique_ptr needs the
// complete type to delete it.
VSiteBrowserSkyvaneProjectBridge::~VSiteBrowserSkyvaneProjectBridge() = default;

bool VSiteBrowserSkyvaneProjectBridge::IsValid() { return iterator_->IsValid(); }

void VSiteBrowserSkyvaneProjectBridge::First() { iterator_->Rewind(); }

// Next also moves on, so two calls give two different sites. Callers loop on IsValid and need no
// separate step.
VSiteImportData VSiteBrowserSkyvaneProjectBridge::Current() {
    try {
        VSiteLocation loc = iterator_->Next();
        VSiteImportData out;
        out.name = loc.GetName();
        out.coordinate = loc.GetCoordinate();
        return out;
    } catch (const VXDatabase&) {
        throw VXSiteBrowser(VXSiteBrowser::CorruptedFile);
    } catch (const std::bad_alloc&) {
        throw VXSiteBrowser(VXSiteBrowser::OutOfMemory);
    }
}

namespace {

// The project's site table, or the name of a project never saved.
std::string ProjectSiteTablePath(owl::TDocument& project) {
    // Stays null when the property is missing or unanswered, which leads to the fallback name
    // instead of an exception.
    owl::TDocument* sites = nullptr;
    const int siteProp = project.FindProperty("SiteDocument");
    if (siteProp != 0) project.GetProperty(siteProp, &sites);
    if (sites && !sites->GetDocPath().empty()) return sites->GetDocPath();
    return "New Orbelle Project";
}

}  // namespace

// No source is opened here. The first row's factory keeps the bare project pointer, so the project
// must outlive the rows.
std::vector<VSiteImportTypeTable> SiteImportTypeTable(owl::TDocument* activeProject, bool controlPointMode,
                                                    const std::string& programFolder) {
    std::vector<VSiteImportTypeTable> rows;
    if (activeProject)
        rows.push_back({"Current project", ProjectSiteTablePath(*activeProject),
                        [activeProject](const std::filesystem::path&) {
                            return std::unique_ptr<VSiteBrowserAbstractBridge>(
                                new VSiteBrowserSkyvaneProjectBridge(activeProject));
                        },
                        2});
    if (!controlPointMode)
        rows.push_back({"Control Points file", (std::filesystem::path(programFolder) / "global.dbf").string(),
                        [](const std::filesystem::path& p) {
                            return std::unique_ptr<VSiteBrowserAbstractBridge>(new VSiteBrowserCityBridge(p));
                        }, 1});
    rows.push_back({"Orbelle file (*.OVB)", "*.OVB", [](const std::filesystem::path& p) {
                        return std::unique_ptr<VSiteBrowserAbstractBridge>(new VSiteBrowserOvbBridge(p));
                    }, 0});
    rows.push_back({"Meridane Survey file (*.MWQ)", "*.MWQ", [](const std::filesystem::path& p) {
                        return std::unique_ptr<VSiteBrowserAbstractBridge>(new VSiteBrowserMwqBridge(p));
                    }, 0});
    return rows;
}

void SetControlPointMode(bool on) { editingControlPoints = on; }

bool GetControlPointMode() { return editingControlPoints; }

void SetActiveProjectSource(std::function<owl::TDocument*()> source) { activeProjectSource = std::move(source); }

// Asks the source afresh on each call. The test is needed because calling an empty std::function
// throws.
owl::TDocument* GetActiveProjectDocument() { return activeProjectSource ? activeProjectSource() : nullptr; }
