/*
 * Opens the system and user record files, keeps a sorted list of the user's definitions, and
 * carries out adding, editing, deleting and saving on it. Changes are made to the managers in
 * memory, and the list is rebuilt from them after each operation; the user's datum and definition
 * files are rewritten on OK. Setup has to run after construction, as the list is empty until then.
 * Rows are sorted by text, so a row number is good only until the next rebuild, and the definition
 * is reached through the id kept in the row.
 */
#include "win/project/rules/selrules.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <strings.h>
#include <system_error>

#include "indep/except/vxbase.h"
#include "indep/project/projerr.h"
#include "indep/project/recfile.h"
#include "win/project/rules/cascade.h"
#include "win/project/rules/pagerules.h"

namespace fs = std::filesystem;

namespace {

// Replaces a datum id that is not among the user's datums.
constexpr int16_t kNad83Id = 10002;

bool TextLessNoCase(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) < 0; }

// The tab parts the two columns and also means a row's text is never empty, which FillList relies
// on.
std::string RowText(const VProjectionDef& d) { return sRecordText(d.name) + "\t" + sRecordText(d.description); }

// For files the dialog cannot do without: the user is told first, then the exception ends
// construction.
template <class Manager>
std::unique_ptr<Manager> OpenOrFail(const std::string& path, uint32_t message, VProjMessenger& messenger,
                                    const char* kind) {
    try {
        return std::make_unique<Manager>(path.c_str());
    } catch (const OrbelleException&) {
        messenger.Tell(message, {path});
        throw VXInvalidFile(path, kind);
    }
}

// A user file: created empty when missing (and templates are there to fill
// it); one that exists but cannot be read is refused and left untouched.
template <class Manager>
std::unique_ptr<Manager> OpenUserFile(const std::string& path, uint32_t createdMessage, bool mayCreate,
                                      VProjMessenger& messenger, const char* kind) {
    std::error_code ec;
    if (!fs::exists(path, ec)) {
        // Saving a default-built manager makes the new file, which is then opened below like an
        // existing one.
        if (!mayCreate || !Manager().Save(path.c_str())) throw VXInvalidFile(path, kind);
        messenger.Tell(createdMessage, {path});
    }
    try {
        return std::make_unique<Manager>(path.c_str(), 10001);
    } catch (const OrbelleException&) {
        messenger.Tell(kTextUserFileUnreadable, {path});
        throw VXInvalidFile(path, kind);
    }
}

}  // namespace

// The type travels with each row because sorting breaks the link between row number and template
// index.
std::vector<VTemplateTypeRow> ProjectionTemplateRows(const VProjectionDefManager& templates, bool projectedOnly) {
    std::vector<VTemplateTypeRow> rows;
    for (std::size_t i = 0; i < templates.Count(); ++i) {
        const VProjectionDef& t = *templates.At(i);
        if (!(t.flags & kProjDefTemplate)) continue;
        if (projectedOnly && t.type == kProjTypeGeographic) continue;
        rows.push_back({RowText(t), t.type});
    }
    std::stable_sort(rows.begin(), rows.end(),
                     [](const VTemplateTypeRow& a, const VTemplateTypeRow& b) { return TextLessNoCase(a.text, b.text); });
    return rows;
}

bool SaveUserFilesTogether(const VDatumManager& datums, const VProjectionDefManager& definitions,
                           std::string* failedName) {
    const std::string datumPath = datums.GetPath(), definitionPath = definitions.GetPath();
    // The temporary files sit in the same folders as their targets, since a rename cannot cross
    // file systems.
    const std::string datumTemp = datumPath + ".new", definitionTemp = definitionPath + ".new";
    std::error_code ec;
    // Clears away both temporary files, whichever step failed; removing one that does not exist is
    // not an error.
    const auto fail = [&](const std::string& path) {
        fs::remove(datumTemp, ec);
        fs::remove(definitionTemp, ec);
        if (failedName) *failedName = fs::path(path).filename().string();
        return false;
    };
    // A manager without a path is skipped here and in the renames.
    if (!datumPath.empty() && !datums.Save(datumTemp.c_str())) return fail(datumPath);
    if (!definitionPath.empty() && !definitions.Save(definitionTemp.c_str())) return fail(definitionPath);
    // Targets are touched only from here on, when both new files are complete, so a failed write
    // leaves the old ones in place.
    if (!datumPath.empty()) {
        fs::rename(datumTemp, datumPath, ec);
        if (ec) return fail(datumPath);
    }
    if (!definitionPath.empty()) {
        fs::rename(definitionTemp, definitionPath, ec);
        if (ec) return fail(definitionPath);
    }
    return true;
}

