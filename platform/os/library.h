#pragma once
// Loading a deliverable's shared library by the name the Windows program
// uses for it, and resolving its entry points by name.
//
// The one naming rule: take the name's last path component, drop a final
// ".dll" in any case, lower-case it, and make it "lib<name>.so" in the
// program's own folder: "kestrova.dll" -> <program folder>/libkestrova.so,
// "Lissomar.dll" -> liblissomar.so, "zuvex32.dll" -> libzuvex32.so.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace os {

// The Linux file name for a library name ("kestrova.dll" -> "libkestrova.so").
std::string MapLibraryName(std::string_view windowsName);

class Library {
public:
    // Loads the mapped file from `folder` (the program's folder when empty).
    // Returns nullptr and sets `error` to a sentence for the user on failure.
    static std::unique_ptr<Library> Load(std::string_view windowsName, std::string* error = nullptr,
                                         const std::filesystem::path& folder = {});
    // Loads the library file at `file` as it stands (a path a registration
    // recorded); nullptr, with the loader's reason in `error`, on failure.
    static std::unique_ptr<Library> LoadFile(const std::filesystem::path& file, std::string* error = nullptr);
    ~Library();
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;

    // The exported symbol's address, or nullptr.
    void* Symbol(const char* name) const;
    template <class F>
    F Function(const char* name) const {
        return reinterpret_cast<F>(Symbol(name));
    }
    const std::filesystem::path& Path() const { return path_; }

private:
    Library(void* handle, std::filesystem::path path) : handle_(handle), path_(std::move(path)) {}
    void* handle_;
    std::filesystem::path path_;
};

}  // namespace os
