#pragma once
// The PC pane's object tree over the Linux file system: a desktop root
// whose children are the user's special places (userfolders.h), folders
// and files below them. Folders of the file system can be renamed, made,
// deleted (to the desktop's trash) and copied into; files can be renamed
// and copied out. The desktop root and items that are neither folders nor
// regular files can only be browsed.
//
// Questions reach the user only through the object's prompt. Copies into a
// folder never truncate or delete a file the user has before the new one
// is complete: the source writes a temporary file beside it, renamed over
// it at the end (platform/os/stagedfile.h).

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "nerabell/core/interfaces.h"
#include "nerabell/objects/childlist.h"
#include "platform/com/ptr.h"
#include "platform/os/winuser.h"

namespace nerabell {

// Where to save a file the user chose to rename rather than overwrite: the
// window layer asks with its Save As dialog (proposed folder and name) and
// gives the full path, or nullopt when the user cancelled. Without one,
// Rename counts as cancelled. Returns the chooser it replaces.
using SaveAsChooser = std::function<std::optional<std::string>(const std::string& folder, const std::string& name)>;
SaveAsChooser SetSaveAsChooser(SaveAsChooser chooser);

// A name that comes from an instrument or another tree, as a file name in
// a folder: the part after its last '/' or '\', control characters made
// '_'. Empty for a name that is then empty, "." or "..", or longer than a
// file name may be: such a name is refused, so nothing is ever written
// outside the folder.
std::string LocalFileName(std::u16string_view name);

// How long a folder's listing is kept before it is read again.
inline constexpr std::chrono::seconds kReloadAfter{30};

class BaseDirectoryObject : public IDirectoryInfoEx, public IPromptAdvise {
public:
    BaseDirectoryObject(std::filesystem::path path, std::string name, std::string icon, IPrompt* prompt);
    BaseDirectoryObject(const BaseDirectoryObject&) = delete;
    BaseDirectoryObject& operator=(const BaseDirectoryObject&) = delete;

