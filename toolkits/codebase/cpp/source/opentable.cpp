/*
 * Opens a table, checks it against the fields and tags the caller wants, and repairs what differs.
 * Both OpenTable forms end in OpenAndRepair: the path form goes through OpenTableInner, which
 * checks access and may first copy the table's files to scratch, while the memory form hands over
 * its bytes directly. Repairs run in a fixed order, memo file, then fields, then index, each put
 * through Ask first. Results from kOpenTableMissing upwards are failures, and exceptions are
 * turned into such codes; the lower results leave the table open.
 */
#include "toolkits/codebase/cpp/source/opentable.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <new>

#include "platform/dbase/fileio.h"
#include "platform/os/atomicfile.h"
#include "platform/os/tempfile.h"
#include "platform/os/textcase.h"
#include "toolkits/codebase/cpp/source/mgrdb.h"
#include "toolkits/codebase/cpp/source/restruct.h"
#include "toolkits/codebase/cpp/source/vxdatabase.h"

using namespace dbase;

namespace {

// Readable and writable as the user sees it: the owner's permission bits
// count, as the read-only attribute does on Windows, even for root.
struct Access {
    bool readable = false;
    bool writable = false;
};

// A file that cannot be examined counts as neither readable nor writable. With mode 0444 root
// passes the access call, but the missing owner write bit still leaves writable false.
Access FileAccess(const std::filesystem::path& p) {
    Access a;
    struct stat st {};
    if (::stat(p.c_str(), &st) != 0) return a;
    int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) ::close(fd);
    a.readable = fd >= 0 && (st.st_mode & S_IRUSR);
    a.writable = (st.st_mode & S_IWUSR) && ::access(p.c_str(), W_OK) == 0;
    return a;
}

std::filesystem::path WithExtensionOf(const std::filesystem::path& base, const std::filesystem::path& like) {
    std::filesystem::path p = base;
    p.replace_extension(like.extension());
    return p;
}

// Decides whether a repair may go ahead. A question without a string id means yes unasked, and
// without a ui the answer is no. With q.ask false the text is still shown, but the result is no
// whatever the user answers.
bool Ask(const VOpenParameters& params, const VOpenQuestion& q, const std::string& path) {
    if (q.stringId == 0) return true;
    if (!params.ui) return false;
    std::string text = q.text.empty() ? "%s" : q.text;
    if (const size_t at = text.find("%s"); at != std::string::npos) text.replace(at, 2, path);
    return params.ui->Ask(q, text) && q.ask;
}

// Fields are looked up by name, so their order does not matter and extra fields in the table are
// accepted.
bool FieldsMatch(Data4& table, const std::vector<Field4info>& wanted) {
    for (const auto& f : wanted) {
        int i = table.FieldIndex(f.name);
        if (i < 0) return false;
        const FieldDesc& d = table.FieldDescAt(i);
        // A memo field's width is the kind's own (4 bytes in Visual FoxPro).
        const bool anyWidth = d.type == 'M' && table.ReadOnlyKind();
        if (d.type != f.type || (!anyWidth && (d.length != f.length || d.decimals != f.decimals))) return false;
    }
    return true;
}

// Opens the index as a side effect, and it stays open for the caller even on a mismatch. Tags
// beyond the wanted ones are ignored.
bool IndexMatches(Data4& table, const std::vector<Tag4info>& tags) {
    if (table.IndexOpen() != kSuccess) return false;
    for (const auto& t : tags) {
        Tag4 tag = table.TagByName(t.name);
        if (!tag.IsValid() || !os::EqualsNoCase(tag.Expression(), t.expression) ||
            !os::EqualsNoCase(tag.Filter(), t.filter) || tag.UniqueCode() != t.unique)
            return false;
    }
    return true;
}

// The working copy lives in the temporary folder and is remade at every
// open, so it need not wait for the disk as the user's files' saves do.
bool CopyToScratch(const std::filesystem::path& source, const std::filesystem::path& target) {
    auto bytes = os::ReadWholeFile(source);
    return bytes && os::SaveScratchFile(target, *bytes);
}

