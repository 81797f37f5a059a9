/*
 * Finds the program through /proc and its data folders through environment variables with fixed
 * fallbacks, and gathers them in one layout. The rest are helpers for folder text and for finding
 * files by name without regard to case.
 */
#include "platform/os/paths.h"

#include <cstdlib>

#include <dirent.h>

#include "platform/os/textcase.h"

namespace os {

namespace {

// An environment folder counts only when set to an absolute path, as the XDG
// base directory rules say.
std::optional<std::filesystem::path> AbsoluteEnv(const char* name) {
    const char* v = std::getenv(name);
    // Unset, empty and relative values all count as missing.
    if (v && *v == '/') return std::filesystem::path(v);
    return std::nullopt;
}

std::filesystem::path HomeFolder() {
    if (auto home = AbsoluteEnv("HOME")) return *home;
    return std::filesystem::path("/tmp");
}

}  // namespace

std::filesystem::path ProgramFile() {
    std::error_code ec;
    auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : p;
}

std::filesystem::path UserConfigFolder() {
    // The last component is added to either base: XDG_CONFIG_HOME=/srv/cfg gives /srv/cfg/orbelle,
    // and HOME=/home/u gives /home/u/.config/orbelle.
    return AbsoluteEnv("XDG_CONFIG_HOME").value_or(HomeFolder() / ".config") / "orbelle";
}

std::filesystem::path UserDataFolder() {
    return AbsoluteEnv("XDG_DATA_HOME").value_or(HomeFolder() / ".local" / "share") / "orbelle";
}

std::filesystem::path TempFolder() {
    return AbsoluteEnv("TMPDIR").value_or(std::filesystem::path("/tmp"));
}

FolderLayout FolderLayout::ForProgram(const std::filesystem::path& programFile) {
    FolderLayout l;
    l.programFile = programFile;
    if (auto share = AbsoluteEnv("ORBELLE_SHARE_DIR")) {
        // Taken as it stands, with no "orbelle" added.
        l.shareFolder = *share;
    } else {
        // The parent of the program folder plays the part of the Windows
        // install root whose "Common" folder holds the shipped data.
        l.shareFolder = programFile.parent_path().parent_path() / "share" / "orbelle";
    }
    l.userDataFolder = UserDataFolder();
    l.userConfigFolder = UserConfigFolder();
    l.tempFolder = TempFolder();
    return l;
}

FolderLayout FolderLayout::Current() {
    auto exe = ProgramFile();
    // The file name is a filler, so that parent_path() yields the current folder.
    if (exe.empty()) exe = std::filesystem::current_path() / "unknown";
    return ForProgram(exe);
}

std::string FolderText(const std::filesystem::path& folder) {
    std::string s = folder.string();
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    // The root is already its own separator: "/" stays "/", while "/a/b//" becomes "/a/b/".
    if (s != "/") s += '/';
    return s;
}

std::optional<std::filesystem::path> FindFileNoCase(const std::filesystem::path& folder,
                                                    std::string_view name) {
    std::error_code ec;
    auto exact = folder / std::string(name);
    if (std::filesystem::exists(exact, ec)) return exact;
    // A folder that cannot be read ends the loop through `ec` instead of throwing. If several
    // entries differ only in case, the first in directory order wins, and that order is
    // unspecified.
    for (auto it = std::filesystem::directory_iterator(folder, ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        if (EqualsNoCase(it->path().filename().string(), name)) return it->path();
    }
    return std::nullopt;
}

bool IsListableFolder(const std::filesystem::path& folder) {
    // Opening tests the read permission too, which a check for existence would miss.
    DIR* d = ::opendir(folder.c_str());
    if (!d) return false;
    ::closedir(d);
    return true;
}

}  // namespace os
