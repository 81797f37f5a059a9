#pragma once
// The special places the desktop root of the PC pane shows: the home
// folder, the user's XDG folders (Desktop, Documents, Downloads...) as
// $XDG_CONFIG_HOME/user-dirs.dirs names them, and the root of the file
// system, each with its theme icon.

#include <filesystem>
#include <string>
#include <vector>

namespace nerabell {

struct UserFolder {
    std::string name;  // shown in the pane
    std::filesystem::path path;
    std::string icon;  // freedesktop icon name
};

// The places that exist, home first and the file system last.
std::vector<UserFolder> UserFolders();

}  // namespace nerabell
