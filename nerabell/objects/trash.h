#pragma once
// Deleting to the desktop's trash (the freedesktop.org trash folder of the
// user's data folder), so that a deleted file can be brought back.

#include <filesystem>
#include <string>

namespace nerabell {

// The user's trash folder: $XDG_DATA_HOME/Trash (default ~/.local/share/Trash).
std::filesystem::path TrashFolder();

// Moves `item` (a file or a folder) into the trash with its restore record.
// False, with a sentence in `error`, when it cannot be moved there (for
// instance from another file system); the item is then left where it was.
bool MoveToTrash(const std::filesystem::path& item, std::string* error);

}  // namespace nerabell
