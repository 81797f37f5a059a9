/*
 * Edits the points of a site table as an OWL document, in a working copy on disk or in memory that
 * replaces the user's files when the document is committed. Opening ends by starting a log and a
 * transaction, and the calls that commit or roll back start the next one. Edits look a name up,
 * which leaves the table on its record, and then store or delete there. That current record is
 * shared state, also moved by iterators and the memo repair. A derived document adds the selected
 * site, merged from the selected records and cached.
 */
#include "win/apps/trelvun/site/sitedoc.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <new>
#include <vector>

#include "classlib/base/orbexception.h"
#include "indep/convert/anglcnvt.h"
#include "indep/except/vxbase.h"
#include "platform/os/atomicfile.h"
#include "platform/os/tempfile.h"
#include "platform/os/textcase.h"
#include "platform/os/winuser.h"
#include "toolkits/codebase/cpp/source/vxdatabase.h"
#include "win/apps/trelvun/epoch/docepoch.h"
#include "win/apps/trelvun/site/sitetexts.h"

using namespace dbase;

namespace {

// Next number for "Point%d"; starts again when a site document closes.
int g_uniqueCounter = 0;

// Runs parallel to kPropertyFlags: both are indexed by property number minus AddProperty, so a new
// property needs its entry at the same place in each.
const char* const kPropertyNames[] = {"Add",         "Delete",         "Update",        "GetIterator",
                                      "GetLocation", "GetUniqueName",  "CommitChanges", "RevertChanges"};
const int kPropertyFlags[] = {owl::pfGetBinary, owl::pfGetBinary, owl::pfGetBinary, owl::pfGetBinary,
                              owl::pfGetBinary, owl::pfGetText,   owl::pfSettable,  owl::pfSettable};
const char* const kMultiplePoints = "Multiple Points";

// Builds the text to seek in NAME_TAG, which is indexed on UPPER(NAME). A null name counts as an
// empty one and gives a key of blanks.
std::string Key(const char* name) {
    std::string key(name ? name : "");
    key = key.substr(0, kSiteNameCapacity);
    for (char& c : key)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    // The name was cut to the capacity above, so this can only pad: "Ab1" becomes "AB1" followed
    // by blanks up to the full width.
    key.resize(kSiteNameCapacity, ' ');
    return key;
}

std::string Trim(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    size_t b = s.find_first_not_of(' ');
    // A text of blanks is already empty here, and substr(npos) would throw, so that case returns
    // on its own.
    return b == std::string::npos ? std::string() : s.substr(b);
}

std::vector<Field4info> SiteFieldList() {
    // Store and GetLocation address these fields by name. Width counts the sign and the point, so
    // LON at 15 with 10 decimals just holds -179.1234567890.
    return {{"NAME", 'C', 64, 0}, {"LAT", 'N', 15, 10}, {"LON", 'N', 15, 10},
            {"HGT", 'N', 15, 7},  {"OBSTR", 'M', 10, 0}, {"SELECTED", 'L', 1, 0}};
}

// Names that differ only in case have the same index key and so stand for the same point.
std::vector<Tag4info> SiteTagList() { return {{"NAME_TAG", "UPPER(NAME)", "", kUnique}}; }

// The files whose contents tell whether another program saved the table:
// the table and its memo file (an index is only ever rebuilt from them).
std::vector<std::filesystem::path> WatchedFiles(const std::filesystem::path& table) {
    std::vector<std::filesystem::path> files = TableFiles(table);
    std::erase_if(files, [&](const std::filesystem::path& f) {
        return os::EqualsNoCase(f.extension().string(), std::string(".") + Code4::IndexExtension());
    });
    return files;
}


// The working copy's files over the user's, as one.
bool ReplaceTableFiles(const std::vector<std::pair<std::filesystem::path, std::filesystem::path>>& moves,
                       const std::filesystem::path& target) {
    std::vector<std::pair<std::filesystem::path, std::string>> files;
    // Every working file is read before anything is written, so one that cannot be read leaves the
    // user's files untouched.
    for (const auto& [src, to] : moves) {
        auto bytes = os::ReadWholeFile(src);
        if (!bytes) return false;
        files.emplace_back(to, std::move(*bytes));
    }
    // Open looks for the same journal, named after the target, to complete a group save that was
    // cut short.
    return os::SaveFileGroupAtomically(TableSaveJournal(target), files);
}

bool Writable(const std::filesystem::path& p) {
    struct stat st {};
    // A file that stat cannot find counts as writable, since a first save has to create it.
    return ::stat(p.c_str(), &st) != 0 || (st.st_mode & S_IWUSR);
}

}  // namespace