// The templates must be opened before the user files, because templatesAvailable_ decides whether
// missing user files may be created.
VProjectionSelectionRules::VProjectionSelectionRules(const VProjectionFolders& folders, int16_t selectedId,
                                                     bool projectedOnly, VProjMessenger& messenger)
    : folders_(folders), messenger_(messenger), projectedOnly_(projectedOnly), selectedId_(selectedId) {
    ellipsoids_ = OpenOrFail<VEllipsoidManager>(findFileNoCase(folders.system, "ellips.dat"),
                                                kTextEllipsoidFileMissing, messenger, "an ellipsoid file");
    types_ = OpenOrFail<VProjectionTypeManager>(findFileNoCase(folders.system, "prjtypes.dat"),
                                                kTextTypesFileMissing, messenger, "a projection types file");
    const std::string templatesPath = findFileNoCase(folders.system, "prjdefs.dat");
    try {
        templates_ = std::make_unique<VProjectionDefManager>(templatesPath.c_str(), 1);
    } catch (const OrbelleException&) {
        messenger.Tell(kTextTemplatesFileMissing, {templatesPath});
        // Missing templates are not fatal: existing definitions can still be listed and deleted,
        // while Add and Edit are off. The empty manager keeps Templates() usable.
        templatesAvailable_ = false;
        templates_ = std::make_unique<VProjectionDefManager>();
    }
    datums_ = OpenUserFile<VDatumManager>(findFileNoCase(folders.user, "usrdatum.dat"), kTextUserDatumCreated,
                                          templatesAvailable_, messenger, "a datum file");
    definitions_ = OpenUserFile<VProjectionDefManager>(findFileNoCase(folders.user, "usrprj.dat"),
                                                       kTextUserProjectionCreated, templatesAvailable_, messenger,
                                                       "a projection definitions file");
    grids_ = std::make_unique<VLocalGridProjMgr>(folders.user);
}

// Ellipsoid repairs are made in memory and reach the file only when the user saves.
void VProjectionSelectionRules::Setup() {
    FillList(true);
    for (std::size_t i = 0; i < datums_->Count(); ++i) {
        VDatum& d = datums_->At(i);
        VEllipsoid e;
        if (ellipsoids_->GetByCode(d.ellipsoidCode, &e)) continue;
        messenger_.Tell(kTextDatumEllipsoidInvalid, {sRecordText(d.name)});
        // The code of the ellipsoid that the message calls WGS84.
        d.ellipsoidCode = 8;
    }
}

// Rebuilds the rows and the selection. Without messages, a definition of unknown type is left out
// silently but stays in the file's list, and a missing datum is still replaced.
void VProjectionSelectionRules::FillList(bool messages) {
    rows_.clear();
    std::string remembered;
    for (std::size_t i = 0; i < definitions_->Count();) {
        VProjectionDef& d = *definitions_->At(i);
        if (projectedOnly_ && d.type == kProjTypeGeographic) {
            ++i;
            continue;
        }
        VProjectionType type;
        if (!types_->GetByType(d.type, &type)) {
            if (messages && messenger_.Question(kTextTypeUnknown, {sRecordText(d.name)}, VAskButtons::YesNo) ==
                                kAnswerYes) {
                definitions_->Detach(i, true);
                // The next definition has moved into index i, so i must not advance.
                continue;
            }
            ++i;
            continue;
        }
        if (datums_->IndexOfId(d.datumId) < 0) {
            if (messages) messenger_.Tell(kTextDatumOfProjectionMissing, {sRecordText(d.name)});
            d.datumId = kNad83Id;
        }
        rows_.push_back({RowText(d), d.id});
        // The text is kept, not the row number, because the sort below moves the rows.
        if (d.id == selectedId_) remembered = rows_.back().text;
        ++i;
    }
    std::stable_sort(rows_.begin(), rows_.end(), [](const Row& a, const Row& b) { return TextLessNoCase(a.text, b.text); });
    // The first row is the fallback when the remembered definition is not listed; -1 means there
    // are no rows.
    selected_ = rows_.empty() ? -1 : 0;
    for (std::size_t i = 0; i < rows_.size(); ++i)
        if (!remembered.empty() && strcasecmp(rows_[i].text.c_str(), remembered.c_str()) == 0) {
            selected_ = static_cast<int>(i);
            break;
        }
}

