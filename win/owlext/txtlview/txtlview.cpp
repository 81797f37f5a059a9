/*
 * Implements a list of text lines that can be saved, a layout view and a document manager that
 * holds back some errors. Save As collects its texts from overridable getters, runs the file
 * dialog, remembers the folder and lets SaveChosen pick the format; text then goes through
 * SaveToFile, anything else to the subclass's SaveOtherFormat. The default texts come from the
 * program's string table or, failing that, from a small table kept here.
 */
#include "win/owlext/txtlview/txtlview.h"

#include <cstring>
#include <filesystem>
#include <string>

#include "indep/except/pointer.h"
#include "indep/orlatec/srvdir.h"
#include "indep/orlatec/singletn.h"
#include "platform/os/atomicfile.h"
#include "platform/os/stringtable.h"
#include "platform/ui/application.h"
#include "win/winext/msgboxr.h"
#include "win/winext/vloadsz.h"

using namespace owl;

namespace {

const char* const kSource = "win/owlext/txtlview/txtlview";
// A line must be shorter than this: 1023 characters pass, 1024 are an assertion failure.
constexpr int kLineChars = 1024;

// The view's own texts, as a library carries its resources: the program's
// table need not repeat them, and may still override one by its number.
constexpr os::StringEntry kViewTexts[] = {
    {2101, "Save As"},
    {2106, ".TXT"},
    {2107, "*.txt"},
    {2111, "Could not write the file.  No save has been done."},
    {2116, "Save problem."},
};
static_assert(os::IdsAscend(kViewTexts), "the texts' numbers must ascend: lookups search the table");
const os::ResourceModule kViewModule{"txtlview", kViewTexts};

// A size of at least 1 leaves room for the terminator CopyCut writes. The caller passes its own
// line, so the failure points there and not here.
void CheckBuffer(char* buffer, int size, int line) {
    if (!buffer || size < 1)
        vThrowAssert(kSource, line);
}

// Needs a size of at least 1, or size - 1 would turn into a huge count. With size 16 and 18
// characters, 15 are copied and the terminator goes to index 15.
void CopyCut(char* buffer, int size, const std::string& text) {
    size_t n = std::min(text.size(), static_cast<size_t>(size - 1));
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
}

// The sizes are compared first because std::equal reads as many characters from b as a has. The
// casts keep negative char values away from tolower, where they are undefined.
bool SameExtension(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

VTextListView::VTextListView(TDocument& doc, TWindow* parent)
    : TListBox(parent, static_cast<int>(TView::GetNextViewId()), 0, 0, 0, 0), TView(doc) {
    // Without sorting the lines keep the order in which they were added, which is also the order
    // SaveToFile writes them in.
    Attr.Style &= ~LBS_SORT;
    Attr.Style |= WS_HSCROLL | LBS_NOINTEGRALHEIGHT;
}

// An index above 0 is appended, so "table" with index 2 gives "table:2".
bool VTextListView::SetDocTitle(const char* docName, int index) {
    if (!GetParent() || !docName)
        return false;
    std::string title = docName;
    if (index > 0)
        title += ":" + std::to_string(index);
    GetParent()->SetCaption(title);
    return true;
}

bool VTextListView::Find(TEventInfo& info) {
    // Built once and shared by all views of this class; events it does not match go on to the list
    // box.
    static const TResponseTable table{OnCommand(CM_FILESAVEAS, &VTextListView::SaveAs)};
    return table.Find(*this, info) || TListBox::Find(info);
}

// The module's own string wins, then this view's table; a number found in neither is left to
// iLoadSz with the module's instance. Text from the module is cut to fit the buffer.
void VTextListView::LoadText(unsigned id, char* buffer, int size) {
    CheckBuffer(buffer, size, __LINE__);
    std::string text;
    if (GetModule() && GetModule()->LoadString(id, text))
        CopyCut(buffer, size, text);
    else if (kViewModule.FindString(id))
        iLoadSz(buffer, size, id, &kViewModule);
    else
        iLoadSz(buffer, size, id, GetModule() ? GetModule()->GetInstance() : nullptr);
}

void VTextListView::GetSaveTitle(char* buffer, int size) { LoadText(2101, buffer, size); }
void VTextListView::GetDefaultFileName(char* buffer, int size) { LoadText(2107, buffer, size); }
void VTextListView::GetTextExtension(char* buffer, int size) { LoadText(2106, buffer, size); }
void VTextListView::GetSaveErrorText(char* buffer, int size) { LoadText(2111, buffer, size); }
void VTextListView::GetSaveErrorCaption(char* buffer, int size) { LoadText(2116, buffer, size); }

void VTextListView::GetInitialDirectory(char* buffer, int size) {
    CheckBuffer(buffer, size, __LINE__);
    buffer[0] = '\0';
}

void VTextListView::GetOtherFilter(char* buffer, int size) {
    CheckBuffer(buffer, size, __LINE__);
    buffer[0] = '\0';
}

// Joins description, pattern and the optional second type with bars. A part is added only whole:
// 18 characters, a bar, 5 more and the terminator need 25. The first part that does not fit ends
// the loop, so the second type never follows a missing pattern.
void VTextListView::GetSaveFilter(char* buffer, int size) {
    CheckBuffer(buffer, size, __LINE__);
    char description[128], pattern[128], other[128];
    GetFilterDescription(description, sizeof description);
    GetFilterPattern(pattern, sizeof pattern);
    GetOtherFilter(other, sizeof other);
    CopyCut(buffer, size, description);
    for (const char* part : {pattern, other}) {
        // Compares addresses to tell which part this is; only the second type is skipped when
        // empty.
        if (part == other && !*part) break;
        if (std::strlen(buffer) + 1 + std::strlen(part) + 1 > static_cast<size_t>(size)) break;
        std::strcat(buffer, "|");
        std::strcat(buffer, part);
    }
}

void VTextListView::InitSaveData(TOpenSaveDialog::TData* data, const char* filter) {
    if (!data || !filter)
        vThrowAssert(kSource, __LINE__);
    data->Flags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_NOREADONLYRETURN;
    data->Filter = filter;
    char name[512], folder[512];
    GetDefaultFileName(name, sizeof name);
    GetInitialDirectory(folder, sizeof folder);
    data->FileName = name;
    data->InitialDir = folder;
}

void VTextListView::SaveAs() {
    char filter[1024], title[64];
    GetSaveFilter(filter, sizeof filter);
    TOpenSaveDialog::TData data;
    InitSaveData(&data, filter);
    GetSaveTitle(title, sizeof title);
    VFileSaveDialog dlg(this, data, 0, title, GetModule());
    // Cancelling neither saves nor changes the remembered folder.
    if (dlg.Execute() != IDOK)
        return;
    std::filesystem::path chosen(data.FileName);
    VSingletonServerT<VDirectoryServer> directories;
    // Done before saving, so the folder is remembered even if the save then fails.
    directories->SetTextFileDirectory(chosen.parent_path().string().c_str());
    SaveChosen(data.FileName, data.FilterIndex);
}

// A typed extension that belongs to the other type overrides the filter. Otherwise filter 1 saves
// text, adding the text extension only if none was typed, and any other filter uses the second
// format and its extension.
void VTextListView::SaveChosen(const std::string& path, int filterIndex) {
    char textExt[256], otherExt[256];
    GetTextExtension(textExt, sizeof textExt);
    GetOtherExtension(otherExt, sizeof otherExt);
    std::filesystem::path p(path);
    std::string typed = p.extension().string();
    // Only the last extension is dropped: "a.b.dat" becomes "a.b".
    std::filesystem::path stem = p.parent_path() / p.stem();
    // Extensions compare without regard to case, as the file systems users come from do.
    if (filterIndex == 1) {
        if (!typed.empty() && SameExtension(typed, otherExt))
            SaveOtherFormat(path.c_str());
        else if (typed.empty())
            SaveToFile((stem.string() + textExt).c_str(), std::ios::out | std::ios::trunc);
        else
            SaveToFile(path.c_str(), std::ios::out | std::ios::trunc);
    } else {
        if (!typed.empty() && SameExtension(typed, textExt))
            SaveToFile(path.c_str(), std::ios::out | std::ios::trunc);
        else
            SaveOtherFormat((stem.string() + otherExt).c_str());
    }
}

bool VTextListView::SaveToFile(const char* path, std::ios::openmode mode) {
    if (!path)
        vThrowAssert(kSource, __LINE__);
    int count = GetCount();
    // Nothing to save: the file is left as it was.
    if (count <= 0)
        return false;
    std::string bytes;
    // The file is replaced as a whole, so appending means putting its present contents in front.
    // No other mode bit has an effect here.
    if (mode & std::ios::app)
        bytes = os::ReadWholeFile(path).value_or("");
    // The lines are gathered in memory first, so a line that is too long fails before the file is
    // touched.
    for (int i = 0; i < count; ++i) {
        std::string line = GetString(i);
        if (line.size() >= kLineChars)
            vThrowAssert(kSource, __LINE__);
        bytes += line;
        bytes += "\r\n";
    }
    if (os::SaveFileAtomically(path, bytes))
        return true;
    char text[256], caption[64];
    GetSaveErrorText(text, sizeof text);
    GetSaveErrorCaption(caption, sizeof caption);
    iMessageBox(nullptr, text, caption, os::MB_ICONWARNING, GetModule() ? GetModule()->GetInstance() : nullptr);
    return false;
}

VLayoutView::VLayoutView(TDocument& doc, TWindow* parent)
    : TLayoutWindow(parent, {},
                    VXCheckPtr(doc.GetDocManager(), kSource, __LINE__, kXKindNullPointer)->GetApplication()),
      TView(doc) {}

bool VLayoutView::SetDocTitle(const char* docName, int index) {
    if (!GetParent() || !docName)
        return false;
    GetParent()->SetCaption(index > 0 ? std::string(docName) + ":" + std::to_string(index) : docName);
    return true;
}

bool VLayoutView::Find(TEventInfo& info) {
    static const TResponseTable table{OnViewNotify(vnIsWindow, &VLayoutView::VnIsWindow)};
    return table.Find(*this, info) || TLayoutWindow::Find(info);
}

// The null check matters before the view is created, when its own handle could be null too and
// would match.
bool VLayoutView::VnIsWindow(TParam2 window) {
    HWND h = reinterpret_cast<HWND>(window);
    return h && (h == GetHandle() || IsChild(h));
}

VDocManager::VDocManager(int mode, TApplication* app, bool showOpenErrors)
    : TDocManager(mode, app), showOpenErrors_(showOpenErrors) {}

// Text 32504 is held back with result 1 unless open errors are wanted, and 32509 is always held
// back with result 0. Other numbers go to the base class.
unsigned VDocManager::PostDocError(TDocument& doc, unsigned stringId, unsigned choice) {
    if (stringId == 32504 && !showOpenErrors_)
        return 1;
    if (stringId == 32509)
        return 0;
    return TDocManager::PostDocError(doc, stringId, choice);
}