VLocationFileLayerDocument::VLocationFileLayerDocument(owl::TDocument* parent, bool hasMemo)
    : owl::TDocument(parent), hasMemo_(hasMemo) {}

// When a derived destructor has already closed the document, table_ is null and the table part of
// Close is skipped this second time.
VLocationFileLayerDocument::~VLocationFileLayerDocument() { VLocationFileLayerDocument::Close(); }

int VLocationFileLayerDocument::FindProperty(const char* name) {
    if (name)
        for (int i = 0; i < NextLocationProperty - AddProperty; ++i)
            if (std::strcmp(name, kPropertyNames[i]) == 0) return AddProperty + i;
    return owl::TDocument::FindProperty(name);
}

int VLocationFileLayerDocument::PropertyFlags(int index) {
    if (index >= AddProperty && index < NextLocationProperty) return kPropertyFlags[index - AddProperty];
    return owl::TDocument::PropertyFlags(index);
}

const char* VLocationFileLayerDocument::PropertyName(int index) {
    if (index >= AddProperty && index < NextLocationProperty) return kPropertyNames[index - AddProperty];
    return owl::TDocument::PropertyName(index);
}

int VLocationFileLayerDocument::GetProperty(int index, void* dest, int textLen) {
    switch (index) {
    case GetIteratorProperty:
        *static_cast<VLocationIterator**>(dest) = GetIterator();
        return 4;
    case GetLocationProperty: {
        // The object is both question and answer: its name says which point to look up. The name
        // is copied first because GetLocation overwrites the object. It must be a VSite, as
        // GetLocation asserts.
        auto* location = static_cast<VLocation*>(dest);
        std::string name = location->GetName();
        return GetLocation(*location, name.c_str()) ? static_cast<int>(name.size()) : 0;
    }
    case GetUniqueNameProperty:
        return GetUniqueName(static_cast<char*>(dest), textLen);
    default:
        return owl::TDocument::GetProperty(index, dest, textLen);
    }
}

// What src points to depends on the property: a name for Delete, a VLocation for Add and Update,
// nothing for the last two. Delete gives true even when no such point exists.
bool VLocationFileLayerDocument::SetProperty(int index, const void* src) {
    switch (index) {
    case AddProperty: return Add(*static_cast<const VLocation*>(src));
    case DeleteProperty: Delete(static_cast<const char*>(src)); return true;
    case UpdateProperty: Update(*static_cast<const VLocation*>(src)); return true;
    case CommitChangesProperty: return CommitChanges();
    case RevertChangesProperty: return RevertChanges();
    default: return false;
    }
}

void VLocationFileLayerDocument::Report(const std::string& text) {
    // Without a user interface the message is dropped, so callers must also signal the failure by
    // their result.
    if (ui_) ui_->Report(text, 220);
}

// The table is opened through a working copy, so a table that cannot be read
// is left as it was: the user can put a good copy in its place.
void VLocationFileLayerDocument::ReportTableOpenError(const VOpenParameters& params, int result,
                                                      const std::string& path) {
    if (result != kOpenTableCorrupted) {
        ReportOpenError(params, result, path);
        return;
    }
    std::filesystem::path name = path;
    const std::string stem = name.stem().string();
    Report("Unable to open database table " + path + ".\n\n" + OpenTableReason(result) +
           "\n\nIts files have not been changed. Put a good copy of " + stem + ".DBF, " + stem + ".FPT and " +
           stem + ".OIX from your backup in their place, then open the project again.");
}

// The field and tag lists are the ones CreateTable uses, so an opened table is held to the same
// layout as a new one.
VOpenParameters VLocationFileLayerDocument::GetOpenParameters() {
    VOpenParameters p;
    p.code = &code_;
    p.ui = ui_;
    p.captionId = 220;
    p.fields = SiteFieldList();
    p.tags = SiteTagList();
    constexpr int okCancelWarning = static_cast<int>(os::MB_OKCANCEL | os::MB_ICONWARNING);
    p.missingFields = {kTextConvertTable, okCancelWarning, true, sSiteText(kTextConvertTable)};
    p.damagedMemo = {kTextObstructionFileDamaged, okCancelWarning, true, sSiteText(kTextObstructionFileDamaged)};
    return p;
}