// If no row has this text, as after a cancelled Add, the selection made by FillList stands.
void VProjectionSelectionRules::RefreshAndSelect(const VProjectionDef& def) {
    const std::string text = RowText(def);
    FillList(false);
    for (std::size_t i = 0; i < rows_.size(); ++i)
        if (strcasecmp(rows_[i].text.c_str(), text.c_str()) == 0) {
            selected_ = static_cast<int>(i);
            return;
        }
}

// Only local grids need the links and a grid file; other types go straight to the definition
// editor and leave `file` unset. For a grid, `def` is changed only if the user accepts.
bool VProjectionSelectionRules::RunEditor(VSelectionDialogs& dialogs, int16_t editType, VProjectionDef& def,
                                          bool isNew, VLocalGridFileMgr** file) {
    if (def.type != kProjTypeLocalGrid) return dialogs.EditDefinition(*this, editType, def);
    VProjectionLinkManager links;
    links.ellipsoids = ellipsoids_.get();
    links.datums = datums_.get();
    links.definitions = definitions_.get();
    links.BuildLinks();
    VLocalGridFileMgr* grid = grids_->GetOrCreate(def, isNew);
    if (file) *file = grid;
    if (!dialogs.EditLocalGrid(*this, links, *grid)) return false;
    def = *grid->GetProjectionDef();
    return true;
}

void VProjectionSelectionRules::Add(VSelectionDialogs& dialogs) {
    if (!templatesAvailable_) return;
    if (rows_.size() > 1000) {
        messenger_.Tell(kTextTooManyProjections);
        return;
    }
    // The cast reads a negative 16-bit id as unsigned: -536 becomes 65000 and passes, -535 becomes
    // 65001 and is refused.
    if (static_cast<uint16_t>(definitions_->NextId()) > 65000) {
        messenger_.Tell(kTextUserFileFull, {definitions_->GetPath()});
        return;
    }
    int16_t t = 0;
    if (!dialogs.ChooseTemplate(*templates_, projectedOnly_, &t)) return;
    VProjectionDef def;
    templates_->GetById(t, &def);
    // The copy must not keep the template's id; its own is read back once it has been added.
    def.id = 0;
    def.type = t;
    // Four types replace some of the template's values before the editor opens; the others keep
    // them all. Angles are in radians, so 90 degrees is M_PI / 2.
    switch (t) {
    case 6:
        def.params[7] = 0.994;
        def.params[1] = M_PI / 2;
        break;
    case 58:
        def.params[7] = 0.9999;
        def.params[0] = 0.43342343091186697;
        def.params[1] = 0.8639379797371931;
        def.params[4] = 1.3700834628155487;
        // EPSG's 30°17'17.30311"; the rounded 17.303" puts points 3.4 mm off the grid.
        def.params[12] = 0.5286277629901536;
        def.datumId = 10005;
        break;
    case 57: def.datumId = 10006; break;
    case 59: def.datumId = 10004; break;
    default: break;
    }
    VLocalGridFileMgr* grid = nullptr;
    if (RunEditor(dialogs, t, def, true, &grid)) {
        auto* added = new VProjectionDef(def);
        definitions_->AddDefinition(added, false);
        def.id = added->id;
        listChanged_ = true;
        // The grid file was made while the definition's id was still 0, so it learns the real one
        // here.
        if (grid) grid->SetDefinitionId(added->id);
    }
    RefreshAndSelect(def);
}

