/*
 * Carries out the Windows CE remote calls on a local folder, DeviceRoot, and on database volumes
 * held in memory. File calls turn a device path into a host path through HostPathOf and then work
 * on the host's files. Database calls need a mounted volume: CeMountDBVol parses the file into
 * State, cursors and searches refer to it by key, and changes stay in memory until a flush or
 * unmount writes the image back. One mutex guards the handle and volume tables, while the last
 * error is kept per thread. Apart from events, handles live until CeCloseHandle.
 */
#include "platform/wince/rapi.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <variant>
#include <vector>

#include "classlib/base/bytefield.h"
#include "platform/com/bstr.h"
#include "platform/os/atomicfile.h"
#include "platform/os/paths.h"

namespace fs = std::filesystem;

namespace wince {

namespace {

// Lives directly under DeviceRoot, where CeFindAllFiles leaves it out of listings.
constexpr const char* kAttributesFile = ".attributes";

// One entry per file, however often it is mounted. mounts counts the mounts not yet undone, and
// the entry is erased when it reaches 0.
struct Volume {
    fs::path file;
    VolumeImage image;
    int mounts = 0;
};

// Refers to its database by volume key and object id, not by pointer, so a cursor that outlives
// its volume fails to resolve instead of dangling.
struct Cursor {
    DWORD volume;
    CEOID db;
    CEPROPID sort;
    DWORD flags;
    // An index into the order given by sort, not into the records themselves. After an
    // auto-increment read of the last record it equals the record count.
    size_t pos = 0;
    bool advanced = false;  // the last move was a read that stepped on
};

struct DeviceFile {
    std::unique_ptr<std::ifstream> in;
};

// A search in progress. A type of 0 matches any database, and next is the list index where the
// following call resumes.
struct DatabaseFind {
    DWORD volume;
    DWORD type;
    size_t next = 0;
};

// Carries no state: being in the handle table is what makes an event count as signalled.
struct Event {};

using Handle = std::variant<Cursor, DeviceFile, DatabaseFind, Event>;

// Handle and volume numbers only count upwards, so the number of a closed handle is not given to
// the next one opened.
struct State {
    std::mutex mutex;
    std::map<uintptr_t, Handle> handles;
    // Starting above 0 keeps a valid handle from looking like a null one.
    uintptr_t nextHandle = 0x100;
    std::map<DWORD, Volume> volumes;
    DWORD nextVolume = 1;
};

// The state is built on first use, which C++ makes thread-safe, so no start-up order is needed.
State& Global()
{
    static State state;
    return state;
}

// Written only by Fail and not reset by a call that succeeds, so it has meaning only after a call
// that reported failure.
thread_local DWORD lastError = ERROR_SUCCESS;

// R follows the second argument: a plain 0 gives an int that converts to BOOL or CEOID, and
// INVALID_HANDLE_VALUE gives a handle.
template <class R>
R Fail(DWORD error, R result)
{
    lastError = error;
    return result;
}

// The caller must hold s.mutex, here and in the other helpers that take State.
HANDLE AddHandle(State& s, Handle h)
{
    const uintptr_t id = s.nextHandle++;
    s.handles.emplace(id, std::move(h));
    return reinterpret_cast<HANDLE>(id);
}

// Gives null for an unknown number and also for a handle of another kind, so a file handle passed
// as a cursor is refused. The pointer holds until that handle is erased, because map nodes do not
// move.
template <class T>
T* FindHandle(State& s, HANDLE h)
{
    auto it = s.handles.find(reinterpret_cast<uintptr_t>(h));
    return it == s.handles.end() ? nullptr : std::get_if<T>(&it->second);
}

// The key sits in Data1 alone. An id with something in the other fields is refused, which also
// rules out InvalidVolume.
Volume* FindVolume(State& s, const CEGUID* guid)
{
    if (!guid || guid->Data2 || guid->Data3 || guid->Data4)
        return nullptr;
    auto it = s.volumes.find(guid->Data1);
    return it == s.volumes.end() ? nullptr : &it->second;
}

std::u16string Text(const char16_t* p) { return p ? std::u16string(p) : std::u16string(); }

// Matches the whole name, where '?' stands for exactly one character and '*' for any run, even an
// empty one. Only A to Z are folded, so other letters must agree in case. For "*.TXT" and "a.txt",
// the star fails with nothing taken, then takes "a" and the rest matches.
bool NameMatches(std::u16string_view pattern, std::u16string_view name)
{
    auto fold = [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; };
    if (pattern.empty())
        return name.empty();
    if (pattern[0] == u'*')
        for (size_t i = 0; i <= name.size(); ++i)
            if (NameMatches(pattern.substr(1), name.substr(i)))
                return true;
    if (name.empty())
        return false;
    if (pattern[0] == u'?' || fold(pattern[0]) == fold(name[0]))
        return NameMatches(pattern.substr(1), name.substr(1));
    return false;
}

// The attributes kept for files of the image, by path relative to the root.
std::map<std::string, DWORD> ReadAttributes()
{
    // One line per file: path, tab, attributes in hex. A file that cannot be read gives an empty
    // table.
    std::map<std::string, DWORD> table;
    std::istringstream lines(os::ReadWholeFile(DeviceRoot() / kAttributesFile).value_or(""));
    for (std::string line; std::getline(lines, line);) {
        // The last tab is the separator, so a path that itself holds a tab still reads back. Lines
        // without a tab are skipped.
        const size_t tab = line.rfind('\t');
        if (tab != std::string::npos)
            table[line.substr(0, tab)] = static_cast<DWORD>(std::strtoul(line.c_str() + tab + 1, nullptr, 16));
    }
    return table;
}

// Replaces the whole table, so callers read, change and write it under State's mutex; otherwise
// one caller could undo the change of another.
bool WriteAttributes(const std::map<std::string, DWORD>& table)
{
    std::string text;
    char hex[16];
    for (const auto& [path, attributes] : table) {
        // Eight hex digits without a prefix, as ReadAttributes parses them: 0x21 is written as
        // 00000021.
        std::snprintf(hex, sizeof hex, "%08X", attributes);
        text += path + "\t" + hex + "\n";
    }
    return os::SaveFileAtomically(DeviceRoot() / kAttributesFile, text);
}

// Works on the text of the path without touching the disk, so CeMoveFile can still form the old
// key after the file has gone. A file a.txt in Docs gets the key Docs/a.txt.
std::string KeyOf(const fs::path& host) { return host.lexically_relative(DeviceRoot()).generic_string(); }

// Directories are answered from the disk and do not use the table. A file without an entry counts
// as having just the archive attribute.
DWORD AttributesOf(const fs::path& host)
{
    std::error_code ec;
    if (fs::is_directory(host, ec))
        return FILE_ATTRIBUTE_DIRECTORY;
    const auto table = ReadAttributes();
    auto it = table.find(KeyOf(host));
    return it == table.end() ? FILE_ATTRIBUTE_ARCHIVE : it->second;
}

// A property's value in its stored form; false for one that cannot be stored.
bool StoredBytes(const CEPROPVAL& p, std::string& out)
{
    char b[8];
    switch (TypeOfProp(p.propid)) {
    // Signed and unsigned types share a case because only the bits are stored, low byte first:
    // 0x0102 becomes 02 01.
    case CEVT_I2:
    case CEVT_UI2:
        bytefield::PutLE(b, p.val.uiVal);
        out.assign(b, 2);
        return true;
    case CEVT_I4:
    case CEVT_UI4:
        bytefield::PutLE(b, p.val.ulVal);
        out.assign(b, 4);
        return true;
    case CEVT_FILETIME:
        bytefield::PutLE(b, p.val.filetime.dwLowDateTime);
        bytefield::PutLE(b + 4, p.val.filetime.dwHighDateTime);
        out.assign(b, 8);
        return true;
    case CEVT_LPWSTR: {
        const size_t n = com::WideLength(p.val.lpwstr);
        if (n > 0x7FFF)
            return false;
        // Text is kept as two bytes per character, low byte first, without its terminator: "Hi"
        // becomes 48 00 69 00. CeReadRecordProps puts the terminator back.
        out.resize(2 * n);
        for (size_t i = 0; i < n; ++i)
            bytefield::PutLE(out.data() + 2 * i, static_cast<uint16_t>(p.val.lpwstr[i]));
        return true;
    }
    case CEVT_BLOB:
        // A null pointer is accepted only for an empty blob.
        if (p.val.blob.dwCount > 0xFFFF || (p.val.blob.dwCount && !p.val.blob.lpb))
            return false;
        out.assign(reinterpret_cast<const char*>(p.val.blob.lpb), p.val.blob.dwCount);
        return true;
    default:
        return false;
    }
}

// Null when the cursor's volume has been unmounted or the database is not found. It is looked up
// anew in each call, so no pointer is kept between calls.
StoredDatabase* CursorDatabase(State& s, const Cursor& c)
{
    auto it = s.volumes.find(c.volume);
    return it == s.volumes.end() ? nullptr : it->second.image.FindDatabase(c.db);
}

void FillInfo(const StoredDatabase& d, CEDBASEINFO& info)
{
    // Clearing first also supplies the name's terminator, since at most CEDB_MAXDBASENAMELEN - 1
    // characters are copied over it.
    info = {};
    info.dwFlags = CEDB_VALIDNAME | CEDB_VALIDTYPE | CEDB_VALIDSORTSPEC | CEDB_VALIDDBFLAGS;
    const size_t n = std::min<size_t>(d.name.size(), CEDB_MAXDBASENAMELEN - 1);
    std::copy_n(d.name.begin(), n, info.szDbaseName);
    info.dwDbaseType = d.type;
    // Capped because a plain cast would wrap: 70000 records would be reported as 4464 instead of
    // 65535.
    info.wNumRecords = static_cast<WORD>(std::min<size_t>(d.records.size(), 0xFFFF));
    info.wNumSortOrder = static_cast<WORD>(d.sorts.size());
    // The size adds up property values only, without ids or any file overhead.
    size_t bytes = 0;
    for (const StoredRecord& r : d.records)
        for (const StoredProp& p : r.props)
            bytes += p.bytes.size();
    info.dwSize = static_cast<DWORD>(std::min<size_t>(bytes, 0xFFFFFFFF));
    for (size_t i = 0; i < d.sorts.size() && i < CEDB_MAXSORTORDER; ++i)
        info.rgSortSpecs[i] = {d.sorts[i].propid, d.sorts[i].flags};
}

// Callers run this whether or not CEDB_VALIDSORTSPEC is set, so wNumSortOrder must hold a valid
// count even when no sorts are being passed. The count is checked first because it bounds the
// index into rgSortSpecs.
bool ValidSorts(const CEDBASEINFO& info)
{
    if (info.wNumSortOrder > CEDB_MAXSORTORDER)
        return false;
    for (WORD i = 0; i < info.wNumSortOrder; ++i)
        if (!IsKnownType(TypeOfProp(info.rgSortSpecs[i].propid)))
            return false;
    return true;
}

// Stops at the end of the array as well as at a null, so a name that fills the array without a
// terminator is still read within bounds.
std::u16string InfoName(const CEDBASEINFO& info)
{
    std::u16string name;
    for (int i = 0; i < CEDB_MAXDBASENAMELEN && info.szDbaseName[i]; ++i)
        name += info.szDbaseName[i];
    return name;
}

}  // namespace

// The variable is read again on each call, and an empty one counts as unset. The folder is not
// created here; CeRapiInitEx reports whether it exists.
fs::path DeviceRoot()
{
    if (const char* root = std::getenv("ORBELLE_HANDHELD_ROOT"); root && *root)
        return fs::path(root);
    return os::UserDataFolder() / "handheld";
}

// Walks the path part by part from DeviceRoot, taking either slash as separator. With a folder
// "docs" on disk, "\Docs\a.txt" leads to docs/a.txt under the root. A part found on disk in
// neither form is added as given, so a file about to be created also gets a path. An empty result
// means the path was refused, and callers must test for it.
fs::path HostPathOf(const char16_t* devicePath)
{
    fs::path host = DeviceRoot();
    const std::string path = com::WideToUtf8(com::WideView(devicePath));
    size_t start = 0;
    // The <= lets an empty path or a trailing slash give one last empty part, which is skipped. At
    // the end of the text, start becomes size + 1 and the loop ends.
    while (start <= path.size()) {
        size_t end = path.find_first_of("\\/", start);
        if (end == std::string::npos)
            end = path.size();
        const std::string part = path.substr(start, end - start);
        start = end + 1;
        if (part.empty() || part == ".")
            continue;
        // Refusing ".." keeps the parts from climbing above the root.
        if (part == ".." || part.find('\0') != std::string::npos)
            return {};
        std::error_code ec;
        // The exact name is tried first because a case-sensitive disk may hold both "a" and "A".
        if (fs::exists(host / part, ec))
            host /= part;
        else if (auto found = os::FindFileNoCase(host, part))
            host = *found;
        else
            host /= part;
    }
    return host;
}

// The return value only says that init was usable. Whether the device folder is there is told in
// hrRapiInit, and the event is handed out in both cases.
HRESULT CeRapiInitEx(RAPIINIT* init)
{
    if (!init)
        return E_INVALIDARG;
    std::error_code ec;
    init->hrRapiInit = fs::is_directory(DeviceRoot(), ec) ? S_OK : E_FAIL;
    State& s = Global();
    std::lock_guard lock(s.mutex);
    init->heRapiInit = AddHandle(s, Event{});
    return S_OK;
}

// Drops the events alone: open files, cursors, searches and mounted volumes stay as they are.
HRESULT CeRapiUninit()
{
    State& s = Global();
    std::lock_guard lock(s.mutex);
    std::erase_if(s.handles, [](const auto& entry) { return std::holds_alternative<Event>(entry.second); });
    return S_OK;
}

// Returns at once and ignores the timeout, since an event counts as signalled as soon as
// CeRapiInitEx has made it.
DWORD WaitForSingleObject(HANDLE event, DWORD)
{
    State& s = Global();
    std::lock_guard lock(s.mutex);
    return FindHandle<Event>(s, event) ? WAIT_OBJECT_0 : WAIT_FAILED;
}

DWORD CeGetLastError() { return lastError; }

// Wildcards work in the last part only: "\Docs\*.txt" lists the folder "\Docs" against "*.txt".
// Finding nothing is a success with a count of 0 and a null list. Otherwise the list is one block
// that the caller frees with CeRapiFreeBuffer.
BOOL CeFindAllFiles(const char16_t* pattern, DWORD flags, DWORD* count, CE_FIND_DATA** found)
{
    if (!pattern || !count || !found)
        return Fail(ERROR_INVALID_PARAMETER, 0);
    *count = 0;
    *found = nullptr;
    const std::u16string text = pattern;
    const size_t slash = text.find_last_of(u"\\/");
    // With no slash, or only a leading one, the folder is empty and HostPathOf gives the root.
    const std::u16string folder = slash == std::u16string::npos ? u"" : text.substr(0, slash);
    const std::u16string name = slash == std::u16string::npos ? text : text.substr(slash + 1);
    const fs::path host = HostPathOf(folder.c_str());
    std::error_code ec;
    if (host.empty() || !fs::is_directory(host, ec))
        return Fail(ERROR_PATH_NOT_FOUND, 0);
    std::vector<std::pair<std::u16string, fs::path>> matches;
    for (const auto& entry : fs::directory_iterator(host, ec)) {
        const std::string leaf = entry.path().filename().string();
        if (host == DeviceRoot() && leaf == kAttributesFile)
            continue;
        std::u16string wide = com::Utf8ToWide(leaf);
        if (NameMatches(name, wide))
            matches.emplace_back(std::move(wide), entry.path());
    }
    // Directory iteration has no defined order, so sorting by name makes the result repeatable.
    std::sort(matches.begin(), matches.end());
    if (matches.empty())
        return 1;
    // It must come from the C allocator, because CeRapiFreeBuffer calls free. The zeroing leaves
    // fields that were not asked for at 0 and ends the copied names.
    auto* list = static_cast<CE_FIND_DATA*>(std::calloc(matches.size(), sizeof(CE_FIND_DATA)));
    if (!list)
        return Fail(ERROR_INSUFFICIENT_BUFFER, 0);
    for (size_t i = 0; i < matches.size(); ++i) {
        CE_FIND_DATA& d = list[i];
        const fs::path& p = matches[i].second;
        if (flags & FAF_ATTRIBUTES)
            d.dwFileAttributes = AttributesOf(p);
        if (flags & (FAF_SIZE_HIGH | FAF_SIZE_LOW)) {
            // Anything but a regular file reports size 0. The size is split over two fields: 5
            // GiB, 0x140000000, gives high 1 and low 0x40000000.
            const uint64_t size = fs::is_regular_file(p, ec) ? fs::file_size(p, ec) : 0;
            if (flags & FAF_SIZE_HIGH)
                d.nFileSizeHigh = static_cast<DWORD>(size >> 32);
            if (flags & FAF_SIZE_LOW)
                d.nFileSizeLow = static_cast<DWORD>(size);
        }
        // When the time cannot be read, the field keeps its zero.
        if (flags & FAF_LASTWRITE_TIME) {
            const auto written = fs::last_write_time(p, ec);
            if (!ec)
                d.ftLastWriteTime = os::ToFileTime(std::chrono::time_point_cast<std::chrono::system_clock::duration>(std::chrono::file_clock::to_sys(written)));
        }
        if (flags & FAF_NAME) {
            const size_t n = std::min<size_t>(matches[i].first.size(), 259);
            std::copy_n(matches[i].first.begin(), n, d.cFileName);
        }
    }
    *count = static_cast<DWORD>(matches.size());
    *found = list;
    return 1;
}

// Pairs with the calloc in CeFindAllFiles; free accepts null.
HRESULT CeRapiFreeBuffer(void* buffer)
{
    std::free(buffer);
    return S_OK;
}

DWORD CeGetFileAttributes(const char16_t* path)
{
    const fs::path host = HostPathOf(path);
    std::error_code ec;
    if (host.empty() || !fs::exists(host, ec))
        return Fail(ERROR_FILE_NOT_FOUND, INVALID_FILE_ATTRIBUTES);
    State& s = Global();
    std::lock_guard lock(s.mutex);
    return AttributesOf(host);
}

// Changes only the table, not the host file's own permissions, and works on regular files only.
BOOL CeSetFileAttributes(const char16_t* path, DWORD attributes)
{
    const fs::path host = HostPathOf(path);
    std::error_code ec;
    if (host.empty() || !fs::is_regular_file(host, ec))
        return Fail(ERROR_FILE_NOT_FOUND, 0);
    State& s = Global();
    std::lock_guard lock(s.mutex);
    auto table = ReadAttributes();
    // The directory bit is dropped so that a file cannot later be reported as a folder: 0x11 is
    // stored as 0x01.
    table[KeyOf(host)] = attributes & ~FILE_ATTRIBUTE_DIRECTORY;
    return WriteAttributes(table) ? 1 : Fail(ERROR_WRITE_FAULT, 0);
}

// Files open for reading only, and access must be exactly GENERIC_READ: asking for write access as
// well is refused. The unnamed arguments are ignored.
HANDLE CeCreateFile(const char16_t* path, DWORD access, DWORD, void*, DWORD creation, DWORD, HANDLE)
{
    if (access != GENERIC_READ || creation != OPEN_EXISTING)
        return Fail(ERROR_ACCESS_DENIED, INVALID_HANDLE_VALUE);
    const fs::path host = HostPathOf(path);
    std::error_code ec;
    if (host.empty() || !fs::is_regular_file(host, ec))
        return Fail(ERROR_FILE_NOT_FOUND, INVALID_HANDLE_VALUE);
    auto in = std::make_unique<std::ifstream>(host, std::ios::binary);
    if (!*in)
        return Fail(ERROR_ACCESS_DENIED, INVALID_HANDLE_VALUE);
    State& s = Global();
    std::lock_guard lock(s.mutex);
    return AddHandle(s, DeviceFile{std::move(in)});
}

// Reaching the end of the file is not an error. Reading a 10-byte file 8 bytes at a time gives 8,
// then 2, then 0, and each call returns 1.
BOOL CeReadFile(HANDLE file, void* buffer, DWORD size, DWORD* read, void*)
{
    State& s = Global();
    std::lock_guard lock(s.mutex);
    DeviceFile* f = FindHandle<DeviceFile>(s, file);
    if (!f || !read || (size && !buffer))
        return Fail(ERROR_INVALID_PARAMETER, 0);
    f->in->read(static_cast<char*>(buffer), size);
    *read = static_cast<DWORD>(f->in->gcount());
    if (f->in->bad())
        return Fail(ERROR_ACCESS_DENIED, 0);
    // A short read sets the end and fail flags on the stream; they are dropped so that the next
    // call tries the file again.
    f->in->clear();
    return 1;
}

BOOL CeMoveFile(const char16_t* from, const char16_t* to)
{
    const fs::path a = HostPathOf(from), b = HostPathOf(to);
    std::error_code ec;
    if (a.empty() || b.empty() || !fs::exists(a, ec))
        return Fail(ERROR_FILE_NOT_FOUND, 0);
    if (fs::exists(b, ec))
        return Fail(ERROR_ALREADY_EXISTS, 0);
    State& s = Global();
    std::lock_guard lock(s.mutex);
    // Volume::file keeps the path used at mount time, so moving a mounted file would make the next
    // flush write a second file at the old place.
    for (const auto& [key, volume] : s.volumes)
        if (fs::equivalent(volume.file, a, ec))
            return Fail(ERROR_ACCESS_DENIED, 0);
    fs::rename(a, b, ec);
    if (ec)
        return Fail(ERROR_ACCESS_DENIED, 0);
    // Attributes are keyed by path, so the entry has to follow the file. The rename has already
    // taken effect here, so the outcome of writing the table does not change the result.
    auto table = ReadAttributes();
    if (auto it = table.find(KeyOf(a)); it != table.end()) {
        table[KeyOf(b)] = it->second;
        table.erase(KeyOf(a));
        WriteAttributes(table);
    }
    return 1;
}

// One erase serves every kind of handle; dropping a file's entry destroys its stream and so closes
// it. Closing a cursor does not unmount its volume.
BOOL CeCloseHandle(HANDLE handle)
{
    State& s = Global();
    std::lock_guard lock(s.mutex);
    return s.handles.erase(reinterpret_cast<uintptr_t>(handle)) ? 1 : Fail(ERROR_INVALID_HANDLE, 0);
}

CEGUID InvalidVolume() { return {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF}; }

bool IsInvalidVolume(const CEGUID& g)
{
    return g.Data1 == 0xFFFFFFFF && g.Data2 == 0xFFFFFFFF && g.Data3 == 0xFFFFFFFF && g.Data4 == 0xFFFFFFFF;
}

// Mounting a file that is already mounted shares the one image, so callers see each other's
// changes before any flush.
BOOL CeMountDBVol(CEGUID* volume, const char16_t* path, DWORD creation)
{
    if (!volume || (creation != CREATE_NEW && creation != CREATE_ALWAYS && creation != OPEN_EXISTING))
        return Fail(ERROR_INVALID_PARAMETER, 0);
    const fs::path host = HostPathOf(path);
    std::error_code ec;
    if (host.empty() || !fs::is_directory(host.parent_path(), ec))
        return Fail(ERROR_PATH_NOT_FOUND, 0);
    // Different spellings of one path must compare equal below, or the same file would get two
    // images that overwrite each other.
    const fs::path file = fs::weakly_canonical(host, ec);
    State& s = Global();
    std::lock_guard lock(s.mutex);
    for (auto& [key, v] : s.volumes)
        if (v.file == file) {
            // Creating would replace the image that the earlier mounts are using.
            if (creation != OPEN_EXISTING)
                return Fail(ERROR_ACCESS_DENIED, 0);
            ++v.mounts;
            *volume = {key, 0, 0, 0};
            return 1;
        }
    Volume v;
    v.file = file;
    v.mounts = 1;
    const bool exists = fs::exists(file, ec);
    if (creation == OPEN_EXISTING) {
        if (!exists)
            return Fail(ERROR_FILE_NOT_FOUND, 0);
        auto bytes = os::ReadWholeFile(file);
        auto image = bytes ? ParseVolume(*bytes) : std::nullopt;
        if (!image)
            return Fail(ERROR_BAD_FORMAT, 0);
        v.image = std::move(*image);
    } else {
        if (creation == CREATE_NEW && exists)
            return Fail(ERROR_FILE_EXISTS, 0);
        // The empty volume is written before it is registered, so a failed write leaves nothing
        // mounted. CREATE_ALWAYS replaces an existing file here.
        if (!os::SaveFileAtomically(file, SerializeVolume(v.image)))
            return Fail(ERROR_WRITE_FAULT, 0);
    }
    const DWORD key = s.nextVolume++;
    s.volumes.emplace(key, std::move(v));
    *volume = {key, 0, 0, 0};
    return 1;
}

// Rewrites the whole image, and holds the lock meanwhile so that no other call changes it halfway.
BOOL CeFlushDBVol(CEGUID* volume)
{
    State& s = Global();
    std::lock_guard lock(s.mutex);
    Volume* v = FindVolume(s, volume);
    if (!v)
        return Fail(ERROR_INVALID_PARAMETER, 0);
    return os::SaveFileAtomically(v->file, SerializeVolume(v->image)) ? 1 : Fail(ERROR_WRITE_FAULT, 0);
}

BOOL CeUnmountDBVol(CEGUID* volume)
{
    // Must run before the lock below is taken, because CeFlushDBVol locks the same non-recursive
    // mutex. When the write fails, the volume stays mounted with its changes.
    if (!CeFlushDBVol(volume))
        return 0;
    State& s = Global();
    std::lock_guard lock(s.mutex);
    // Looked up again because another thread may have unmounted it between the two locks. With two
    // mounts, the first call lowers the count to 1 and keeps the image.
    Volume* v = FindVolume(s, volume);
    if (v && --v->mounts == 0)
        s.volumes.erase(volume->Data1);
    return 1;
}

// The new database exists in memory only until the volume is flushed. A name is required and must
// not be taken in the volume, and the type is 0 unless flagged as given.
CEOID CeCreateDatabaseEx(CEGUID* volume, const CEDBASEINFO* info)
{
    State& s = Global();
    std::lock_guard lock(s.mutex);
    Volume* v = FindVolume(s, volume);
    if (!v || !info || !(info->dwFlags & CEDB_VALIDNAME) || !ValidSorts(*info))
        return Fail(ERROR_INVALID_PARAMETER, 0);
    StoredDatabase d;
    d.name = InfoName(*info);
    if (d.name.empty())
        return Fail(ERROR_INVALID_PARAMETER, 0);
    if (v->image.FindDatabaseByName(d.name))
        return Fail(ERROR_ALREADY_EXISTS, 0);
    d.oid = v->image.NewOid();
    d.type = (info->dwFlags & CEDB_VALIDTYPE) ? info->dwDbaseType : 0;
    d.flags = info->dwFlags;
    if (info->dwFlags & CEDB_VALIDSORTSPEC)
        for (WORD i = 0; i < info->wNumSortOrder; ++i)
            d.sorts.push_back({info->rgSortSpecs[i].propid, info->rgSortSpecs[i].dwFlags});
    v->image.databases.push_back(std::move(d));
    return v->image.databases.back().oid;
}

HANDLE CeOpenDatabaseEx(CEGUID* volume, CEOID* oid, const char16_t* name, CEPROPID sortProp, DWORD flags, void*)
{
    State& s = Global();
    std::lock_guard lock(s.mutex);
    Volume* v = FindVolume(s, volume);
    if (!v || !oid)
        return Fail(ERROR_INVALID_PARAMETER, INVALID_HANDLE_VALUE);
    // A nonzero id wins over the name. The id found is written back, so a caller opening by name
    // learns it.
    StoredDatabase* d = *oid ? v->image.FindDatabase(*oid) : v->image.FindDatabaseByName(Text(name));
    if (!d)
        return Fail(ERROR_FILE_NOT_FOUND, INVALID_HANDLE_VALUE);
    // A sort property must be one of the database's declared sorts; 0 skips the check.
    if (sortProp && !d->FindSort(sortProp))
        return Fail(ERROR_INVALID_PARAMETER, INVALID_HANDLE_VALUE);
    *oid = d->oid;
    return AddHandle(s, Cursor{volume->Data1, d->oid, sortProp, flags});
}

// Returns only the search handle; the first match, too, comes from CeFindNextDatabaseEx.
HANDLE CeFindFirstDatabaseEx(CEGUID* volume, DWORD type)
{
    State& s = Global();
    std::lock_guard lock(s.mutex);
    if (!FindVolume(s, volume))
        return Fail(ERROR_INVALID_PARAMETER, INVALID_HANDLE_VALUE);
    return AddHandle(s, DatabaseFind{volume->Data1, type});
}

CEOID CeFindNextDatabaseEx(HANDLE find, CEGUID* volume)
{
    State& s = Global();
    std::lock_guard lock(s.mutex);
    DatabaseFind* f = FindHandle<DatabaseFind>(s, find);
    Volume* v = FindVolume(s, volume);
    if (!f || !v || f->volume != volume->Data1)
        return Fail(ERROR_INVALID_PARAMETER, 0);
    auto& list = v->image.databases;
    while (f->next < list.size()) {
        // The index moves on before the test, so the next call resumes after this entry. Searching
        // for type 1 among types 1, 2, 1 returns the first, then the third, then
        // ERROR_NO_MORE_ITEMS.
        const StoredDatabase& d = list[f->next++];
        if (f->type == 0 || d.type == f->type)
            return d.oid;
    }
    return Fail(ERROR_NO_MORE_ITEMS, 0);
}

BOOL CeOidGetInfoEx(CEGUID* volume, CEOID oid, CEOIDINFO* info)
{
    State& s = Global();
    std::lock_guard lock(s.mutex);
    Volume* v = FindVolume(s, volume);
    StoredDatabase* d = v ? v->image.FindDatabase(oid) : nullptr;
    if (!d || !info)
        return Fail(ERROR_INVALID_PARAMETER, 0);
    info->wObjType = OBJTYPE_DATABASE;
    FillInfo(*d, info->infDatabase);
    return 1;
}

// Changes only the parts flagged in dwFlags. The checks come before the first assignment, so a
// refused call leaves the database as it was.
BOOL CeSetDatabaseInfoEx(CEGUID* volume, CEOID oid, const CEDBASEINFO* info)
{
    State& s = Global();
    std::lock_guard lock(s.mutex);
    Volume* v = FindVolume(s, volume);
    StoredDatabase* d = v ? v->image.FindDatabase(oid) : nullptr;
    if (!d || !info || !ValidSorts(*info))
        return Fail(ERROR_INVALID_PARAMETER, 0);
    if (info->dwFlags & CEDB_VALIDNAME) {
        const std::u16string name = InfoName(*info);
        StoredDatabase* other = v->image.FindDatabaseByName(name);
        // Finding the database itself under the name is fine, so setting its present name again
        // succeeds.
        if (name.empty() || (other && other != d))
            return Fail(ERROR_ALREADY_EXISTS, 0);
        d->name = name;
    }
    if (info->dwFlags & CEDB_VALIDTYPE)
        d->type = info->dwDbaseType;
    if (info->dwFlags & CEDB_VALIDSORTSPEC) {
        // Open cursors keep their sort property. If it is no longer listed, seeking by value
        // through them fails.
        d->sorts.clear();
        for (WORD i = 0; i < info->wNumSortOrder; ++i)
            d->sorts.push_back({info->rgSortSpecs[i].propid, info->rgSortSpecs[i].dwFlags});
    }
    return 1;
}

// An oid of 0 adds a record, any other must name an existing one; properties not mentioned keep
// their values. The cursor only selects the database and is not moved.
CEOID CeWriteRecordProps(HANDLE cursor, CEOID oid, WORD count, const CEPROPVAL* props)
{
    State& s = Global();
    std::lock_guard lock(s.mutex);
    Cursor* c = FindHandle<Cursor>(s, cursor);
    StoredDatabase* d = c ? CursorDatabase(s, *c) : nullptr;
    if (!d || (count && !props))
        return Fail(ERROR_INVALID_PARAMETER, 0);
    // Everything is checked and converted before the record is touched, so one bad property leaves
    // the database unchanged.
    std::vector<std::pair<StoredProp, bool>> changes;  // property, delete
    for (WORD i = 0; i < count; ++i) {
        StoredProp p{props[i].propid, {}};
        const bool remove = props[i].wFlags & CEDB_PROPDELETE;
        if (!IsKnownType(TypeOfProp(p.id)) || (!remove && !StoredBytes(props[i], p.bytes)))
            return Fail(ERROR_INVALID_PARAMETER, 0);
        changes.emplace_back(std::move(p), remove);
    }
    StoredRecord* record = nullptr;
    if (oid == 0) {
        // The volume is known to exist, since CursorDatabase has just found it, so the [] does not
        // insert one.
        d->records.push_back({s.volumes[c->volume].image.NewOid(), {}});
        record = &d->records.back();
    } else {
        for (StoredRecord& r : d->records)
            if (r.oid == oid)
                record = &r;
        if (!record)
            return Fail(ERROR_INVALID_PARAMETER, 0);
    }
    // Changes apply in order, so when a property is given twice the later one wins. Deleting an
    // absent property does nothing.
    for (auto& change : changes) {
        StoredProp& p = change.first;
        const bool remove = change.second;
        auto it = std::find_if(record->props.begin(), record->props.end(),
                               [&](const StoredProp& q) { return q.id == p.id; });
        if (remove) {
            if (it != record->props.end())
                record->props.erase(it);
        } else if (it != record->props.end()) {
            it->bytes = std::move(p.bytes);
        } else {
            record->props.push_back(std::move(p));
        }
    }
    return record->oid;
}

// Fills one buffer with an array of CEPROPVAL followed by the text and blob bytes its pointers
// refer to, so those pointers last only as long as the buffer. With propIds null it returns the
// record's own properties; otherwise one entry per requested id, in that order.
CEOID CeReadRecordProps(HANDLE cursor, DWORD flags, WORD* propCount, const CEPROPID* propIds, uint8_t** buffer,
                        DWORD* size)
{
    State& s = Global();
    std::lock_guard lock(s.mutex);
    Cursor* c = FindHandle<Cursor>(s, cursor);
    StoredDatabase* d = c ? CursorDatabase(s, *c) : nullptr;
    if (!d || !propCount || !buffer || (propIds && *propCount == 0))
        return Fail(ERROR_INVALID_PARAMETER, 0);
    const std::vector<size_t> order = d->Order(c->sort);
    if (c->pos >= order.size())
        return Fail(ERROR_NO_MORE_ITEMS, 0);
    const StoredRecord& record = d->records[order[c->pos]];

    std::vector<std::pair<CEPROPID, const StoredProp*>> wanted;
    // A requested id the record lacks keeps its place with a null pointer and is later marked
    // CEDB_PROPNOTFOUND.
    if (propIds)
        for (WORD i = 0; i < *propCount; ++i)
            wanted.emplace_back(propIds[i], record.Find(propIds[i]));
    else
        for (const StoredProp& p : record.props)
            wanted.emplace_back(p.id, &p);

    const size_t head = wanted.size() * sizeof(CEPROPVAL);
    size_t need = head;
    // Each property found counts its bytes plus 2, room for a text terminator. Numbers are counted
    // too although they fit in the entry, so a 4-byte number and "Hi" add 6 + 6 bytes while only 6
    // are used.
    for (const auto& [id, p] : wanted)
        if (p)
            need += p->bytes.size() + 2;
    need += need % 2;
    if (flags & CEDB_ALLOWREALLOC) {
        // The caller's buffer must be null or come from the C allocator. At least 1 byte is asked
        // for, because a realloc to 0, possible for a record without properties, may free the
        // block and return null. On failure the old block is still the caller's.
        void* grown = std::realloc(*buffer, std::max<size_t>(need, 1));
        if (!grown)
            return Fail(ERROR_INSUFFICIENT_BUFFER, 0);
        *buffer = static_cast<uint8_t*>(grown);
    } else if (!*buffer || !size || *size < need) {
        // Reports the size needed so that the caller can retry; the cursor has not moved, so the
        // retry reads the same record.
        if (size)
            *size = static_cast<DWORD>(need);
        return Fail(ERROR_INSUFFICIENT_BUFFER, 0);
    }
    if (size)
        *size = static_cast<DWORD>(need);
    auto* out = reinterpret_cast<CEPROPVAL*>(*buffer);
    uint8_t* data = *buffer + head;
    for (size_t i = 0; i < wanted.size(); ++i) {
        const auto& [id, p] = wanted[i];
        CEPROPVAL& v = out[i];
        v = {};
        v.propid = id;
        if (!p) {
            v.wFlags = CEDB_PROPNOTFOUND;
            continue;
        }
        const std::string& b = p->bytes;
        switch (TypeOfProp(id)) {
        case CEVT_I2:
        case CEVT_UI2:
            v.val.uiVal = bytefield::GetLE<uint16_t>(b.data());
            break;
        case CEVT_I4:
        case CEVT_UI4:
            v.val.ulVal = bytefield::GetLE<uint32_t>(b.data());
            break;
        case CEVT_FILETIME:
            v.val.filetime = {bytefield::GetLE<uint32_t>(b.data()), bytefield::GetLE<uint32_t>(b.data() + 4)};
            break;
        case CEVT_LPWSTR: {
            auto* text = reinterpret_cast<char16_t*>(data);
            for (size_t k = 0; k < b.size() / 2; ++k)
                text[k] = bytefield::GetLE<char16_t>(b.data() + 2 * k);
            // The terminator goes into the 2 extra bytes counted above, and wLenData includes it:
            // 6 for "Hi".
            text[b.size() / 2] = 0;
            v.val.lpwstr = text;
            v.wLenData = static_cast<WORD>(b.size() + 2);
            data += b.size() + 2;
            break;
        }
        default:
            std::memcpy(data, b.data(), b.size());
            v.val.blob = {static_cast<DWORD>(b.size()), data};
            // Unlike text, a blob's length leaves out the 2 extra bytes, though data still steps
            // over them to match the count above.
            v.wLenData = static_cast<WORD>(b.size());
            data += b.size() + 2;
            break;
        }
    }
    *propCount = static_cast<WORD>(wanted.size());
    // Reached only when the read succeeded. After the last record pos lies one past the end, and
    // the next read reports ERROR_NO_MORE_ITEMS.
    if (c->flags & CEDB_AUTOINCREMENT) {
        ++c->pos;
        c->advanced = true;
    }
    return record.oid;
}

// Pairs with the realloc in CeReadRecordProps.
void LocalFree(void* block) { std::free(block); }

// The meaning of value depends on seekType: a position, an offset, an object id or a pointer to a
// CEPROPVAL. A failed seek leaves the cursor where it was.
CEOID CeSeekDatabase(HANDLE cursor, DWORD seekType, intptr_t value, DWORD* index)
{
    State& s = Global();
    std::lock_guard lock(s.mutex);
    Cursor* c = FindHandle<Cursor>(s, cursor);
    StoredDatabase* d = c ? CursorDatabase(s, *c) : nullptr;
    if (!d)
        return Fail(ERROR_INVALID_PARAMETER, 0);
    const std::vector<size_t> order = d->Order(c->sort);
    const auto n = static_cast<int64_t>(order.size());
    // Stays -1 when nothing is found, so the single range check after the switch covers that too.
    int64_t target = -1;
    switch (seekType) {
    case CEDB_SEEK_BEGINNING:
        target = static_cast<DWORD>(value);
        break;
    case CEDB_SEEK_END:
        // Counts back from the last record: among 5 records, 0 gives index 4 and 1 gives index 3.
        target = n - 1 - static_cast<DWORD>(value);
        break;
    case CEDB_SEEK_CURRENT:
        // The offset is signed: from position 2, -1 gives 1. After an auto-increment read pos is
        // already on the following record, so 0 gives that one.
        target = static_cast<int64_t>(c->pos) + static_cast<int32_t>(value);
        break;
    case CEDB_SEEK_CEOID:
        for (int64_t i = 0; i < n; ++i)
            if (d->records[order[i]].oid == static_cast<CEOID>(value))
                target = i;
        break;
    case CEDB_SEEK_VALUEFIRSTEQUAL:
    case CEDB_SEEK_VALUENEXTEQUAL: {
        const auto* want = reinterpret_cast<const CEPROPVAL*>(value);
        const SortSpec* spec = d->FindSort(c->sort);
        std::string key;
        // The value must be for the property the cursor sorts by. It is converted to its stored
        // form because Compare works on stored bytes.
        if (!want || !spec || want->propid != c->sort || !StoredBytes(*want, key))
            return Fail(ERROR_INVALID_PARAMETER, 0);
        int64_t from = 0;
        // After a seek to index 3, pos is still on that match, so the search starts at 4. If an
        // auto-increment read followed, pos is already 4 and adding 1 would skip a record.
        if (seekType == CEDB_SEEK_VALUENEXTEQUAL)
            from = static_cast<int64_t>(c->pos) + (c->advanced ? 0 : 1);
        for (int64_t i = from; i < n && target < 0; ++i) {
            // Records without the sort property cannot match and are passed over.
            const StoredProp* p = d->records[order[i]].Find(c->sort);
            if (p && StoredDatabase::Compare(*spec, p->bytes, key) == 0)
                target = i;
        }
        break;
    }
    default:
        return Fail(ERROR_INVALID_PARAMETER, 0);
    }
    if (target < 0 || target >= n)
        return Fail(ERROR_SEEK, 0);
    c->pos = static_cast<size_t>(target);
    // pos is now on the record found, not past it, and CEDB_SEEK_VALUENEXTEQUAL relies on that
    // difference.
    c->advanced = false;
    if (index)
        *index = static_cast<DWORD>(target);
    return d->records[order[target]].oid;
}

}  // namespace wince