// Creates an empty table in working_ when the document lives in memory, where path is ignored,
// else at path. The caller checks the returned code.
int VLocationFileLayerDocument::CreateTable(const std::filesystem::path& path) {
    table_ = std::make_unique<Data4>();
    // With safety at 0 the create may replace a file that already has this name.
    VXCodebaseSettingT<int> replace(code_.safety, 0);
    int rc = userFiles_ ? table_->Create(code_, working_, SiteFieldList(), SiteTagList())
                        : table_->Create(code_, path, SiteFieldList(), SiteTagList());
    if (rc == kSuccess) table_->Select("NAME_TAG");
    return rc;
}

// Must run before an Open sets its own state, because it clears userFiles_, working_ and the log
// path.
void VLocationFileLayerDocument::BeginOpen(int mode) {
    vAssert((mode & (kDocModeNoCreate | kDocModeNoReplace)) == 0);
    code_.InitUndo();
    code_.SetErrorCode(0);
    code_.accessMode = kOpenExclusive;
    openMode_ = mode;
    userFiles_ = nullptr;
    working_ = MemoryTable();
    logPath_.clear();
}

void VLocationFileLayerDocument::FinishOpen() {
    // The log has to exist before Begin below, as rollback works from it. A document in memory has
    // no log path.
    vCheckDb(userFiles_ ? code_.LogCreate() : code_.LogCreate(logPath_));
    table_->Top();
    vCheckDb(code_.Begin());
}

bool VLocationFileLayerDocument::Open(int mode, MemoryTable& files) {
    BeginOpen(mode);
    userFiles_ = &files;
    // Edits go to this copy; the caller's bytes stay as they are until Commit assigns the copy
    // back.
    working_ = files;
    if (!working_.table.empty()) {
        VOpenParameters params = GetOpenParameters();
        bool repaired = false;
        const int rc = OpenTable(params, GetDocPath(), working_, table_, repaired);
        // Results from kOpenTableMissing upwards are failures; those below it, read-only included,
        // leave a usable table.
        if (rc >= kOpenTableMissing) {
            ReportTableOpenError(params, rc, GetDocPath());
            userFiles_ = nullptr;
            working_ = MemoryTable();
            return false;
        }
        if (rc == kOpenTableReadOnly) openMode_ &= ~kDocModeWrite;
        // A repair exists only in the working copy so far, so the document is marked dirty to have
        // the next Commit save it.
        if (repaired) SetDirty();
    }
    // Empty bytes stand for a new document, so no table was opened above and one is created.
    if (!table_) vCheckDb(CreateTable({}));
    FinishOpen();
    return true;
}

bool VLocationFileLayerDocument::Open(int mode, const char* path) {
    BeginOpen(mode);
    std::error_code ec;
    auto tmp = os::MakeTempFileName(os::ScratchFolder(), "VST", 0);
    if (!tmp) throw VXDatabase("Unable to create a temporary file for the working copy.");
    // Only the unique name is wanted; the log, and a newly created table, take it with their own
    // extensions.
    std::filesystem::remove(*tmp, ec);
    logPath_ = *tmp;
    logPath_.replace_extension(".LOG");

    std::string docPath = path ? path : GetDocPath();
    if (!docPath.empty()) {
        VOpenParameters params = GetOpenParameters();
        // A save cut short is completed first. The files are noted before the
        // copy is made: a save by another program in between then shows as a
        // change, never slips by.
        std::string unfinished;
        if (!os::FinishFileGroup(TableSaveJournal(docPath), &unfinished)) {
            Report("Unable to open database table " + docPath + ".\n\nAn earlier save is not complete. " +
                   unfinished);
            return false;
        }
        std::error_code ec;
        // A table that another program has locked is refused here, before the working copy is
        // made. A table that does not exist yet is not watched.
        if (std::filesystem::exists(docPath, ec) && watch_.Watch(WatchedFiles(docPath)) == kErrLock) {
            Report("Unable to open database table " + docPath + ".\n\n" + Code4::ErrorText(kErrLock) +
                   " Close it there and try again.");
            return false;
        }
        bool repaired = false;
        std::filesystem::path working;
        int rc = OpenTable(params, docPath, table_, repaired, true, working);
        if (rc >= kOpenTableMissing) {
            watch_.Close();
            ReportTableOpenError(params, rc, docPath);
            return false;
        }
        if (rc == kOpenTableReadOnly) openMode_ &= ~kDocModeWrite;
        if (repaired) SetDirty();
    }
    // Reached without a table when the document has no path: an empty one is created beside the
    // log under the same temporary name.
    if (!table_) {
        std::filesystem::path created = logPath_;
        created.replace_extension(".DBF");
        vCheckDb(CreateTable(created));
    }
    FinishOpen();
    // Set last, so a failed open leaves the document's former path in place.
    if (path) SetDocPath(path);
    return true;
}

