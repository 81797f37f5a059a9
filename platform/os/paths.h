#pragma once
// Where the running program and its folders are on Linux (docs/linux-mapping.md).
//
//   program folder      the folder of the running executable
//   share folder        shipped read-only data: $ORBELLE_SHARE_DIR, else
//                       <parent of the program folder>/share/orbelle
//   user data folder    $XDG_DATA_HOME/orbelle (default ~/.local/share/orbelle)
//   user config folder  $XDG_CONFIG_HOME/orbelle (default ~/.config/orbelle)
//   temporary folder    $TMPDIR, else /tmp
//
// Folder texts handed to the rest of the system end with '/', the separator
// that stands for the backslash of Windows paths.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace os {

struct FolderLayout {
    std::filesystem::path programFile;
    std::filesystem::path shareFolder;
    std::filesystem::path userDataFolder;
    std::filesystem::path userConfigFolder;
    std::filesystem::path tempFolder;

    // The layout of this process, from the executable and the environment.
    static FolderLayout Current();
    // The layout of a program file at `programFile`, with the other folders
    // from the environment as above.
    static FolderLayout ForProgram(const std::filesystem::path& programFile);
};

// The running executable's full path (/proc/self/exe); empty when unknown.
std::filesystem::path ProgramFile();

std::filesystem::path UserConfigFolder();
std::filesystem::path UserDataFolder();
std::filesystem::path TempFolder();

// `folder` as text with one trailing '/'.
std::string FolderText(const std::filesystem::path& folder);

// The entry of `folder` whose name equals `name` without regard to case (the
// exact spelling first); nullopt when there is none. The Parts spell one
// file's name in different cases; a Linux file system tells them apart.
std::optional<std::filesystem::path> FindFileNoCase(const std::filesystem::path& folder,
                                                    std::string_view name);

// Whether `folder` exists and can be opened for listing.
bool IsListableFolder(const std::filesystem::path& folder);

}  // namespace os
