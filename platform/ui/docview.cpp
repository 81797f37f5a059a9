/*
 * Keeps documents, views and the document manager linked. A view enters itself in its document
 * when constructed and leaves when destroyed, while a dying document clears the pointer its views
 * hold, so either may go first. Titles and notifications travel from the document to its views in
 * the order they were attached. The manager matches a path to a template, has it construct the
 * document, opens that when there is a path, and only then takes it into the list that owns it.
 */
#include "platform/ui/docview.h"

#include <algorithm>
#include <cstring>

#include <wx/wx.h>

#include "platform/ui/application.h"
#include "platform/ui/menudescr.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/window.h"

namespace owl {

namespace {
// Entry i names property i + 1, because the enum starts at 0 with PrevProperty, so the order must
// follow the enum: DocTitle is 5 and sits at BaseNames[4].
const char* const BaseNames[] = {"DocumentClass", "TemplateName", "ViewCount", "StoragePath", "DocTitle"};

// Cuts the text to textLen - 1 bytes to leave room for the terminator, which the returned length
// leaves out: "TDocument" into 5 bytes gives "TDoc" and 4.
int CopyText(const std::string& s, void* dest, int textLen) {
    if (!dest || textLen <= 0)
        return 0;
    int n = std::min(static_cast<int>(s.size()), textLen - 1);
    std::memcpy(dest, s.data(), static_cast<size_t>(n));
    static_cast<char*>(dest)[n] = '\0';
    return n;
}
}  // namespace

// The parent holds a plain pointer and does not own the child. The child's destructor takes it out
// again, so the parent must still exist then.
TDocument::TDocument(TDocument* parent) : ParentDoc(parent) {
    if (ParentDoc)
        ParentDoc->ChildDocs.push_back(this);
}

TDocument::~TDocument() {
    // Views belong to their windows; they must not point here any more.
    for (TView* v : Views)
        v->Doc = nullptr;
    if (ParentDoc)
        ParentDoc->ChildDocs.erase(std::remove(ParentDoc->ChildDocs.begin(), ParentDoc->ChildDocs.end(), this),
                                   ParentDoc->ChildDocs.end());
}

int TDocument::FindProperty(const char* name) {
    if (!name)
        return 0;
    for (int i = 0; i < NextProperty - 1; ++i)
        if (std::strcmp(name, BaseNames[i]) == 0)
            return i + 1;
    return 0;
}

int TDocument::PropertyFlags(int index) {
    switch (index) {
    case DocumentClass:
    case TemplateName:
    case ViewCount: return pfGetText | pfConstant;
    case StoragePath:
    case DocTitle: return pfGetText | pfSettable;
    default: return 0;
    }
}

const char* TDocument::PropertyName(int index) {
    return index > PrevProperty && index < NextProperty ? BaseNames[index - 1] : nullptr;
}

int TDocument::GetProperty(int index, void* dest, int textLen) {
    switch (index) {
    case DocumentClass: return CopyText("TDocument", dest, textLen);
    case TemplateName: return CopyText("", dest, textLen);
    case ViewCount:
        // A textLen of 0 asks for the binary form, which only the view count has; the text
        // properties then return 0 from CopyText.
        if (textLen == 0 && dest) {
            int n = static_cast<int>(Views.size());
            std::memcpy(dest, &n, sizeof n);
            return sizeof n;
        }
        return CopyText(std::to_string(Views.size()), dest, textLen);
    case StoragePath: return CopyText(DocPath, dest, textLen);
    case DocTitle: return CopyText(Title, dest, textLen);
    default: return 0;
    }
}

bool TDocument::SetProperty(int index, const void* src) {
    if (!src)
        return false;
    // Goes through the virtual setter, so a new title also reaches the views.
    if (index == DocTitle) {
        SetTitle(static_cast<const char*>(src));
        return true;
    }
    if (index == StoragePath)
        return SetDocPath(static_cast<const char*>(src));
    return false;
}

bool TDocument::Open(int, const char* path) {
    if (path)
        SetDocPath(path);
    return true;
}

bool TDocument::Close() { return true; }
bool TDocument::Commit(bool) {
    Dirty = false;
    return true;
}
bool TDocument::Revert(bool) {
    Dirty = false;
    return true;
}

bool TDocument::CanClose() {
    for (TDocument* child : ChildDocs)
        if (!child->CanClose())
            return false;
    return true;
}

void TDocument::SetTitle(const std::string& title) {
    Title = title;
    int i = 0;
    // A lone view gets index 0; three views get 1, 2 and 3.
    for (TView* v : Views)
        v->SetDocTitle(title.c_str(), Views.size() > 1 ? ++i : 0);
}

bool TDocument::SetDocPath(const std::string& path) {
    DocPath = path;
    return true;
}

bool TDocument::NotifyViews(int event, TParam2 item, TView* exclude) {
    bool all = true;
    // Handlers must not attach or destroy views of this document, since the loop walks Views
    // itself.
    for (TView* v : Views) {
        if (v == exclude)
            continue;
        // The call stands before "&& all", so a view still gets the message after an earlier one
        // answered 0. Views without a window do not affect the result.
        if (TWindow* w = v->GetWindow())
            all = w->HandleMessage(WM_VIEWNOTIFY, static_cast<TParam1>(event), item) != 0 && all;
    }
    return all;
}

TView::TView(TDocument& doc) : Doc(&doc), ViewId(GetNextViewId()) { doc.Views.push_back(this); }

void TView::SetViewMenu(TMenuDescr* menu) { ViewMenu.reset(menu); }

TView::~TView() {
    if (Doc)
        Doc->Views.erase(std::remove(Doc->Views.begin(), Doc->Views.end(), this), Doc->Views.end());
}

unsigned TView::GetNextViewId() {
    static unsigned next = 0x7C00;
    return next++;
}

bool TView::SetDocTitle(const char*, int) { return false; }

int TView::FindProperty(const char* name) {
    if (name && std::strcmp(name, "View Class") == 0)
        return 1;
    if (name && std::strcmp(name, "View Name") == 0)
        return 2;
    return 0;
}

int TView::PropertyFlags(int index) { return index == 1 || index == 2 ? pfGetText | pfConstant : 0; }

TDocTemplate::TDocTemplate(const std::string& description, const std::string& filter, const std::string& dir,
                           const std::string& ext, long flags)
    : Description(description), Filter(filter), Directory(dir), Ext(ext), Flags(flags) {}

// Compares only the part after the last slash, without regard to case: with the filter "*.txt;
// *.md", "/a/Notes.TXT" becomes "notes.txt" and matches the first pattern.
bool TDocTemplate::IsMyKindOfDoc(const std::string& path) const {
    wxString name = wxString::FromUTF8(path).AfterLast('/');
    wxString patterns = wxString::FromUTF8(Filter);
    for (wxString p : wxSplit(patterns, ';')) {
        p.Trim(true).Trim(false);
        if (!p.empty() && name.Lower().Matches(p.Lower()))
            return true;
    }
    return false;
}

TDocManager::TDocManager(int mode, TApplication* app) : Mode(mode), Application(app) {}

TDocManager::~TDocManager() = default;

void TDocManager::AddTemplate(std::unique_ptr<TDocTemplate> tpl) { Templates.push_back(std::move(tpl)); }

// The first match wins, so the order of AddTemplate calls decides between overlapping filters.
TDocTemplate* TDocManager::MatchTemplate(const std::string& path) {
    for (auto& t : Templates)
        if (t->IsMyKindOfDoc(path))
            return t.get();
    return nullptr;
}

TDocument* TDocManager::CreateDoc(TDocTemplate* tpl, const std::string& path, TDocument* parent, long) {
    if (!tpl)
        return nullptr;
    // In SDI mode every open document must agree before anything is constructed; one refusal
    // leaves them all in place.
    if (Mode == dmSDI)
        for (auto& d : Docs)
            if (!d->CanClose())
                return nullptr;
    std::unique_ptr<TDocument> doc(tpl->ConstructDoc(parent));
    if (!doc)
        return nullptr;
    doc->SetDocManager(this);
    if (!path.empty() && !doc->Open(0, path.c_str())) {
        PostDocError(*doc, 32504);
        return nullptr;
    }
    // The old documents go only now, so a failed open above leaves them in the list.
    if (Mode == dmSDI)
        Docs.clear();
    Docs.push_back(std::move(doc));
    return Docs.back().get();
}

bool TDocManager::CloseDoc(TDocument& doc) {
    if (!doc.CanClose() || !doc.Close())
        return false;
    // A document in the list is destroyed here, so the caller's reference must not be used after
    // true.
    Docs.erase(std::remove_if(Docs.begin(), Docs.end(), [&](auto& d) { return d.get() == &doc; }), Docs.end());
    return true;
}

bool TDocManager::CanClose() {
    for (auto& d : Docs)
        if (!d->CanClose())
            return false;
    return true;
}

unsigned TDocManager::PostDocError(TDocument& doc, unsigned stringId, unsigned choice) {
    std::string text = "Document error " + std::to_string(stringId);
    if (Application)
        Application->LoadString(stringId, text);
    TWindow* owner = Application ? Application->GetMainWindow() : nullptr;
    std::string caption = doc.GetTitle().empty() ? (Application ? Application->GetName() : "") : doc.GetTitle();
    return static_cast<unsigned>(MessageBox(owner, text, caption, choice | MB_ICONWARNING));
}

}  // namespace owl