void VProjectionSelectionRules::Edit(VSelectionDialogs& dialogs) {
    if (!templatesAvailable_ || selected_ < 0) return;
    VProjectionDef copy;
    vAssert(definitions_->GetById(rows_[static_cast<std::size_t>(selected_)].id, &copy));
    int16_t editType = copy.type;
    // A State Plane definition is edited as type 2 whatever type is stored; `kept`, loaded next,
    // still has the stored one.
    if (copy.flags & kProjDefStatePlane) editType = copy.type = 2;
    VProjectionDef kept;
    definitions_->GetById(copy.id, &kept);
    if (boIsLocalGridBase(*definitions_, copy.id) &&
        messenger_.Question(kTextEditUsedByLocalGrid, {}, VAskButtons::OkCancel) != kAnswerOk)
        return;
    if (RunEditor(dialogs, editType, copy, false, nullptr)) {
        // Looked up only after the editor closes, since the editor can reach the list through this
        // object. It must leave copy.id unchanged for the lookup to succeed.
        VProjectionDef& stored = *definitions_->At(static_cast<std::size_t>(definitions_->IndexOfId(copy.id)));
        stored = copy;
        // Accepting without a change neither updates dependent grids nor marks the list as
        // changed.
        if (!(stored == kept)) {
            grids_->UpdateBaseDefinition(stored);
            listChanged_ = true;
        }
    }
    RefreshAndSelect(copy);
}

void VProjectionSelectionRules::Delete() {
    if (selected_ < 0) return;
    // Saved because FillList resets selected_.
    const int index = selected_;
    if (!boDeleteDefinitionCascade(messenger_, *definitions_, *grids_, rows_[static_cast<std::size_t>(index)].id))
        return;
    listChanged_ = true;
    FillList(false);
    if (rows_.empty()) return;
    // Moves to the row above, within what is left: deleting row 3 selects 2, deleting row 0
    // selects the new 0, and row 4 with only two rows left gives 1.
    selected_ = std::min(std::max(index - 1, 0), static_cast<int>(rows_.size()) - 1);
}

bool VProjectionSelectionRules::Ok() {
    selectedId_ = selected_ >= 0 ? rows_[static_cast<std::size_t>(selected_)].id : 0;
    return SaveChanges();
}

// User files go first, then grid files. Declining a question about grid files returns false,
// though the user files are already written by then.
bool VProjectionSelectionRules::SaveChanges() {
    std::string failed;
    if (!SaveUserFilesTogether(*datums_, *definitions_, &failed)) {
        messenger_.Tell(kTextUserFileNotSaved, {failed});
        return false;
    }
    if (grids_->SaveAll()) return true;
    int toWrite = 0, toRemove = 0;
    std::vector<VLocalGridProjMgrErrorInfoStruct> list;
    grids_->CountFiles(&toWrite, &toRemove, &list);
    // Files that could not be written are asked about before those that could not be deleted. With
    // 1 and 3 of them, the first question names the file and the second gives the count 3.
    for (const bool writing : {true, false}) {
        const int count = writing ? toWrite : toRemove;
        if (count == 0) continue;
        int answer = kAnswerOk;
        if (count == 1) {
            // hasPoints tells the two kinds apart: entries with points were to be written, the
            // others removed.
            for (const auto& f : list)
                if (f.hasPoints == writing)
                    answer = messenger_.Question(writing ? kTextGridFileNotSaved : kTextGridFileNotDeleted,
                                                 {f.path, f.name}, VAskButtons::OkCancel, VAskKind::Warning);
        } else {
            answer = messenger_.Question(writing ? kTextGridFilesNotSaved : kTextGridFilesNotDeleted,
                                         {std::to_string(count)}, VAskButtons::OkCancel, VAskKind::Warning);
        }
        if (answer != kAnswerOk) return false;
    }
    return true;
}
