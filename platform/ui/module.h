#pragma once
// A module: the program or a library, with the resources the code asks for by
// number. Resources are C++ tables that the module's owner registers at start.

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/os/stringtable.h"
#include "platform/ui/dialogres.h"
#include "platform/ui/menures.h"

namespace owl {

class TDib;

// A resource named by number (the only form the system uses).
struct TResId {
    int Id = 0;
    TResId() = default;
    TResId(int id) : Id(id) {}
    operator int() const { return Id; }
};

class TModule {
public:
    // strings: the module's string table (the program's own when null).
    explicit TModule(const std::string& name, const os::ResourceModule* strings = nullptr);
    virtual ~TModule();
    TModule(const TModule&) = delete;
    TModule& operator=(const TModule&) = delete;

    const std::string& GetName() const { return Name; }
    // The file the module was loaded from (the running program for the program's module).
    std::string GetModuleFileName() const;
    void SetModuleFileName(const std::string& path) { FileName = path; }

    // String table: entries added here first, then the module's table; false
    // when the entry does not exist.
    void AddString(unsigned id, const std::string& text) { Strings[id] = text; }
    // The handle the string loaders of the system take.
    HINSTANCE GetInstance() const { return StringTable ? StringTable : os::ProgramModule(); }
    bool LoadString(unsigned id, std::string& out) const;

    void AddDialog(int id, TDialogRes res) { Dialogs[id] = std::move(res); }
    const TDialogRes* FindDialog(int id) const;

    // Bitmap resources: a PNG file per number, or a picture the program
    // draws itself (which wins when a number has both).
    void AddBitmap(int id, const std::string& pngPath) { Bitmaps[id] = pngPath; }
    void AddBitmap(int id, const TDib& picture);
    const std::string* FindBitmap(int id) const;
    // A copy of the bitmap with this number; null when the module has none
    // or its file cannot be read.
    std::unique_ptr<TDib> LoadBitmap(int id) const;

    void AddMenu(int id, TMenuRes res) { Menus[id] = std::move(res); }
    const TMenuRes* FindMenu(int id) const;

    // Shows an error text in a message box owned by the main window; the box's
    // result is returned.
    virtual int Error(const std::string& text, unsigned captionId, unsigned promptId);
    virtual void Error(int errorCode);

private:
    std::string Name;
    std::string FileName;
    const os::ResourceModule* StringTable;
    std::map<unsigned, std::string> Strings;
    std::map<int, TDialogRes> Dialogs;
    std::map<int, TMenuRes> Menus;
    std::map<int, std::string> Bitmaps;
    std::map<int, std::shared_ptr<const TDib>> Pictures;
};

// The program's own module (the application once one exists).
TModule& ProgramModule();
void SetProgramModule(TModule* module);

}  // namespace owl