// Throws the working copy away together with edits that were not saved. May be called again: a
// null table_ skips the table part.
bool VLocationFileLayerDocument::Close() {
    if (table_) {
        table_->Log(false);
        // Open changes are rolled back first; the loop below then ends whatever transaction levels
        // are left, so the table is closed at depth zero.
        if (code_.GetDepth() > 0) code_.Rollback();
        while (code_.GetDepth() > 0) code_.Commit();
        table_->CloseAndRemove();
        table_.reset();
        code_.InitUndo();
        std::error_code ec;
        if (!logPath_.empty()) std::filesystem::remove(logPath_, ec);
    }
    userFiles_ = nullptr;
    watch_.Close();
    return owl::TDocument::Close();
}

// Ends the transaction, packs and saves, then starts a new transaction even when the save failed,
// so editing can go on. After a failed save the edits are already committed in the working copy,
// so Revert no longer undoes them, and the document stays dirty for another try.
bool VLocationFileLayerDocument::Commit(bool force) {
    bool ok = true;
    if (code_.GetDepth() > 0) vCheckDb(code_.Commit());
    bool saved = true;
    if (force || IsDirty()) {
        // Packing also compacts the memo file; the transaction just ended, so
        // no logged before-image can point into it any more.
        vCheckDb(table_->Pack());
        if (userFiles_) {
            // No one else holds bytes in memory: the working copy is the save.
            *userFiles_ = working_;
            // The save has succeeded, so a document opened read-only counts as writable from here
            // on.
            openMode_ |= kDocModeWrite;
        } else {
            saved = SaveToFiles();
        }
    }
    owl::TDocument::Commit(force);
    int begun = code_.Begin();
    ok = saved && begun >= 0;
    // Clean only when the user's files hold the changes.
    SetDirty(!saved);
    // Thrown only after the dirty flag is set, so the flag tells the truth about the save even
    // when no new transaction could start.
    if (begun < 0) throw VXDatabase(begun);
    return ok;
}

bool VLocationFileLayerDocument::SaveToFiles() {
    const std::filesystem::path target = GetDocPath();
    vAssert(!target.empty());
    const std::vector<std::filesystem::path> sources = TableFiles(table_->FileName());
    std::vector<std::pair<std::filesystem::path, std::filesystem::path>> moves;
    for (const auto& src : sources) {
        std::filesystem::path to = target;
        // The table itself takes the target path; its companions take the target's stem with their
        // own extension. For a target SITES.DBF a working VST1.FPT goes to SITES.FPT.
        if (src != table_->FileName()) to.replace_extension(src.extension() == ".TMP" ? ".DBF" : src.extension());
        moves.emplace_back(src, to);
    }
    // All targets are checked before the first write, so one write-protected file stops the whole
    // save.
    bool denied = false;
    for (const auto& [src, to] : moves)
        if (!Writable(to)) denied = true;
    if (denied) {
        if (ui_)
            ui_->ReportError(
                "Database file \"" + target.string() + "\" or its index cannot be saved!  Permission denied!", 220);
        return false;
    }
    // Savers of the table take turns; the files are compared under the lock,
    // so two programs never both save over the same state.
    const bool watched = watch_.IsWatching() && watch_.Table() == target;
    // Held until the function returns, so the comparison, the replacement and the new note of the
    // files all happen in one turn.
    dbase::TableWatch::SaveLock turn(watch_);
    // A save to another path, or to a table that did not exist at opening, has no noted state and
    // is not compared.
    if (watched && !watch_.Unchanged()) {
        Report("Database file \"" + target.string() +
               "\" was saved by another program after it was opened here, so your changes are not saved: "
               "saving them would lose that program's changes.\n\nClose this project without saving, "
               "open it again and repeat your changes.");
        return false;
    }
    if (!ReplaceTableFiles(moves, target)) {
        Report("Database file \"" + target.string() + "\" or its index cannot be saved!");
        return false;
    }
    openMode_ |= kDocModeWrite;
    // The save itself changed the files. Without noting them again, the next save would take this
    // one for another program's.
    watch_.Watch(WatchedFiles(target));
    return true;
}