// Where the table opens: files, or bytes in memory.
struct Target {
    std::filesystem::path path;
    MemoryTable* memory = nullptr;

    int Open(Data4& table, Code4& code) const { return memory ? table.Open(code, *memory) : table.Open(code, path); }
    int CreateMemoFile() const { return memory ? Data4::CreateMemoFile(*memory) : Data4::CreateMemoFile(path); }
};

// Opens the target and repairs what the parameters ask for; `shown` names
// the table in questions and messages. A copy (of files or in memory) has
// all its memos emptied when its memo file is made afresh.
int OpenAndRepair(const VOpenParameters& params, const Target& target, const std::string& shown,
                  std::unique_ptr<Data4>& table, bool& repaired, bool copy, bool removeOnFailure,
                  bool inPlaceReadOnly, int access) {
    Mgrdb& code = *params.code;
    // The index is kept out of the table's own opening, so a damaged one cannot make that fail;
    // IndexMatches opens it later, where it can be repaired.
    VXCodebaseSettingT<int> noIndex(code.autoOpen, 0);
    code.SetErrorCode(0);
    table = std::make_unique<Data4>();
    int rc = target.Open(*table, code);
    // Block sizes from 33 to 16384 pass. Any other size closes the table and is handled below like
    // an error from Open itself.
    if (rc == kSuccess && table->HasMemoFile() && (table->MemoBlockSize() <= 32 || table->MemoBlockSize() > 16384)) {
        table->Close();
        rc = kErrMemoBlockSize;
    }
    // Each return before Release leaves the clean-up to the closer. Removal is requested only for
    // working copies, never for files opened in place.
    VXDatabaseCloser closer(*table, removeOnFailure);
    // A memo error goes on with rc still negative, to be handled by the memo repair below.
    if (rc < 0 && !IsMemoError(rc)) return kOpenTableCorrupted;
    // A kind the engine does not write is neither repaired nor converted: it
    // is used read only, with its index built in memory.
    const bool readOnlyKind = rc == kSuccess && table->ReadOnlyKind();
    if (readOnlyKind) {
        if (!FieldsMatch(*table, params.fields)) return kOpenTableRepairFailed;
        if (!params.tags.empty() && !IndexMatches(*table, params.tags) && table->IndexCreate(params.tags) != kSuccess)
            return kOpenTableRepairFailed;
        code.SetErrorCode(0);
        if (params.ui)
            params.ui->Report("Database table " + shown + " is opened read only.\n\n" +
                                  Code4::ErrorText(kErrReadOnlyKind),
                              params.captionId);
        closer.Release();
        return kOpenTableReadOnly;
    }
    if (rc < 0) {
        // A table that may not be changed fails before the user is asked about a repair that could
        // not be made.
        if (inPlaceReadOnly) return kOpenTableRepairFailed;
        if (!Ask(params, params.damagedMemo, shown)) return kOpenTableAborted;
        if (target.CreateMemoFile() != kSuccess) return kOpenTableRepairFailed;
        code.SetErrorCode(0);
        if (target.Open(*table, code) != kSuccess) return kOpenTableRepairFailed;
        // The fresh memo file holds none of the old texts, so references left in the records must
        // be cleared.
        if (!EmptyMemoFields(*table, copy)) return kOpenTableRepairFailed;
        repaired = true;
    }
    // Fields come before the index because a tag's expression may name a field that is only added
    // here.
    if (!FieldsMatch(*table, params.fields)) {
        if (inPlaceReadOnly) return kOpenTableRepairFailed;
        if (!Ask(params, params.missingFields, shown)) return kOpenTableAborted;
        if (RestructureTable(*table, code, params.fields, &params.tags) != 0) return kOpenTableFieldsFailed;
        repaired = true;
    }
    // With no tags wanted the index is neither opened nor checked.
    if (!params.tags.empty() && !IndexMatches(*table, params.tags)) {
        table->IndexClose();
        code.SetErrorCode(0);
        if (inPlaceReadOnly) return kOpenTableRepairFailed;
        if (!Ask(params, params.damagedIndex, shown)) return kOpenTableAborted;
        if (table->IndexCreate(params.tags) != kSuccess) return kOpenTableRepairFailed;
        repaired = true;
    }
    // Checks that failed before a successful repair may have left an error code, which must not
    // reach the caller's next engine call.
    code.SetErrorCode(0);
    closer.Release();
    // This is the state of the original files: a working copy of a write-protected table can have
    // been repaired and still be reported as read only.
    return access;
}

