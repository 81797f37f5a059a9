#pragma once
// Documents, their views and the document manager. A document answers named
// properties (the property protocol), so that code can read a document's data
// without knowing its class.

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/defs.h"

namespace owl {

class TApplication;
class TDocManager;
class TMenuDescr;
class TView;
class TWindow;

// Property flags.
enum : int { pfGetText = 1, pfGetBinary = 2, pfConstant = 4, pfSettable = 8, pfUnknown = 16, pfHidden = 32 };

class TDocument {
public:
    // The base properties every document has.
    enum { PrevProperty = 0, DocumentClass, TemplateName, ViewCount, StoragePath, DocTitle, NextProperty };

    explicit TDocument(TDocument* parent = nullptr);
    virtual ~TDocument();
    TDocument(const TDocument&) = delete;
    TDocument& operator=(const TDocument&) = delete;

    // Property protocol: index by name (0 when unknown), flags and name by index.
    virtual int NumProperties() { return NextProperty - 1; }
    virtual int FindProperty(const char* name);
    virtual int PropertyFlags(int index);
    virtual const char* PropertyName(int index);
    // Copies the property into dest (textLen 0: binary of the property's own size);
    // returns the size copied, 0 when not available.
    virtual int GetProperty(int index, void* dest, int textLen = 0);
    virtual bool SetProperty(int index, const void* src);

    virtual bool Open(int mode, const char* path = nullptr);
    virtual bool Close();
    virtual bool Commit(bool force = false);
    virtual bool Revert(bool clear = false);
    virtual bool CanClose();
    virtual bool IsOpen() { return true; }
    bool IsDirty() const { return Dirty; }
    void SetDirty(bool dirty = true) { Dirty = dirty; }

    const std::string& GetTitle() const { return Title; }
    virtual void SetTitle(const std::string& title);
    const std::string& GetDocPath() const { return DocPath; }
    virtual bool SetDocPath(const std::string& path);
    TDocManager* GetDocManager() const { return DocManager; }
    void SetDocManager(TDocManager* manager) { DocManager = manager; }
    TDocument* GetParentDoc() const { return ParentDoc; }
    const std::vector<TView*>& GetViews() const { return Views; }
    const std::vector<TDocument*>& GetChildDocs() const { return ChildDocs; }

    // Sends a view notification to every view; false when one answered false.
    bool NotifyViews(int event, TParam2 item = 0, TView* exclude = nullptr);

private:
    friend class TView;
    std::string Title;
    std::string DocPath;
    bool Dirty = false;
    TDocManager* DocManager = nullptr;
    TDocument* ParentDoc;
    std::vector<TDocument*> ChildDocs;
    std::vector<TView*> Views;
};

class TView {
public:
    explicit TView(TDocument& doc);
    virtual ~TView();

    static unsigned GetNextViewId();
    unsigned GetViewId() const { return ViewId; }
    TDocument& GetDocument() const { return *Doc; }

    virtual const char* GetViewName() = 0;
    virtual TWindow* GetWindow() { return nullptr; }
    virtual bool SetDocTitle(const char* docName, int index);

    virtual int NumProperties() { return 2; }
    virtual int FindProperty(const char* name);
    virtual int PropertyFlags(int index);

    // The view keeps the menu descriptor (null: none); its frame merges it
    // once the program gives it to the frame.
    void SetViewMenu(TMenuDescr* menu);
    TMenuDescr* GetViewMenu() const { return ViewMenu.get(); }

protected:
    friend class TDocument;
    TDocument* Doc;
    unsigned ViewId;
    std::unique_ptr<TMenuDescr> ViewMenu;
};

// The notification numbers common to all views.
enum { vnViewOpened = 1, vnViewClosed = 2, vnDocOpened = 3, vnDocClosed = 4, vnCommit = 5, vnRevert = 6,
       vnIsDirty = 7, vnIsWindow = 8 };

class TDocTemplate {
public:
    TDocTemplate(const std::string& description, const std::string& filter, const std::string& dir,
                 const std::string& ext, long flags);
    virtual ~TDocTemplate() = default;
    virtual TDocument* ConstructDoc(TDocument* parent = nullptr) = 0;
    virtual TView* ConstructView(TDocument& doc) = 0;
    // Whether a path matches the template's filter patterns.
    bool IsMyKindOfDoc(const std::string& path) const;
    const std::string& GetDescription() const { return Description; }
    const std::string& GetFileFilter() const { return Filter; }
    const std::string& GetDefaultExt() const { return Ext; }
    long GetFlags() const { return Flags; }
    bool IsFlagSet(long flag) const { return (Flags & flag) != 0; }

private:
    std::string Description, Filter, Directory, Ext;
    long Flags;
};

enum : long { dtAutoDelete = 0x10000000, dtNoAutoView = 0x20000000, dtSingleView = 0x40000000, dtHidden = 0x1 };
enum : int { dmSDI = 1, dmMDI = 2 };

class TDocManager {
public:
    TDocManager(int mode, TApplication* app);
    virtual ~TDocManager();

    void AddTemplate(std::unique_ptr<TDocTemplate> tpl);
    TDocTemplate* MatchTemplate(const std::string& path);
    // Makes a document from a template for a path (empty: a new document).
    virtual TDocument* CreateDoc(TDocTemplate* tpl, const std::string& path, TDocument* parent = nullptr,
                                 long flags = 0);
    TApplication* GetApplication() const { return Application; }
    const std::vector<std::unique_ptr<TDocument>>& GetDocs() const { return Docs; }
    bool CloseDoc(TDocument& doc);
    virtual bool CanClose();
    // Reports a document error with a string of the application; returns the user's answer.
    virtual unsigned PostDocError(TDocument& doc, unsigned stringId, unsigned choice = MB_OK);

private:
    int Mode;
    TApplication* Application;
    std::vector<std::unique_ptr<TDocTemplate>> Templates;
    std::vector<std::unique_ptr<TDocument>> Docs;
};

}  // namespace owl