bool VLocationFileLayerDocument::Revert(bool clear) {
    bool ok = true;
    if (code_.GetDepth() > 0) ok = code_.Rollback() >= 0;
    ok = owl::TDocument::Revert(clear) && ok;
    // Begin stands before && so that it runs even after a failed rollback; the other way round the
    // document could be left without a transaction.
    ok = code_.Begin() >= 0 && ok;
    if (ok) SetDirty(false);
    return ok;
}

void VLocationFileLayerDocument::GoTop() {
    code_.SetErrorCode(0);
    int rc = table_->BeforeFirst();
    if (rc < 0) throw VXDatabase(rc);
}

// The result is the table's position: on true the current record is the one found, and Store,
// Delete and the field reads rely on it. With includeDeleted, records marked deleted but not yet
// packed are found too.
bool VLocationFileLayerDocument::FindRecord(const char* name, bool includeDeleted) {
    const std::string key = Key(name);
    const std::string wanted = Trim(std::string(name ? name : "").substr(0, kSiteNameCapacity));
    code_.SetErrorCode(0);
    table_->Select("NAME_TAG");
    // The key is the first 16 characters; a longer stored name shares them
    // and must not be taken for this one.
    for (int rc = table_->Seek(key); rc == kSuccess; rc = table_->SeekNext(key)) {
        // Both sides are trimmed and compared without case, as the stored field is padded with
        // blanks and keeps the case it was entered in.
        if (!os::EqualsNoCase(Trim(Field4(*table_, "NAME").Str()), wanted)) continue;
        if (includeDeleted || !table_->Deleted()) return true;
    }
    // A name that is not there is an ordinary answer, so no error code from the search may stay
    // behind for later calls.
    code_.SetErrorCode(0);
    return false;
}

// Writes to the current record, or to a new one when append is set, so the caller must have
// positioned the table. A location that is not a VSite carries no obstructions, and storing it
// empties the record's memo.
void VLocationFileLayerDocument::Store(const VLocation& location, bool append) {
    // The memo text first: a list the reader would refuse is never written.
    std::string memo;
    bool selected = false;
    if (const auto* site = dynamic_cast<const VSite*>(&location)) {
        memo = strObstructionMemo(site->GetObstructionDataManager());
        selected = site->IsSelected();
    } else if (const auto* rec = dynamic_cast<const VSiteLocation*>(&location)) {
        selected = rec->IsSelected();
    }
    if (append) vCheckDb(table_->AppendStart());
    const VCoordinate c = location.GetCoordinate();
    // Coordinates are in radians with x as longitude and y as latitude; the table holds degrees,
    // so pi/2 in y is stored as 90.
    double lat = 0, lon = 0;
    vRadToDeg(c.y, &lat);
    vRadToDeg(c.x, &lon);
    Field4(*table_, "NAME").Assign(location.GetName());
    Field4(*table_, "LAT").AssignDouble(lat);
    Field4(*table_, "LON").AssignDouble(lon);
    Field4(*table_, "HGT").AssignDouble(c.z);
    Field4(*table_, "SELECTED").Assign(selected ? "T" : "F");
    if (hasMemo_) {
        Field4memo obstr(*table_, "OBSTR");
        // A text under two bytes is stored as a memo of length 0, which ReadObstructions takes as
        // no obstructions.
        if (memo.size() < 2)
            obstr.SetLen(0);
        else
            obstr.Assign(memo);
    }
    // Takes off a deletion mark: adding a point under a deleted name reuses that record, which
    // would otherwise stay hidden.
    table_->Recall();
    int rc = append ? table_->Append() : table_->Flush();
    // Positive codes mean the record was not written either, so they are thrown too, as a write
    // error.
    if (rc != 0) throw VXDatabase(rc < 0 ? rc : kErrWrite);
}

bool VLocationFileLayerDocument::Add(const VLocation& location) {
    code_.SetErrorCode(0);
    // The limit is tested before the name is looked up, so a full table also refuses an Add that
    // would reuse a record.
    if (table_->RecCount() + 1 > kMaxSiteRecords) {
        Report("Unable to create a new point because there are too many points already in the database.  Try "
               "deleting unused points before adding any more.");
        return false;
    }
    // A record that already has the name, deleted or not, is overwritten; a new one is appended
    // only when there is none, which keeps names unique.
    Store(location, !FindRecord(location.GetName(), true));
    OnChanged();
    return true;
}

