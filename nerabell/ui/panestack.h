#pragma once
// The directories a pane shows, from its root (entry 0) down to the one on
// top, and the path texts that name them ("\Devices\Corvale").

#include <optional>
#include <string>
#include <vector>

#include "nerabell/core/interfaces.h"
#include "nerabell/ui/idlering.h"
#include "platform/com/ptr.h"

namespace nerabell {

inline constexpr size_t kMaxStackEntries = 50;
inline constexpr size_t kMaxPanePathChars = 519;

class DirectoryStack {
public:
    size_t Count() const { return entries_.size(); }
    bool Empty() const { return entries_.empty(); }
    // Null past the end.
    IDirectoryInfo* At(size_t index) const { return index < entries_.size() ? entries_[index].Get() : nullptr; }
    IDirectoryInfo* Top() const { return entries_.empty() ? nullptr : entries_.back().Get(); }

    // Keeps a reference and registers the entry's idle work. A full stack
    // refuses with a message for the user.
    std::optional<std::string> Push(IDirectoryInfo* directory);
    // The reference the stack held, or none when it is empty.
    com::Ptr<IDirectoryInfo> Pop();
    void Clear()
    {
        idle_.Clear();
        entries_.clear();
    }
    // The idle work of the next entry that has some (`IdleRing::Idle`).
    bool Idle() { return idle_.Idle(); }

    // "\" and each entry's name from the root to the top; E_FAIL when empty,
    // E_INVALIDARG for a null out.
    HRESULT Path(BSTR* out) const;

private:
    std::vector<com::Ptr<IDirectoryInfo>> entries_;
    IdleRing idle_;
};

// A message saying why a pane path is refused, or none.
std::optional<std::string> PanePathRefusal(std::u16string_view path);

// The components of a pane path below the root's name. An empty path means
// the root; trailing backslashes are dropped. A path that does not begin with
// a single backslash is relative to the root (the device pane's form).
std::vector<std::u16string> PathComponentsBelowRoot(std::u16string_view path);

}  // namespace nerabell