int OpenTableInner(const VOpenParameters& params, const std::filesystem::path& path, std::unique_ptr<Data4>& table,
                   bool& repaired, bool useWorkingCopy, std::filesystem::path& workingPath) {
    vAssert(params.code != nullptr);
    repaired = false;
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return kOpenTableMissing;

    int access = kOpenTableOk;
    // One unreadable file refuses the whole table, and one unwritable file makes all of it read
    // only.
    for (const auto& f : TableFiles(path)) {
        Access a = FileAccess(f);
        if (!a.readable) return kOpenTableAccessDenied;
        if (!a.writable) access = kOpenTableReadOnly;
    }
    std::filesystem::path target = path;
    if (useWorkingCopy) {
        // A path passed in by the caller is reused; an empty one is filled in, so the caller
        // learns where the copy is.
        if (workingPath.empty()) {
            auto tmp = os::MakeTempFileName(os::ScratchFolder(), "VST", 0);
            if (!tmp) return kOpenTableNoWorkingCopy;
            workingPath = *tmp;
        }
        for (const auto& f : TableFiles(path)) {
            // Companion files take the working name but keep their extension: beside a copy named
            // VST1.tmp, an index ending in .cdx becomes VST1.cdx, so the engine finds it by name.
            std::filesystem::path to = f == path ? workingPath : WithExtensionOf(workingPath, f);
            // An old index of the same working name must not stand in for the table's.
            if (!CopyToScratch(f, to)) return kOpenTableNoWorkingCopy;
            std::filesystem::permissions(to, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                                         std::filesystem::perm_options::add, ec);
        }
        target = workingPath;
    } else if (access != kOpenTableOk) {
        // Used in place: the read-only state rules out every repair below.
    }
    const bool inPlaceReadOnly = !useWorkingCopy && access == kOpenTableReadOnly;
    return OpenAndRepair(params, Target{target, nullptr}, path.string(), table, repaired, useWorkingCopy,
                         useWorkingCopy, inPlaceReadOnly, access);
}

}  // namespace

// The table itself comes first, whether or not it exists; companions are listed only when found.
// The spelling from the path helpers is tried before the one with a lower-case extension, and at
// most one of the two is taken.
std::vector<std::filesystem::path> TableFiles(const std::filesystem::path& table) {
    std::vector<std::filesystem::path> out{table};
    std::error_code ec;
    for (const auto& p : {IndexPathFor(table), MemoPathFor(table, MemoFile::Kind::Fpt),
                          MemoPathFor(table, MemoFile::Kind::Dbt)}) {
        std::filesystem::path lower = p;
        std::string ext = p.extension().string();
        for (char& c : ext) c = static_cast<char>(os::FoldCase(c));
        lower.replace_extension(ext);
        if (std::filesystem::exists(p, ec))
            out.push_back(p);
        else if (std::filesystem::exists(lower, ec))
            out.push_back(lower);
    }
    return out;
}

