#pragma once
// A file chooser drawn as one tree: the root at the top, the chain of folders
// down to the folder shown, then that folder's subfolders and the files that
// match a pattern, each group sorted without regard to case. Opening a
// folder lists it; the parent is told which file is current. The process's
// current directory is never changed.

#include <string>

#include "platform/ui/defs.h"
#include "toolkits/sfttree/sfttree.h"

// Sent to the parent, wParam 0.
inline constexpr owl::TMsgId WM_PATHTREE_NOFILE = owl::WM_USER + 50;  // a folder is current; lParam 0
inline constexpr owl::TMsgId WM_PATHTREE_FILE = owl::WM_USER + 51;    // lParam: const char* full path
inline constexpr owl::TMsgId WM_PATHTREE_ERROR = owl::WM_USER + 52;   // lParam: the errno of the listing
inline constexpr owl::TMsgId WM_PATHTREE_REFILL = owl::WM_USER + 100;

class VSftTreeSinglePath : public TSftTree {
public:
    enum : uintptr_t { kRoot = 0, kFolder = 1, kFile = 2 };

    // pattern: a wildcard pattern ("*.*" lists every file) or one file name;
    // directory: the folder shown, with a trailing '/'.
    VSftTreeSinglePath(owl::TWindow* parent, int resourceId, const std::string& pattern,
                       const std::string& directory, owl::TModule* module = nullptr);
    VSftTreeSinglePath(owl::TWindow* parent, int id, int x, int y, int w, int h, const std::string& pattern,
                       const std::string& directory, owl::TModule* module = nullptr);

    void SetupWindow() override;
    owl::TResult DefaultProcessing(owl::TMsgId msg, owl::TParam1 p1, owl::TParam2 p2) override;

    // A path with a folder part shows that folder with the name as pattern;
    // a bare name becomes the pattern of the folder of the current item.
    virtual void SetPath(const std::string& path, bool notify);
    // Lists the folder of the current item again, keeping the top item.
    virtual void OpenSelection();
    // Tells the parent what is current; returns the parent's answer.
    virtual owl::TResult NotifySelection();
    virtual void Refill(bool notify);
    void SetDirectory(const std::string& directory);
    // Lists the current folder item's contents; a current file lists nothing.
    void ListContents();
    // The full path of the item (-1: the current one); empty for none.
    std::string GetItemPath(int index) const;

    const std::string& GetPattern() const { return pattern_; }
    const std::string& GetDirectory() const { return directory_; }

protected:
    void EvSelChange() override { NotifySelection(); }
    void EvOpenItem(unsigned) override { ListContents(); }

private:
    void InsertSorted(int from, int end, const std::string& name, int level, uintptr_t kind, TItemPicture picture);

    std::string pattern_;
    std::string directory_;
};
