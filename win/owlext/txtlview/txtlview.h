#pragma once
// Document views of the toolkit: a list of text lines that can be saved to a
// text file or a second format, a layout view whose decorations are child
// windows, and the program's document manager.

#include <ios>

#include "platform/ui/controls.h"
#include "platform/ui/docview.h"
#include "platform/ui/layoutwindow.h"
#include "win/owlext/filedlg/filedlg.h"

inline constexpr unsigned CM_FILESAVEAS = 24334;

class VTextListView : public owl::TListBox, public owl::TView {
public:
    VTextListView(owl::TDocument& doc, owl::TWindow* parent);

    const char* GetViewName() override { return "Text List View"; }
    owl::TWindow* GetWindow() override { return this; }
    bool SetDocTitle(const char* docName, int index) override;

    // Writes the lines, one per line; false (and nothing written) for an empty
    // list or a file that cannot be written.
    virtual bool SaveToFile(const char* path, std::ios::openmode mode);
    virtual void SaveAs();
    virtual void InitSaveData(owl::TOpenSaveDialog::TData* data, const char* filter);
    virtual void GetSaveFilter(char* buffer, int size);
    virtual void GetSaveTitle(char* buffer, int size);
    virtual void GetFilterDescription(char* buffer, int size) = 0;
    virtual void GetFilterPattern(char* buffer, int size) = 0;
    virtual void GetDefaultFileName(char* buffer, int size);
    virtual void GetInitialDirectory(char* buffer, int size);
    virtual void GetTextExtension(char* buffer, int size);
    // The dialog's second file type ("description|pattern"); none unless a subclass offers one.
    virtual void GetOtherFilter(char* buffer, int size);
    virtual void GetOtherExtension(char* buffer, int size) = 0;
    virtual bool SaveOtherFormat(const char* path) = 0;
    virtual void GetSaveErrorText(char* buffer, int size);
    virtual void GetSaveErrorCaption(char* buffer, int size);

    bool Find(owl::TEventInfo& info) override;

protected:
    // Saves the chosen path in the format its extension and the filter index ask for.
    void SaveChosen(const std::string& path, int filterIndex);
    void LoadText(unsigned id, char* buffer, int size);
};

class VLayoutView : public owl::TLayoutWindow, public owl::TView {
public:
    // The document must have a document manager.
    VLayoutView(owl::TDocument& doc, owl::TWindow* parent);

    const char* GetViewName() override { return "Layout View"; }
    owl::TWindow* GetWindow() override { return this; }
    bool SetDocTitle(const char* docName, int index) override;
    bool Find(owl::TEventInfo& info) override;
    // True when the window is this view's or one of its children's.
    bool VnIsWindow(owl::TParam2 window);
};

class VDocManager : public owl::TDocManager {
public:
    VDocManager(int mode, owl::TApplication* app, bool showOpenErrors);
    unsigned PostDocError(owl::TDocument& doc, unsigned stringId, unsigned choice = owl::MB_OK) override;

private:
    bool showOpenErrors_;
};