    HRESULT QueryInterface(REFIID riid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT Advise(IPrompt* prompt) override;

    HRESULT GetName(BSTR* name) override;
    HRESULT GetPath(BSTR* path) override;
    HRESULT GetIcon(BSTR* icon) override;
    HRESULT GetAttributes(int32_t* attributes) override;
    HRESULT SetName(LPCOLESTR name) override;
    HRESULT CreateDirectory(LPCOLESTR name, IDirectoryInfo** created) override;
    // The child of exactly this name, else one whose name differs only in
    // the case of A-Z.
    HRESULT FindChild(LPCOLESTR name, ISystemInfo** child) override;
    HRESULT AddChild(ISystemInfo* child) override;
    HRESULT RemoveChild(ISystemInfo* child) override;
    HRESULT Copy(ISystemInfo* source) override;
    // Reads the folder again when its listing is older than kReloadAfter
    // (objects of items still there are kept), then opens a cursor.
    HRESULT BeginEnum() override;
    HRESULT Next(ISystemInfo** child) override;
    HRESULT EndEnum() override;
    HRESULT DeleteChildren(ISystemInfo** children, int32_t count) override;
    HRESULT DeleteAll() override;
    HRESULT Refresh() override;
    HRESULT CopyEx(ISystemInfo* source, IProgress* progress) override;

    const std::filesystem::path& FolderPath() const { return path_; }

protected:
    virtual ~BaseDirectoryObject() = default;
    // The items of the folder, as objects (existing ones reused by name).
    virtual std::vector<com::Ptr<ISystemInfo>> ReadChildren();
    com::Ptr<ISystemInfo> ExistingChild(const std::string& name) const;
    void MarkForReload();
    IPrompt* Prompt() const { return prompt_.Get(); }

    std::filesystem::path path_;
    std::string name_, icon_;
    ChildList children_;

private:
    std::atomic<int32_t> refs_{0};
    com::Ptr<IPrompt> prompt_;
    std::chrono::system_clock::time_point reload_{};
};

// Shell places that are not folders of the file system: browsed only.
class SystemDirectoryObject : public BaseDirectoryObject {
public:
    using BaseDirectoryObject::BaseDirectoryObject;
    HRESULT GetFlags(int32_t* flags) override;
};

// The root of the PC pane.
class DesktopDirectoryObject final : public SystemDirectoryObject {
public:
    DesktopDirectoryObject();
    // Takes the prompt (may be null). The owner window is the window
    // layer's to use (its Save As dialog); nothing here opens a window.
    HRESULT InitDesktop(os::HWND owner, IPrompt* prompt);
    HRESULT GetPath(BSTR* path) override;

protected:
    std::vector<com::Ptr<ISystemInfo>> ReadChildren() override;
};

class DirectoryObject final : public BaseDirectoryObject {
public:
    using BaseDirectoryObject::BaseDirectoryObject;
    HRESULT GetFlags(int32_t* flags) override;
    HRESULT GetAttributes(int32_t* attributes) override;
    HRESULT SetName(LPCOLESTR name) override;
    HRESULT CreateDirectory(LPCOLESTR name, IDirectoryInfo** created) override;
    // Moves the children to the trash; the last failure, else S_OK.
    HRESULT DeleteChildren(ISystemInfo** children, int32_t count) override;
    HRESULT DeleteAll() override;
    // Copies a file or a folder (with everything in it) into this folder,
    // asking before an existing item is replaced. S_FALSE when the user
    // skipped it.
    HRESULT CopyEx(ISystemInfo* source, IProgress* progress) override;

private:
    HRESULT CopyFolderIn(IDirectoryInfo* source, IProgress* progress, const std::string& name);
    HRESULT CopyFileIn(IFileInfo* source, IProgress* progress, const std::string& name);
    // Overwrite question: the prompt's Run answer (0 OK, 1 Cancel, 2 Rename).
    HRESULT AskReplace(const std::string& name, int32_t buttons);
    void TellCannotCreate(const std::string& name);
};

class BaseFileObject : public IFileInfo, public IPromptAdvise {
public:
    BaseFileObject(std::filesystem::path path, IPrompt* prompt);
    BaseFileObject(const BaseFileObject&) = delete;
    BaseFileObject& operator=(const BaseFileObject&) = delete;

    HRESULT QueryInterface(REFIID riid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT Advise(IPrompt* prompt) override;

    HRESULT GetName(BSTR* name) override;
    HRESULT GetPath(BSTR* path) override;
    HRESULT GetIcon(BSTR* icon) override;
    HRESULT GetAttributes(int32_t* attributes) override;
    HRESULT SetName(LPCOLESTR name) override;
    HRESULT GetSize(ULONG* size) override;
    // The text after the last dot of the name; E_FAIL without one.
    HRESULT GetTypeName(BSTR* type) override;
    HRESULT GetModifiedTime(SYSTEMTIME* time) override;
    HRESULT CopyTo(LPCOLESTR path) override;

    std::string Name() const { return path_.filename().string(); }

protected:
    virtual ~BaseFileObject() = default;
    std::filesystem::path path_;

private:
    std::atomic<int32_t> refs_{0};
    com::Ptr<IPrompt> prompt_;
};

// Items that are neither folders nor regular files (devices, sockets...).
class SystemFileObject final : public BaseFileObject {
public:
    using BaseFileObject::BaseFileObject;
    HRESULT GetFlags(int32_t* flags) override;
};

class FileObject final : public BaseFileObject {
public:
    using BaseFileObject::BaseFileObject;
    HRESULT GetFlags(int32_t* flags) override;
    HRESULT GetAttributes(int32_t* attributes) override;
    HRESULT SetName(LPCOLESTR name) override;
    // 0xFFFFFFFF for a file of 4 GB or more, or one that is gone.
    HRESULT GetSize(ULONG* size) override;
    HRESULT GetModifiedTime(SYSTEMTIME* time) override;
    // Copies the file to `path` (replacing it only once the copy is complete).
    HRESULT CopyTo(LPCOLESTR path) override;
};

}  // namespace nerabell
