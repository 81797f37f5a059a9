/*
 * Shows one folder at a time in a flat list of items whose levels form the chain "/", folder,
 * subfolder, contents. Refill rebuilds the chain from directory_ and makes its last folder
 * current; ListContents then prunes the list around the current item and reads that folder from
 * disk. Item data holds the kind (root, folder or file), and the full path is not stored but
 * worked out from the levels by GetItemPath. SetPath, SetDirectory and OpenSelection change
 * directory_ or pattern_ first and then call Refill, because it reads both. The parent learns of
 * the outcome through messages.
 */
#include "toolkits/sfttree/sftpaths.h"

#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include <wx/string.h>

#include "indep/except/vxbase.h"

namespace {

bool Wildcard(const std::string& pattern) { return pattern.find_first_of("*?") != std::string::npos; }

int ComparePathNoCase(const std::string& a, const std::string& b) {
    return wxString::FromUTF8(a).CmpNoCase(wxString::FromUTF8(b));
}

bool Matches(const std::string& pattern, const std::string& name) {
    // "*.*" names every file, with or without an extension.
    const std::string p = pattern == "*.*" ? "*" : pattern;
    // The match ignores case. Without FNM_PERIOD a leading dot is an ordinary character, so "*"
    // also lists names such as ".profile".
    return fnmatch(p.c_str(), name.c_str(), FNM_CASEFOLD) == 0;
}

}  // namespace

VSftTreeSinglePath::VSftTreeSinglePath(owl::TWindow* parent, int resourceId, const std::string& pattern,
                                       const std::string& directory, owl::TModule* module)
    : TSftTree(parent, resourceId, module), pattern_(pattern), directory_(directory) {}

VSftTreeSinglePath::VSftTreeSinglePath(owl::TWindow* parent, int id, int x, int y, int w, int h,
                                       const std::string& pattern, const std::string& directory,
                                       owl::TModule* module)
    : TSftTree(parent, id, x, y, w, h, module), pattern_(pattern), directory_(directory) {}

void VSftTreeSinglePath::SetupWindow() {
    TSftTree::SetupWindow();
    SetItemBitmaps(TItemPicture::ClosedFolder, TItemPicture::OpenFolder, TItemPicture::File);
    SetColumnInfo({TSftColumn{-1, 0, 0, "Title"}});
    ShowColumnTitles(false);
    // The first fill is posted, not called, so it arrives through DefaultProcessing, which also
    // tells the parent what is current.
    PostMessage(WM_PATHTREE_REFILL);
}

owl::TResult VSftTreeSinglePath::DefaultProcessing(owl::TMsgId msg, owl::TParam1 p1, owl::TParam2 p2) {
    if (msg == WM_PATHTREE_REFILL) {
        Refill(true);
        return 0;
    }
    return TSftTree::DefaultProcessing(msg, p1, p2);
}

std::string VSftTreeSinglePath::GetItemPath(int index) const {
    if (index == -1)
        index = GetCurSel();
    // With no current item the index is still -1 here; its level is then -1 too, and the result is
    // an empty path.
    int level = GetItemLevel(index);
    if (index < 0 || level < 0)
        return {};
    std::string tail;
    // Walks back from the item and takes the nearest earlier item of each lower level, which is
    // its parent. For "/" (0), "usr" (1), "bin" (2) the tail grows from "/bin" to "/usr/bin".
    for (int i = index; i >= 0; --i) {
        if (GetItemLevel(i) != level)
            continue;
        // GetColumnText selects the column it reads and so is not const, hence the cast.
        const std::string text = const_cast<VSftTreeSinglePath*>(this)->GetColumnText(i, 0);
        // The root's own "/" is dropped once there is a tail, or the path would start with "//".
        // Only the root's path ends in a slash.
        if (level == 0)
            return tail.empty() ? text : (text == "/" ? "" : text) + tail;
        tail = "/" + text + tail;
        --level;
    }
    return {};
}

void VSftTreeSinglePath::SetDirectory(const std::string& directory) {
    ResetContent();
    directory_ = directory;
    Refill(true);
}

void VSftTreeSinglePath::Refill(bool notify) {
    ResetContent();
    const int root = AddString("/");
    SetItemData(root, kRoot);
    SetItemBitmap(root, TItemPicture::Drive);
    SetCurSel(root);
    // Only absolute folders are listed; anything else shows the root.
    if (!directory_.empty() && directory_.front() == '/') {
        int at = root;
        int level = 0;
        std::size_t from = 1;
        // Splits the folder into names and skips empty ones and ".": "/usr//lib/" gives "usr" at
        // level 1 and "lib" at level 2.
        while (from < directory_.size()) {
            std::size_t slash = directory_.find('/', from);
            if (slash == std::string::npos)
                slash = directory_.size();
            const std::string name = directory_.substr(from, slash - from);
            from = slash + 1;
            if (name.empty() || name == ".")
                continue;
            at = InsertString(at + 1, name);
            SetItemLevel(at, ++level);
            SetItemData(at, kFolder);
            SetItemBitmap(at, TItemPicture::OpenFolder);
            // Each new folder becomes current in turn, so ListContents below starts from the
            // deepest one.
            SetCurSel(at);
        }
    }
    ListContents();
    if (notify)
        NotifySelection();
}