int OpenTable(const VOpenParameters& params, const std::filesystem::path& path, std::unique_ptr<Data4>& table,
              bool& repaired, bool useWorkingCopy, std::filesystem::path& workingPath) {
    int rc;
    try {
        rc = OpenTableInner(params, path, table, repaired, useWorkingCopy, workingPath);
    } catch (const std::bad_alloc&) {
        rc = kOpenTableNoMemory;
    } catch (...) {
        rc = kOpenTableInternal;
    }
    if (rc >= kOpenTableMissing) {
        // The table object goes before the files it may hold open are removed.
        table.reset();
        // A failed open leaves no working copy behind.
        std::error_code ec;
        // Missing and access-denied results come before any copying, so files at a working path
        // the caller supplied are left alone.
        if (useWorkingCopy && !workingPath.empty() && rc != kOpenTableMissing && rc != kOpenTableAccessDenied)
            for (const auto& f : TableFiles(workingPath)) std::filesystem::remove(f, ec);
    }
    return rc;
}

int OpenTable(const VOpenParameters& params, const std::string& name, MemoryTable& files,
              std::unique_ptr<Data4>& table, bool& repaired) {
    vAssert(params.code != nullptr);
    repaired = false;
    int rc;
    try {
        if (files.table.empty()) return kOpenTableMissing;
        // The bytes count as a copy, so a remade memo file empties all memos, but no files are
        // removed on failure.
        rc = OpenAndRepair(params, Target{{}, &files}, name, table, repaired, true, false, false, kOpenTableOk);
    } catch (const std::bad_alloc&) {
        rc = kOpenTableNoMemory;
    } catch (...) {
        rc = kOpenTableInternal;
    }
    if (rc >= kOpenTableMissing) table.reset();
    return rc;
}

std::string OpenTableReason(int result) {
    switch (result) {
    case kOpenTableMissing: return "Database table does not exist.";
    case kOpenTableCorrupted: return "Database table is corrupted.";
    case kOpenTableNoWorkingCopy: return "Unable to create working copy.  Disk full?";
    case kOpenTableRepairFailed: return "Unable to create missing or damaged table files.";
    case kOpenTableFieldsFailed: return "Unable to add missing fields to the database.";
    case kOpenTableAccessDenied: return "Access denied to one or more files used by this table.";
    case kOpenTableAborted: return "Operation aborted by the user.";
    case kOpenTableNoMemory: return "Out of memory.";
    case kOpenTableInternal:
        return "Internal software failure.  If the problem persists consult your software vendor.";
    default: return std::string();
    }
}

void ReportOpenError(const VOpenParameters& params, int result, const std::string& path) {
    if (result < kOpenTableMissing || !params.ui) return;
    params.ui->Report("Unable to open database table " + path + ".\n\n" + OpenTableReason(result), params.captionId);
}

// A missing source counts as success, even if the target exists and failIfExists is set, because
// the source is checked first.
bool vCopyFile(const std::filesystem::path& source, const std::filesystem::path& target, bool failIfExists) {
    std::error_code ec;
    if (!std::filesystem::exists(source, ec)) return true;
    if (failIfExists && std::filesystem::exists(target, ec)) return false;
    auto bytes = os::ReadWholeFile(source);
    return bytes && os::SaveFileAtomically(target, *bytes);
}

// Empties all memos, or only those whose length reads as negative, then compresses the memo file.
// Reaching the end of the table is the normal way out; any other error from moving between records
// gives false.
bool EmptyMemoFields(Data4& table, bool all) {
    std::vector<int> memos;
    for (int i = 0; i < table.NumFields(); ++i)
        if (table.FieldDescAt(i).type == 'M') memos.push_back(i);
    Code4& code = table.Context();
    int rc = table.Top();
    while (rc == kSuccess && !table.Eof()) {
        // The code is cleared for each record so that one unreadable memo does not stop the walk.
        code.SetErrorCode(0);
        for (int i : memos) {
            // Field4 counts fields from 1, while FieldDescAt counts from 0.
            Field4memo m(Field4(table, i + 1));
            if (all || m.Len() < 0) {
                code.SetErrorCode(0);
                m.SetLen(0);
            }
        }
        rc = table.Skip();
    }
    if (rc != kEof && rc != kSuccess) return false;
    code.SetErrorCode(0);
    return table.MemoCompress() >= 0;
}
