/*
 * Builds the desktop's list of places from the environment, user-dirs.dirs and what exists on
 * disk. UserFolders settles the home folder first, because the default place of the settings file
 * and the $HOME values in it both depend on it; then each known key is looked up in the text, in
 * table order.
 */
#include "nerabell/objects/userfolders.h"

#include <cstdlib>

#include "platform/os/atomicfile.h"

namespace nerabell {

namespace {

struct XdgPlace {
    const char* key;
    const char* icon;
};
constexpr XdgPlace kPlaces[] = {
    {"XDG_DESKTOP_DIR", "user-desktop"},     {"XDG_DOCUMENTS_DIR", "folder-documents"},
    {"XDG_DOWNLOAD_DIR", "folder-download"}, {"XDG_MUSIC_DIR", "folder-music"},
    {"XDG_PICTURES_DIR", "folder-pictures"}, {"XDG_VIDEOS_DIR", "folder-videos"},
    {"XDG_TEMPLATES_DIR", "folder-templates"}, {"XDG_PUBLICSHARE_DIR", "folder-publicshare"},
};

std::filesystem::path ConfigHome(const std::filesystem::path& home) {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    return config && config[0] == '/' ? std::filesystem::path(config) : home / ".config";
}

// The value of `key` in user-dirs.dirs: KEY="$HOME/Folder" or KEY="/abs".
std::filesystem::path XdgValue(const std::string& text, const std::string& key, const std::filesystem::path& home) {
    size_t at = 0;
    while ((at = text.find(key + "=\"", at)) != std::string::npos) {
        // The key counts only at the start of a line, so a commented-out entry is passed over and
        // the search goes on.
        if (at == 0 || text[at - 1] == '\n') {
            const size_t start = at + key.size() + 2, end = text.find('"', start);
            if (end == std::string::npos)
                return {};
            std::string value = text.substr(start, end - start);
            // With home /home/u, $HOME/Music becomes /home/u/Music: 5 is the length of $HOME. A
            // value that is neither this nor absolute gives an empty path, which the caller skips.
            if (value.rfind("$HOME", 0) == 0)
                return home.string() + value.substr(5);
            return value.rfind('/', 0) == 0 ? std::filesystem::path(value) : std::filesystem::path();
        }
        ++at;
    }
    return {};
}

}  // namespace

std::vector<UserFolder> UserFolders() {
    std::vector<UserFolder> places;
    const char* homeText = std::getenv("HOME");
    const std::filesystem::path home = homeText && homeText[0] == '/' ? homeText : "/";
    std::error_code ec;
    if (std::filesystem::is_directory(home, ec))
        places.push_back({"Home", home, "user-home"});
    // A missing file reads as empty text: then only the home folder and the file system are shown.
    const std::string dirs = os::ReadWholeFile(ConfigHome(home) / "user-dirs.dirs").value_or("");
    for (const XdgPlace& place : kPlaces) {
        const std::filesystem::path path = XdgValue(dirs, place.key, home);
        // A place set to the home folder itself is switched off.
        if (path.empty() || path == home || !std::filesystem::is_directory(path, ec))
            continue;
        places.push_back({path.filename().string(), path, place.icon});
    }
    places.push_back({"File System", "/", "drive-harddisk"});
    return places;
}

}  // namespace nerabell
