/*
 * Finds a module's resources by number and shows its errors in message boxes. The Find methods
 * return pointers into the module's own maps, or null, while LoadBitmap gives the caller a
 * separate picture. A global pointer names the program's module, with a fallback when none is set.
 */
#include "platform/ui/module.h"

#include <climits>
#include <unistd.h>

#include "platform/ui/bitmap.h"
#include "platform/ui/messagebox.h"

namespace owl {

namespace {
TModule* programModule = nullptr;
}

TModule::TModule(const std::string& name, const os::ResourceModule* strings) : Name(name), StringTable(strings) {}

TModule::~TModule() {
    // Keeps ProgramModule from returning a destroyed module; another module's registration is left
    // alone.
    if (programModule == this)
        programModule = nullptr;
}

std::string TModule::GetModuleFileName() const {
    if (!FileName.empty())
        return FileName;
    char buf[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    // readlink adds no terminating zero, so the length comes from its result; a failure gives an
    // empty name.
    return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
}

bool TModule::LoadString(unsigned id, std::string& out) const {
    auto it = Strings.find(id);
    if (it != Strings.end()) {
        out = it->second;
        return true;
    }
    HINSTANCE table = GetInstance();
    const char* text = table ? table->FindString(id) : nullptr;
    // out stays untouched on failure, which Error relies on to keep the module's name as caption.
    if (!text)
        return false;
    out = text;
    return true;
}

const TDialogRes* TModule::FindDialog(int id) const {
    auto it = Dialogs.find(id);
    return it == Dialogs.end() ? nullptr : &it->second;
}

const std::string* TModule::FindBitmap(int id) const {
    auto it = Bitmaps.find(id);
    return it == Bitmaps.end() ? nullptr : &it->second;
}

void TModule::AddBitmap(int id, const TDib& picture) { Pictures[id] = std::make_shared<const TDib>(picture); }

std::unique_ptr<TDib> TModule::LoadBitmap(int id) const {
    // Copied so that the caller can change its bitmap without altering the registered one.
    if (auto it = Pictures.find(id); it != Pictures.end())
        return std::make_unique<TDib>(*it->second);
    const std::string* path = FindBitmap(id);
    return path ? TDib::Load(*path) : nullptr;
}

const TMenuRes* TModule::FindMenu(int id) const {
    auto it = Menus.find(id);
    return it == Menus.end() ? nullptr : &it->second;
}

int TModule::Error(const std::string& text, unsigned captionId, unsigned promptId) {
    std::string caption = Name, prompt;
    if (captionId)
        LoadString(captionId, caption);
    std::string body = text;
    // The prompt follows the text after an empty line, and a nonzero promptId asks for Yes and No
    // instead of OK.
    if (promptId && LoadString(promptId, prompt))
        body += "\n\n" + prompt;
    return MessageBox(nullptr, body, caption,
                      (promptId ? MB_YESNO : MB_OK) | MB_ICONERROR | MB_TASKMODAL);
}

void TModule::Error(int errorCode) {
    MessageBox(nullptr, "Error " + std::to_string(errorCode) + " in " + Name, Name,
               MB_OK | MB_ICONERROR | MB_TASKMODAL);
}

TModule& ProgramModule() {
    static TModule fallback("program");
    return programModule ? *programModule : fallback;
}

// Only the pointer is kept, not ownership; null brings back the fallback.
void SetProgramModule(TModule* module) { programModule = module; }

}  // namespace owl
