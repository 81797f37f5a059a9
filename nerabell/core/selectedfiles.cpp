/*
 * Keeps one shared list of paths with a read cursor. The three functions work on it under its
 * mutex, so calls from several threads take turns; a round is add, read, clear.
 */
#include "nerabell/core/selectedfiles.h"

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace nerabell {

namespace {

constexpr size_t kNoCursor = static_cast<size_t>(-1);

struct SelectedFiles {
    std::mutex mutex;
    std::vector<std::string> paths;
    size_t cursor = kNoCursor;  // the next path to read
};

SelectedFiles& List()
{
    static SelectedFiles list;
    return list;
}

}  // namespace

int AddSelectedFile(const char* path)
{
    if (!path || std::strlen(path) > kMaxSelectedPath)
        return 0;
    auto& list = List();
    std::lock_guard lock(list.mutex);
    // Only the first path of an empty list sets the cursor; later ones leave it where reading has
    // got to.
    if (list.paths.empty())
        list.cursor = 0;
    list.paths.emplace_back(path);
    return 1;
}

int GetSelectedFile(char* buffer, unsigned size)
{
    auto& list = List();
    std::lock_guard lock(list.mutex);
    if (list.cursor == kNoCursor || !buffer)
        return 0;
    const std::string& path = list.paths[list.cursor];
    // The size counts the terminating zero: an 11-byte path needs 12.
    if (path.size() + 1 > size)
        return 0;
    std::memcpy(buffer, path.c_str(), path.size() + 1);
    if (++list.cursor == list.paths.size())
        list.cursor = kNoCursor;
    return 1;
}

void ClearSelectedFiles()
{
    auto& list = List();
    std::lock_guard lock(list.mutex);
    list.paths.clear();
    list.cursor = kNoCursor;
}

}  // namespace nerabell