bool VLocationFileLayerDocument::Rename(const char* oldName, const VLocation& location) {
    if (!FindRecord(oldName, false)) return Add(location);
    const int32_t oldRecno = table_->RecNo();
    // When the new name belongs to another record, that record takes the data and the old one is
    // deleted: renaming A in record 3 to B in record 7 fills 7 and deletes 3. A change of case
    // only finds record 3 itself and goes to the else branch.
    if (FindRecord(location.GetName(), true) && table_->RecNo() != oldRecno) {
        Store(location, false);
        vCheckDb(table_->Go(oldRecno));
        table_->Delete();
        vCheckDb(table_->Flush());
    } else {
        // The search for the new name moved the table, so it must return to the old record before
        // storing.
        vCheckDb(table_->Go(oldRecno));
        Store(location, false);
    }
    OnChanged();
    return true;
}

void VLocationFileLayerDocument::Delete(const char* name) {
    if (FindRecord(name, false)) {
        // Only marks the record; it leaves the table when Commit packs it, and until then Add can
        // bring it back.
        table_->Delete();
        vCheckDb(table_->Flush());
    }
    OnChanged();
}

// The caller owns the iterator. It walks this document's own table, so using it moves the current
// record.
VLocationIterator* VLocationFileLayerDocument::GetIterator() {
    return new VLocationIterator(kSiteNameCapacity, *table_, true);
}

bool VLocationFileLayerDocument::GetLocation(VLocation& location, const char* name) {
    auto* site = dynamic_cast<VSite*>(&location);
    vAssert(site != nullptr);
    if (!FindRecord(name, false)) return false;
    // Filled apart and assigned at the end, so an exception on the way leaves the caller's object
    // unchanged.
    VSite read;
    // May scan the whole table to repair it, but returns to this record, so the fields read below
    // still belong to the point.
    ReadObstructions(read);
    double lat = 0, lon = 0;
    vDegToRad(Field4(*table_, "LAT").Double(), &lat);
    vDegToRad(Field4(*table_, "LON").Double(), &lon);
    read.SetName(Field4(*table_, "NAME").Str().c_str());
    read.SetCoordinate(VCoordinate(lon, lat, Field4(*table_, "HGT").Double()));
    read.SetSelected(Field4(*table_, "SELECTED").True());
    *site = read;
    return true;
}

int VLocationFileLayerDocument::GetUniqueName(char* buffer, int size) {
    std::string name;
    do {
        // The counter only gives a starting point; the search makes the name unique, and it passes
        // over names of deleted records too.
        name = "Point" + std::to_string(++g_uniqueCounter);
    } while (FindRecord(name.c_str(), true));
    if (size <= 0) return 0;
    // A short buffer cuts the name and the result counts what fitted: "Point12" in 7 bytes gives
    // "Point1" and 6.
    std::snprintf(buffer, static_cast<size_t>(size), "%s", name.c_str());
    return static_cast<int>(std::strlen(buffer));
}

void VLocationFileLayerDocument::Update(const VLocation& location) {
    // The call inside the assertion also positions the table for Store below. A deleted record is
    // found as well, and Store brings it back.
    vAssert(FindRecord(location.GetName(), true));
    Store(location, false);
    OnChanged();
}

// Makes the changes so far final in the working copy without touching the user's files;
// RevertChanges and Revert can then no longer undo them.
bool VLocationFileLayerDocument::CommitChanges() {
    if (code_.GetDepth() == 0) return false;
    bool ok = code_.Commit() >= 0;
    return code_.Begin() >= 0 && ok;
}

// Unlike Revert it leaves the dirty flag alone, since changes committed earlier may still be
// waiting to be saved.
bool VLocationFileLayerDocument::RevertChanges() {
    bool ok = true;
    if (code_.GetDepth() > 0) ok = code_.Rollback() >= 0;
    return code_.Begin() >= 0 && ok;
}

