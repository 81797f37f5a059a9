/*
 * Turns a Windows library name into a Linux file path, opens it with dlopen and ties the handle to
 * an object that closes it when destroyed.
 */
#include "platform/os/library.h"

#include <dlfcn.h>

#include "platform/os/paths.h"
#include "platform/os/textcase.h"

namespace os {

std::string MapLibraryName(std::string_view windowsName) {
    size_t cut = windowsName.find_last_of("/\\");
    if (cut != std::string_view::npos) windowsName.remove_prefix(cut + 1);
    // The length test leaves a name that is nothing but ".dll" whole.
    if (windowsName.size() > 4 && EqualsNoCase(windowsName.substr(windowsName.size() - 4), ".dll"))
        windowsName.remove_suffix(4);
    return "lib" + FoldedCopy(windowsName) + ".so";
}

std::unique_ptr<Library> Library::Load(std::string_view windowsName, std::string* error,
                                       const std::filesystem::path& folder) {
    std::filesystem::path dir = folder.empty() ? ProgramFile().parent_path() : folder;
    std::filesystem::path file = dir / MapLibraryName(windowsName);
    std::string why;
    auto lib = LoadFile(file, &why);
    if (!lib && error)
        *error = "Cannot load \"" + std::string(windowsName) + "\" (" + file.string() + "): " + why +
                 ". Reinstall the program so that the library lies in its folder.";
    return lib;
}

std::unique_ptr<Library> Library::LoadFile(const std::filesystem::path& file, std::string* error) {
    // RTLD_NOW makes unresolved functions fail here rather than at their first call; RTLD_LOCAL
    // keeps the library's symbols from resolving those of libraries loaded later.
    void* h = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!h) {
        if (error) {
            // Read at once, since a later dl call can replace the message.
            const char* why = ::dlerror();
            *error = why ? why : "unknown error";
        }
        return nullptr;
    }
    return std::unique_ptr<Library>(new Library(h, file));
}

// Addresses obtained from Symbol must not be used after this.
Library::~Library() { ::dlclose(handle_); }

void* Library::Symbol(const char* name) const { return name ? ::dlsym(handle_, name) : nullptr; }

}  // namespace os