void VSftTreeSinglePath::InsertSorted(int from, int end, const std::string& name, int level, uintptr_t kind,
                                      TItemPicture picture) {
    // Looks for the place within [from, end), which must already be sorted; a name equal but for
    // case goes after the earlier one. The caller has to raise its end by one after each call.
    int at = from;
    while (at < end && ComparePathNoCase(GetColumnText(at, 0), name) <= 0)
        ++at;
    at = InsertString(at, name);
    SetItemLevel(at, level);
    SetItemData(at, kind);
    SetItemBitmap(at, picture);
}

void VSftTreeSinglePath::ListContents() {
    int current = GetCurSel();
    // An item must be current; Refill sees to that by selecting the root before it gets here.
    vAssert(current >= 0);
    const int level = GetItemLevel(current);
    if (GetItemData(current) == kFile)
        return;
    // Prune: deeper items, and the current item's siblings below the root.
    for (int i = GetCount() - 1; i >= 0; --i) {
        const int l = GetItemLevel(i);
        if (l > level || (l == level && level != 0 && i != current))
            DeleteString(i);
    }
    // Read again because siblings deleted above the current item have moved it up.
    current = GetCurSel();
    std::string path = GetItemPath(current);
    if (path.empty() || path.back() != '/')
        path += '/';
    DIR* dir = opendir(path.c_str());
    if (!dir) {
        // errno is saved before any other call can change it. On this way out the folder stays in
        // the tree without contents, and directory_ keeps its former value.
        const int error = errno;
        if (GetParent())
            GetParent()->SendMessage(WM_PATHTREE_ERROR, 0, static_cast<owl::TParam2>(error));
        return;
    }
    std::vector<std::string> folders, files;
    while (dirent* e = readdir(dir)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..")
            continue;
        struct stat st {};
        // stat follows symbolic links, so a link to a folder is listed as a folder; an entry that
        // cannot be examined, such as a dangling link, is left out.
        if (stat((path + name).c_str(), &st) != 0)
            continue;
        if (S_ISDIR(st.st_mode))
            folders.push_back(name);
        else if (S_ISREG(st.st_mode) && Matches(pattern_, name))
            files.push_back(name);
    }
    closedir(dir);
    if (level != 0)
        SetItemBitmap(current, TItemPicture::OpenFolder);
    int end = current + 1;
    for (const std::string& name : folders) {
        InsertSorted(current + 1, end, name, level + 1, kFolder, TItemPicture::ClosedFolder);
        ++end;
    }
    // Files are sorted in from here on, which keeps them below all the folders.
    const int firstFile = end;
    int last = -1;
    for (const std::string& name : files) {
        InsertSorted(firstFile, end, name, level + 1, kFile, TItemPicture::File);
        ++end;
        // Searched again after each insertion, as sorting decides where the file lands. The result
        // is used below for a pattern without wildcards, to make the named file current.
        last = FindColumnString(name, firstFile, 0);
    }
    if (GetTopIndex() > current)
        SetTopIndex(current);
    if (!Wildcard(pattern_) && last >= 0)
        SetCurSel(last);
    directory_ = path;
}

owl::TResult VSftTreeSinglePath::NotifySelection() {
    owl::TWindow* parent = GetParent();
    if (!parent)
        return 0;
    const int current = GetCurSel();
    if (current >= 0 && GetItemData(current) == kFile) {
        const std::string path = GetItemPath(current);
        // The pointer is into a local string and holds just for the duration of the message, so a
        // parent that needs the path later must copy it.
        return parent->SendMessage(WM_PATHTREE_FILE, 0, reinterpret_cast<owl::TParam2>(path.c_str()));
    }
    return parent->SendMessage(WM_PATHTREE_NOFILE, 0, 0);
}

void VSftTreeSinglePath::SetPath(const std::string& path, bool notify) {
    // "/data/a.dbf" becomes folder "/data/" and pattern "a.dbf".
    const std::size_t slash = path.rfind('/');
    if (slash != std::string::npos) {
        directory_ = path.substr(0, slash + 1);
        pattern_ = path.substr(slash + 1);
    } else {
        pattern_ = path;
        const int current = GetCurSel();
        // Must be read before Refill empties the tree. For a current file the name is cut off to
        // leave its folder; with no current item the folder becomes "/".
        std::string dir = GetItemPath(current);
        if (current >= 0 && GetItemData(current) == kFile)
            dir = dir.substr(0, dir.rfind('/') + 1);
        else if (dir.empty() || dir.back() != '/')
            dir += '/';
        directory_ = dir;
    }
    Refill(notify);
}

void VSftTreeSinglePath::OpenSelection() {
    const std::string path = GetItemPath(-1);
    const bool file = GetCurSel() >= 0 && GetItemData(GetCurSel()) == kFile;
    const std::string name = file ? path.substr(path.rfind('/') + 1) : std::string();
    // The name and the top item are noted now because Refill discards the items.
    const int top = GetTopIndex();
    std::string dir = file ? path.substr(0, path.rfind('/') + 1) : path;
    if (dir.empty() || dir.back() != '/')
        dir += '/';
    directory_ = dir;
    Refill(false);
    if (file) {
        // The search starts at the current item so that an ancestor folder of the same name is not
        // found. The kind is checked too, since a subfolder can bear the name.
        const int at = FindColumnString(name, GetCurSel(), 0);
        if (at >= 0 && GetItemData(at) == kFile) {
            SetCurSel(at);
            // Taking the smaller index keeps the file from ending up above the view: with top 9
            // and the file now at 6, the top becomes 6.
            SetTopIndex(std::min(top, at));
            return;
        }
    }
    // Reached for a folder, or when the file is no longer found; a file that was found again is
    // made current without telling the parent.
    NotifySelection();
}