// Reads the memo of the current record. A damaged one gives an empty list and starts the repair,
// so a mere read can change the table and mark the document dirty.
void VLocationFileLayerDocument::ReadObstructions(VSite& site) {
    auto& list = site.GetObstructionDataManager();
    try {
        code_.SetErrorCode(0);
        Field4memo obstr(*table_, "OBSTR");
        int64_t length = obstr.Len();
        if (length < 0) throw VXDatabase("");
        if (length > 0) vReadObstructionMemo(obstr.Bytes(), list);
        list.SetUsed(false);
    } catch (const VXDatabase&) {
        // The reader leaves the obstructions it got through before the error in the list, so they
        // are taken out.
        list.RemoveAll();
        list.SetUsed(false);
        RepairObstructions();
    }
}

void VLocationFileLayerDocument::RepairObstructions() {
    // The repair is an ordinary change inside the open transaction: nothing is
    // moved in the memo file (it is compacted when the document is saved), so
    // Cancel still finds every other memo where its record points.
    const int32_t recno = table_->RecNo();
    // Taken now because the scan below leaves this record, and the message names the point.
    const std::string name = Trim(Field4(*table_, "NAME").Str());
    // With no tag selected the scan goes through the records in table order; NAME_TAG is selected
    // again afterwards.
    table_->Select("");
    for (int rc = table_->Top(); rc == kSuccess && !table_->Eof(); rc = table_->Skip()) {
        code_.SetErrorCode(0);
        Field4memo obstr(*table_, "OBSTR");
        bool bad = obstr.Len() < 0;
        if (!bad && obstr.Len() > 0) {
            // The text is tried with the real reader on a list that is thrown away, so exactly the
            // memos that would fail later are emptied.
            VObstructionDataManager probe;
            try {
                vReadObstructionMemo(obstr.Bytes(), probe);
            } catch (const VXDatabase&) {
                bad = true;
            }
        }
        if (bad) {
            code_.SetErrorCode(0);
            obstr.SetLen(0);
            vCheckDb(table_->Flush());
        }
    }
    code_.SetErrorCode(0);
    table_->Select("NAME_TAG");
    // Callers go on reading fields after the repair, so the table goes back to their record.
    if (recno > 0 && recno <= table_->RecCount()) table_->Go(recno);
    SetDirty();
    Report("Obstruction information for point " + name +
           " has been lost or is corrupted.\nObsructions for this point have been reset, and possibly other points "
           "within this project.");
}

VSiteFileLayerDocument::~VSiteFileLayerDocument() { VSiteFileLayerDocument::Close(); }

int VSiteFileLayerDocument::FindProperty(const char* name) {
    int i = VLocationFileLayerDocument::FindProperty(name);
    if (i == 0 && name && std::strcmp(name, "SelectedSite") == 0) return SelectedSiteProperty;
    return i;
}

int VSiteFileLayerDocument::PropertyFlags(int index) {
    if (index == SelectedSiteProperty) return owl::pfGetBinary | owl::pfSettable;
    return VLocationFileLayerDocument::PropertyFlags(index);
}

const char* VSiteFileLayerDocument::PropertyName(int index) {
    if (index == SelectedSiteProperty) return "SelectedSite";
    return VLocationFileLayerDocument::PropertyName(index);
}

int VSiteFileLayerDocument::GetProperty(int index, void* dest, int textLen) {
    if (index == SelectedSiteProperty) {
        if (textLen != 0) {
            // A request with a text length gets an empty string and 0, as the site is handed out
            // only as an object, with length 0.
            if (textLen > 0) static_cast<char*>(dest)[0] = '\0';
            return 0;
        }
        return SelectedSite(*static_cast<VSite*>(dest)) ? static_cast<int>(sizeof(VSite)) : 0;
    }
    return VLocationFileLayerDocument::GetProperty(index, dest, textLen);
}

bool VSiteFileLayerDocument::SetProperty(int index, const void* src) {
    if (index == SelectedSiteProperty) {
        // The const is cast away because SelectionChanged writes the selection's name into the
        // object, so the caller must pass one that may be modified.
        SelectionChanged(*const_cast<VLocation*>(static_cast<const VLocation*>(src)));
        return true;
    }
    return VLocationFileLayerDocument::SetProperty(index, src);
}

bool VSiteFileLayerDocument::Open(int mode, const char* path) {
    return OpenSelected([&] { return VLocationFileLayerDocument::Open(mode, path); }, path ? path : GetDocPath());
}

bool VSiteFileLayerDocument::Open(int mode, MemoryTable& files) {
    return OpenSelected([&] { return VLocationFileLayerDocument::Open(mode, files); }, GetDocPath());
}

