#pragma once
// The list of recently used files, kept in the per-user registry store so it
// outlives the program, and its entries in the File menu.

#include <string>
#include <vector>

#include "platform/ui/menures.h"

inline constexpr unsigned CM_MRU_FIRST = 0x7F00;

// A path as the File menu shows it: over 50 characters, the folders after
// the first '/' give way to "..." one stretch at a time until it fits.
std::string sShortenRecentPath(const std::string& path);

class TRecentFiles {
public:
    // key: the registry key of the list, e.g. "Software\Travek\Orbelle\RFHList";
    // the entries are its values valuePrefix1, valuePrefix2, ... and their menu
    // commands firstCommand, firstCommand + 1, ...
    explicit TRecentFiles(std::string key, int maxFiles = 5, unsigned firstCommand = CM_MRU_FIRST,
                          std::string valuePrefix = "File");
    virtual ~TRecentFiles() = default;

    // The file goes to the top of the list (once); the oldest falls off.
    void SaveMenuChoice(const std::string& path);
    void RemoveMenuChoice(const std::string& path);
    // Most recent first, read from the store.
    std::vector<std::string> GetFiles() const;
    // The path behind a menu command of the list; false for another command.
    bool GetMenuText(unsigned commandId, std::string& path) const;
    // Puts the entries ("&1 path", ...) and a separator before the last item
    // of the first pop-up of menu (the File menu, before Exit).
    void AddToMenu(owl::TMenuRes& menu) const;
    int GetMaxFiles() const { return maxFiles_; }
    unsigned GetFirstCommand() const { return firstCommand_; }
    bool IsRecentCommand(unsigned commandId) const {
        return commandId >= firstCommand_ && commandId < firstCommand_ + static_cast<unsigned>(maxFiles_);
    }
    // Why the last change could not be saved; empty when it was.
    const std::string& GetError() const { return error_; }

private:
    void Store(const std::vector<std::string>& files);

    std::string key_;
    int maxFiles_;
    unsigned firstCommand_;
    std::string valuePrefix_;
    std::string error_;
};
