/*
 * Works out the folders from a layout once, at construction, and builds file paths from them
 * afterwards. Folder texts are checked for length before the user's folders are created on disk.
 * Lookups try existing files without regard to case and fall back to the name as given. The
 * setters replace a stored text without creating the folder, and the transfer folder is also
 * written to the per-user registry. Temporary paths go through one shared buffer.
 */
#include "indep/orlatec/srvdir.h"

#include <cstring>

#include "indep/except/vxbase.h"
#include "platform/os/tempfile.h"
#include "platform/os/registry.h"
#include "platform/os/textcase.h"

namespace {

// The length is measured on the finished folder text, so an ending added by the conversion counts
// towards the limit.
std::string CheckedFolder(const std::filesystem::path& p) {
    std::string s = os::FolderText(p);
    vAssert(s.size() <= VDirectoryServer::kMaxPath);
    return s;
}

// The null test comes first because the later tests read through the pointer.
void CheckName(const char* name) {
    vAssert(name != nullptr && *name != '\0' && std::strlen(name) <= 512);
}

// Null and too long fail with different exceptions. Both are raised before a setter assigns
// anything, so the old folder stays in force. The text is returned unchanged, with no '/' added.
std::string CheckedPath(const char* path) {
    if (!path) vThrowInvalidPtr(__FILE__, __LINE__, kXKindNullPointer);
    vAssert(std::strlen(path) <= VDirectoryServer::kMaxPath);
    return path;
}

// folder + the existing entry of that name whatever its case, else + name.
std::string FileIn(const std::filesystem::path& folder, const char* name) {
    if (auto found = os::FindFileNoCase(folder, name)) return found->string();
    return os::FolderText(folder) + name;
}

// A bare ".ini" does not count, as at least one character must precede it. The size test also
// keeps the subtraction from wrapping round on names shorter than four characters.
bool IsSettingsFile(std::string_view name) {
    return name.size() > 4 && os::EqualsNoCase(name.substr(name.size() - 4), ".ini");
}

}  // namespace

VDirectoryServer::VDirectoryServer() : VDirectoryServer(os::FolderLayout::Current()) {
    tempFolder_.clear();  // the running program asks the system at every call
}

// A folder that is too long throws here before CreateFolders runs, so a failed construction leaves
// no new folders behind.
VDirectoryServer::VDirectoryServer(const os::FolderLayout& layout) {
    programName_ = layout.programFile.filename().string();
    program_ = CheckedFolder(layout.programFile.parent_path());
    // The stem drops the extension, so "trelvun32.exe" also counts as the main program. The
    // comparison is case-sensitive.
    std::string stem = layout.programFile.stem().string();
    bool mainProgram = stem == "trelvun32" || stem == "trelvundf";

    system_ = CheckedFolder(layout.shareFolder / "SYSTEM");
    xml_ = CheckedFolder(layout.shareFolder / "SYSTEM" / "XML");
    userSystem_ = CheckedFolder(layout.userDataFolder / "SYSTEM");
    data_ = CheckedFolder(layout.userDataFolder / "DATA");
    geoid_ = CheckedFolder(layout.userDataFolder / "GEOID");
    suiteProjects_ = CheckedFolder(layout.userDataFolder / "Meridane Projects");
    programProjects_ = CheckedFolder(layout.userDataFolder / "Orbelle Projects");
    settings_ = CheckedFolder(layout.userConfigFolder);
    userData_ = CheckedFolder(layout.userDataFolder);
    // Three separate copies, so a later setter changes one of them and leaves the data folder and
    // the others alone.
    transfer_ = schedule_ = textFile_ = data_;
    tempFolder_ = layout.tempFolder;
    CreateFolders(mainProgram);
}

void VDirectoryServer::CreateFolders(bool mainProgram) const {
    // The shipped folders belong to the installation; only the user's are
    // made. A folder that cannot be made is left out: its path still stands.
    std::string folders[] = {userSystem_, data_, settings_};
    for (const auto& f : folders) {
        // Passing an error code keeps create_directories from throwing, so one failure does not
        // stop the folders after it.
        std::error_code ec;
        std::filesystem::create_directories(f, ec);
    }
    std::error_code ec;
    // This choice decides which folders are made, not which are reported: GetProjectsDirectory
    // returns programProjects_ for other programs too.
    if (mainProgram) {
        std::filesystem::create_directories(programProjects_, ec);
    } else {
        std::filesystem::create_directories(suiteProjects_, ec);
        std::filesystem::create_directories(geoid_, ec);
    }
}

void VDirectoryServer::SetProjectsDirectory(const char* path) { programProjects_ = CheckedPath(path); }

void VDirectoryServer::SetScheduleDirectory(const char* path) { schedule_ = CheckedPath(path); }

void VDirectoryServer::SetTextFileDirectory(const char* path) { textFile_ = CheckedPath(path); }

void VDirectoryServer::SetTransferDirectory(const char* path) {
    // Checked before the registry is touched, so a refused path changes neither the stored value
    // nor transfer_.
    std::string checked = CheckedPath(path);
    // Shared with the communication library through the per-user registry;
    // written straight to the store, as the foundation sits below the
    // registry helpers of win/winext. A failed write leaves the old value.
    os::RegistryStore store = os::UserRegistry();
    const char* key = "Software\\Travek\\Nerabell v3\\ImportExport\\";
    if (!store.KeyExists(key)) store.CreateKey(key);
    store.SetValue(key, "CurrentPath1", os::RegValue::Text(checked));
    transfer_ = checked;
}

// The text is kept in a member so the returned pointer outlives the call. MakeTempFilePath and the
// unique-name methods call this too and so rewrite the buffer; copy the text if it is needed
// longer.
const char* VDirectoryServer::GetTempDirectory() {
    temp_ = os::FolderText(tempFolder_.empty() ? os::TempFolder() : tempFolder_);
    return temp_.c_str();
}

std::string& VDirectoryServer::MakeSystemFilePath(const char* name, std::string& out) const {
    CheckName(name);
    // The user's copy hides a shipped file of the same name. When neither exists, the path points
    // into the user's folder, because the shipped one is not for writing.
    if (auto own = os::FindFileNoCase(userSystem_, name))
        out = own->string();
    else if (auto shipped = os::FindFileNoCase(system_, name))
        out = shipped->string();
    else
        out = userSystem_ + name;
    return out;
}

std::string& VDirectoryServer::MakeProgramFilePath(const char* name, std::string& out) const {
    CheckName(name);
    // "TRELVUN.INI" goes to the settings folder, while "GLOBAL.DBF" goes to the user data folder.
    out = FileIn(IsSettingsFile(name) ? settings_ : userData_, name);
    return out;
}

std::string& VDirectoryServer::MakeTempFilePath(const char* name, std::string& out) {
    CheckName(name);
    out = std::string(GetTempDirectory()) + name;
    return out;
}

std::string& VDirectoryServer::MakeUniqueTempFileName(const char* prefix, unsigned unique,
                                                      std::string& out) {
    vAssert(prefix != nullptr && std::strlen(prefix) < 256 && std::strchr(prefix, '.') == nullptr);
    // The second attempt uses the current folder. If that fails as well, out becomes empty and
    // nothing is thrown, so callers have to test for an empty name.
    auto name = os::MakeTempFileName(GetTempDirectory(), prefix, unique);
    if (!name) name = os::MakeTempFileName(".", prefix, unique);
    out = name.value_or(std::string());
    return out;
}

std::string& VDirectoryServer::MakeTempFileName(std::string& out) {
    return MakeUniqueTempFileName("VST", 0, out);
}
