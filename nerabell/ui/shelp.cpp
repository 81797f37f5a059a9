#include "nerabell/ui/shelp.h"

#include <dlfcn.h>

#include <filesystem>

#include "platform/ui/help.h"

namespace nerabell {

std::string HelpFileNameFor(const std::string& moduleFile)
{
    std::filesystem::path path(moduleFile);
    path.replace_extension(".HLP");
    return path.string();
}

std::string LibraryModuleFile()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&LibraryModuleFile), &info) && info.dli_fname)
        return info.dli_fname;
    return {};
}

SHelp::SHelp(std::string helpFile) : lookedFor_(std::move(helpFile))
{
    std::error_code ec;
    if (!lookedFor_.empty() && std::filesystem::exists(lookedFor_, ec))
        file_ = lookedFor_;
}

bool SHelp::HelpRequest(owl::TWindow* window, unsigned command, unsigned long data)
{
    if (command == owl::HELP_QUIT && !open_)
        return false;
    // Without the file the help call says that help is not installed and
    // names the file it looked for, rather than doing nothing.
    const std::string& file = file_.empty() ? lookedFor_ : file_;
    if (!owl::WinHelp(window, file, command, data))
        return false;
    open_ = command != owl::HELP_QUIT;
    return true;
}

void SHelp::QuitHelp(owl::TWindow* window)
{
    if (open_)
        HelpRequest(window, owl::HELP_QUIT, 0);
}

}  // namespace nerabell
