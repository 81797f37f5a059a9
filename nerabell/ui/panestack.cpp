/*
 * Keeps the chain of directories from a pane's root to the one on top, and turns pane path text
 * into component names. Push and Pop change the entry list and the idle ring together, so idle
 * work is registered for the directories on the stack. Path joins the entries' names, and
 * PathComponentsBelowRoot splits such a text again without its root name.
 */
#include "nerabell/ui/panestack.h"

#include "platform/com/bstr.h"

namespace nerabell {

std::optional<std::string> DirectoryStack::Push(IDirectoryInfo* directory)
{
    if (entries_.size() >= kMaxStackEntries)
        return "The folder is " + std::to_string(kMaxStackEntries) +
               " levels deep, the most a pane can open. Open a folder nearer the top.";
    entries_.push_back(com::Ptr<IDirectoryInfo>::Share(directory));
    idle_.Register(directory);
    return std::nullopt;
}

com::Ptr<IDirectoryInfo> DirectoryStack::Pop()
{
    if (entries_.empty())
        return {};
    // The reference moves to a local first, so the directory is still held when the idle ring is
    // told to drop it.
    auto top = std::move(entries_.back());
    entries_.pop_back();
    idle_.Unregister(top.Get());
    return top;
}

HRESULT DirectoryStack::Path(BSTR* out) const
{
    if (!out)
        return E_INVALIDARG;
    *out = nullptr;
    if (entries_.empty())
        return E_FAIL;
    std::u16string path;
    for (const auto& entry : entries_) {
        com::Bstr name;
        // An entry whose name cannot be read still adds its backslash, followed by nothing.
        if (FAILED(entry->GetName(name.Out())))
            name.Reset();
        path += u'\\';
        path += name.View();
    }
    *out = com::AllocBstr(path);
    return *out ? S_OK : E_OUTOFMEMORY;
}

std::optional<std::string> PanePathRefusal(std::u16string_view path)
{
    if (path.size() <= kMaxPanePathChars)
        return std::nullopt;
    return "The folder's path is " + std::to_string(path.size()) + " characters long; at most " +
           std::to_string(kMaxPanePathChars) + " are accepted. Choose a folder with a shorter path.";
}

std::vector<std::u16string> PathComponentsBelowRoot(std::u16string_view path)
{
    while (!path.empty() && path.back() == u'\\')
        path.remove_suffix(1);
    // "\Devices\Corvale\" gives just "Corvale", while "Corvale\Logs" has no root name and keeps
    // both parts.
    bool fromRoot = !path.empty() && path[0] == u'\\' && (path.size() < 2 || path[1] != u'\\');
    if (fromRoot)
        path.remove_prefix(1);
    std::vector<std::u16string> components;
    size_t at = 0;
    while (at < path.size()) {
        size_t end = path.find(u'\\', at);
        if (end == std::u16string_view::npos)
            end = path.size();
        if (end > at)
            components.emplace_back(path.substr(at, end - at));
        at = end + 1;
    }
    // A path from the root names the root first; that name is not compared.
    if (fromRoot && !components.empty())
        components.erase(components.begin());
    return components;
}

}  // namespace nerabell
