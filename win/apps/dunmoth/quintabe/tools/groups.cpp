// groups [--dir FOLDER] [--registry FILE] ensure|list|show NAME
// The log-group store of TRELVUN.INI in FOLDER (default: the program's
// settings folder), in the dialect the registry's "ConfigType" selects.

#include <cstring>
#include <iostream>

#include "classlib/base/entryguard.h"
#include "platform/os/paths.h"
#include "win/apps/dunmoth/quintabe/tools/dumps.h"

// Returns 2 for a wrong command line and 0 otherwise.
static int RunProgram(int argc, char** argv) {
    os::FolderLayout layout = os::FolderLayout::Current();
    std::filesystem::path registry = os::RegistryStore::UserFile();
    int i = 1;
    // Options are taken in pairs, and i + 1 < argc makes sure that the value exists. An unknown
    // option stops the loop and is then taken for the command, which ends in the usage text.
    for (; i + 1 < argc && argv[i][0] == '-'; i += 2) {
        if (std::strcmp(argv[i], "--dir") == 0)
            layout.userConfigFolder = argv[i + 1];
        else if (std::strcmp(argv[i], "--registry") == 0)
            registry = argv[i + 1];
        else
            break;
    }
    const char* command = i < argc ? argv[i] : "";
    const bool show = std::strcmp(command, "show") == 0;
    // After the options, show needs exactly a command and a name, the others only the command:
    // "--dir X show N" leaves i at 3 and needs argc 5.
    if (argc != i + (show ? 2 : 1) ||
        (!show && std::strcmp(command, "ensure") != 0 && std::strcmp(command, "list") != 0)) {
        std::cerr << "usage: groups [--dir FOLDER] [--registry FILE] ensure|list|show NAME\n";
        return 2;
    }
    VDirectoryServer server(layout);
    VQuintabeGroupHelper store(&server, os::RegistryStore(registry));
    // ensure also goes on to print the list, so its result can be seen at once.
    if (std::strcmp(command, "ensure") == 0) store.EnsureDefaultGroups();
    if (show)
        std::cout << ShowGroup(store, argv[i + 1]);
    else
        std::cout << ListGroups(store);
    return 0;
}

int main(int argc, char** argv) {
    return entryguard::Main("groups", [&] { return RunProgram(argc, argv); });
}
