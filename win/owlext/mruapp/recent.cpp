/*
 * Keeps a short list of paths in numbered registry values and shows it as menu entries. No copy
 * stays in the object: each change reads the list with GetFiles, edits it and writes every slot
 * back through Store. A menu command stands for a position, so GetMenuText resolves it against the
 * list as stored at the moment of the choice.
 */
#include "win/owlext/mruapp/recent.h"

#include <algorithm>
#include <optional>

#include "platform/os/registry.h"

std::string sShortenRecentPath(const std::string& path) {
    constexpr size_t kShown = 50;
    std::string text = path;
    const size_t first = text.find('/');
    if (first == std::string::npos) return text;
    while (text.size() > kShown) {
        // The next separator more than six places on that is not two before a dot.
        size_t next = std::string::npos;
        // Starting seven places on steps over a "..." already put in, and each round replaces at
        // least six characters by three, so the loop ends. "/home/surveyor/Orbelle Projects/Lake
        // Zurich/quay.ovb" has 52 characters; the separator at 14 is taken, 13 characters become
        // three, and the 42 left fit.
        for (size_t b = first + 7; b < text.size(); ++b)
            if (text[b] == '/' && (b + 2 >= text.size() || text[b + 2] != '.')) {
                next = b;
                break;
            }
        if (next == std::string::npos) break;
        text.replace(first + 1, next - first - 1, "...");
    }
    return text;
}

TRecentFiles::TRecentFiles(std::string key, int maxFiles, unsigned firstCommand, std::string valuePrefix)
    : key_(std::move(key)), maxFiles_(maxFiles), firstCommand_(firstCommand), valuePrefix_(std::move(valuePrefix)) {}

std::vector<std::string> TRecentFiles::GetFiles() const {
    std::vector<std::string> files;
    const os::RegistryStore store = os::UserRegistry();
    for (int i = 1; i <= maxFiles_; ++i) {
        auto value = store.GetValue(key_, valuePrefix_ + std::to_string(i));
        // Absent, empty and non-string values are skipped, so positions close up: with File2
        // absent, File3 is the second file and answers to firstCommand_ + 1.
        if (value && value->type == os::RegType::String && !value->data.empty())
            files.push_back(value->data);
    }
    return files;
}

// One save for the whole list: a crash or another program never sees it half moved.
void TRecentFiles::Store(const std::vector<std::string>& files) {
    os::RegistryStore::ValueChanges changes;
    for (int i = 1; i <= maxFiles_; ++i) {
        // Slots past the end of the list go in without a value, which clears what a longer list
        // left there.
        std::optional<os::RegValue> value;
        if (static_cast<size_t>(i) <= files.size())
            value = os::RegValue::Text(files[static_cast<size_t>(i - 1)]);
        changes.emplace_back(valuePrefix_ + std::to_string(i), std::move(value));
    }
    error_.clear();
    os::UserRegistry().WriteValues(key_, changes, &error_);
}

void TRecentFiles::SaveMenuChoice(const std::string& path) {
    std::vector<std::string> files = GetFiles();
    // Erasing before inserting keeps the path single. With five files a b c d e, saving b gives b
    // a c d e, and saving f gives f a b c d.
    files.erase(std::remove(files.begin(), files.end(), path), files.end());
    files.insert(files.begin(), path);
    if (files.size() > static_cast<size_t>(maxFiles_))
        files.resize(static_cast<size_t>(maxFiles_));
    Store(files);
}

void TRecentFiles::RemoveMenuChoice(const std::string& path) {
    std::vector<std::string> files = GetFiles();
    files.erase(std::remove(files.begin(), files.end(), path), files.end());
    Store(files);
}

bool TRecentFiles::GetMenuText(unsigned commandId, std::string& path) const {
    if (!IsRecentCommand(commandId))
        return false;
    const std::vector<std::string> files = GetFiles();
    // The range check above keeps this subtraction from wrapping below zero. With two files
    // stored, indexes 2 to 4 are valid commands without a path, and path stays untouched.
    const size_t index = commandId - firstCommand_;
    if (index >= files.size())
        return false;
    path = files[index];
    return true;
}

void TRecentFiles::AddToMenu(owl::TMenuRes& menu) const {
    const std::vector<std::string> files = GetFiles();
    if (files.empty())
        return;
    auto file = std::find_if(menu.Items.begin(), menu.Items.end(), [](const owl::TMenuItemRes& i) { return !i.Popup.empty(); });
    if (file == menu.Items.end())
        return;
    auto& items = file->Popup;
    // Entries are gathered in their own vector, so this position stays valid until the insert.
    // Nothing old is taken out first: the menu should come in without entries of the list.
    auto at = items.empty() ? items.end() : items.end() - 1;
    std::vector<owl::TMenuItemRes> entries;
    for (size_t i = 0; i < files.size(); ++i)
        entries.push_back({"&" + std::to_string(i + 1) + " " + sShortenRecentPath(files[i]), firstCommand_ + static_cast<unsigned>(i), {}});
    entries.push_back({"", 0, {}});
    items.insert(at, entries.begin(), entries.end());
}
