#pragma once
// The help part of the library's dialogs: the help file is named after the
// library's own module (its name with ".HLP") and used only when it exists.
// Without it a help request tells the user that help is not installed.

#include <string>

namespace owl {
class TWindow;
}

namespace nerabell {

// `moduleFile` with its extension replaced by ".HLP" (appended when it has
// none).
std::string HelpFileNameFor(const std::string& moduleFile);
// The file of the module that holds this library's code.
std::string LibraryModuleFile();

class SHelp {
public:
    // `helpFile` is the file looked for; it is used only when it exists.
    explicit SHelp(std::string helpFile);
    SHelp() : SHelp(HelpFileNameFor(LibraryModuleFile())) {}

    // The help file in use; empty when there is none.
    const std::string& HelpFile() const { return file_; }
    bool HelpOpen() const { return open_; }
    // One help request. Quitting is asked only while help is open.
    bool HelpRequest(owl::TWindow* window, unsigned command, unsigned long data);
    void QuitHelp(owl::TWindow* window);

private:
    std::string lookedFor_;
    std::string file_;
    bool open_ = false;
};

}  // namespace nerabell
