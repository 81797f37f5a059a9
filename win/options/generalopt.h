#pragma once
// The rules of the General options: what section GENERAL and the start-up
// flags show when the page opens, what the page writes back, and which typed
// values it refuses. The page is a thin window over this.

#include <string>
#include <vector>

class VConfigManagerAbstract;
class VStartupFlags;

struct VGeneralOptions {
    bool showToolbar = true;
    bool showStatusBar = true;
    bool showWelcome = true;
    bool checkAlmanac = true;
    std::string almanacFolder;
    std::string projectFolder;
    std::string dopAxis = "20";  // the combo box's text
    std::string colours = "256";

    // Section GENERAL and the flags; the folders are the running program's
    // current ones (they are not read from the section).
    static VGeneralOptions Load(VConfigManagerAbstract& config, const VStartupFlags& flags,
                                const std::string& almanacFolder, const std::string& projectFolder);
    // Writes the six keys, each tried even when one before failed; true when all were written.
    bool Save(VConfigManagerAbstract& config) const;
    // The flags; false when the store could not be saved.
    bool SaveFlags(VStartupFlags& flags) const;
};

// The items of the colour list ("2", "16", "256").
std::vector<std::string> ColourCountItems();
// The DOP axis values offered in the list.
std::vector<std::string> DopAxisItems();

// An empty text when the DOP axis text is a whole number from 1 to 25, else
// the message that says so.
std::string sDopAxisError(const std::string& text);
// An empty text when the folder exists, else the message that says so.
std::string sFolderError(const std::string& folder);