// Turns an exception from either Open into one message and false. A plain false passes through
// without a message, since the Open has reported it.
bool VSiteFileLayerDocument::OpenSelected(const std::function<bool()>& open, const std::string& shown) {
    try {
        if (!open()) return false;
        table_->Select("NAME_TAG");
        return true;
    } catch (const std::exception& e) {
        // Said once, so the user knows why the table did not open.
        Report("Unable to open database table " + shown + ".\n\n" + e.what());
        return false;
    } catch (...) {
        Report("Unable to open database table " + shown + ".\n\n" + sDescribeCurrentException());
        return false;
    }
}

bool VSiteFileLayerDocument::Close() {
    // The counter is shared by all site documents, so closing one restarts the numbering for the
    // others too; GetUniqueName still skips names in use.
    g_uniqueCounter = 0;
    return VLocationFileLayerDocument::Close();
}

bool VSiteFileLayerDocument::SetDocPath(const std::string& path) {
    std::filesystem::path p = path;
    // An empty path is left alone, since replace_extension would turn it into ".DBF" and the
    // document would seem to have a file.
    if (!path.empty()) p.replace_extension(".DBF");
    return owl::TDocument::SetDocPath(path.empty() ? path : p.string());
}

bool VSiteFileLayerDocument::SelectedSite(VSite& site) {
    // An empty name marks an empty cache, so while nothing is selected each call searches again.
    if (!selectionChanged_ && selected_.GetName()[0] != '\0') {
        site = selected_;
        return true;
    }
    std::unique_ptr<VLocationIterator> it(GetIterator());
    selectionChanged_ = false;
    selected_ = VSite();
    site = VSite();
    if (!it->SetSelectedOnly(true)) return false;
    int count = 0;
    double y = 0, z = 0;
    std::vector<double> longitudes;
    std::string first;
    bool used = false;
    auto& list = site.GetObstructionDataManager();
    while (it->IsValid()) {
        VSite scratch;
        // Reads the record the iterator stands on, so it must come before Next, which moves on.
        ReadObstructions(scratch);
        VSiteLocation loc = it->Next();
        vAssert(loc.IsSelected());
        if (count++ == 0) first = loc.GetName();
        const VCoordinate c = loc.GetCoordinate();
        longitudes.push_back(c.x);
        y += c.y;
        z += c.z;
        const auto& theirs = scratch.GetObstructionDataManager();
        // Each obstruction is copied because the list takes ownership and scratch is destroyed at
        // the end of the round.
        for (int i = 0; i < theirs.GetCount(); ++i) list.Add(new VObstructionData(theirs.GetAt(i)));
        used = used || theirs.IsUsed();
    }
    list.SetUsed(used);
    // Longitudes are unwrapped first: points either side of ±180° meet there.
    const double x = dMeanLongitude(longitudes);
    // One selected point keeps its own name and position. Several give the mean, so heights 100
    // and 200 become 150, under a common name.
    if (count > 1) {
        y /= count;
        z /= count;
        first = kMultiplePoints;
    }
    site.SetName(first.c_str());
    site.SetCoordinate(VCoordinate(x, y, z));
    selected_ = site;
    return true;
}

void VSiteFileLayerDocument::SelectionChanged(VLocation& location) {
    std::unique_ptr<VLocationIterator> it(GetIterator());
    int count = 0;
    std::string name;
    for (it->SetSelectedOnly(true); it->IsValid(); ++count) name = it->Next().GetName();
    // The name passed on is empty for no selected point, the point's own for one, and the common
    // name for more.
    location.SetName(count == 0 ? "" : count == 1 ? name.c_str() : kMultiplePoints);
    // Goes from this document up through its parents, so views at every level hear of the change.
    for (owl::TDocument* doc = this; doc; doc = doc->GetParentDoc()) {
        doc->NotifyViews(kViewSelectionChanged, reinterpret_cast<owl::TParam2>(&location));
        // The epochs are computed again; the project itself has nothing new to save.
        VEpochDocument* epochs = nullptr;
        // Index 0 means the parent has no such property. The returned size must be that of the
        // pointer before epochs is used.
        if (const int index = doc != this ? doc->FindProperty("EpochDocument") : 0;
            index != 0 && doc->GetProperty(index, &epochs) == static_cast<int>(sizeof epochs) && epochs)
            epochs->SetDirty(true);
    }
    selected_.GetObstructionDataManager().SetUsed(false);
}
