#pragma once
// The Az./El. table: a list of the table's text lines over a project's
// epochs, in three classes as every view of the program: the screen view
// (VEpochAzElView, made as its printable form VAzElPrintableView) and the
// print view (VAzElPrintView, azelprint.h) that prints and saves the table
// folded to 76 characters (78 columns). VEpochAzElDoc is the table's own
// document: it holds nothing; the views read the project.
//
// For the program around it:
//   auto* view = new VAzElPrintableView(tableDoc, parent, project, epochs, projection);
//       a view in a child window of `parent`; it fills itself when created
//       and again at the project's notifications (100 to 105, 108, 109); it
//       answers command 142 (obstructions), shows speed menu 114 on a right
//       click and its texts in the status panes; Print (24337) shows the print
//       dialog and prints the print view's folded table;
//   view->SaveFolded(path)            the text file, through a hidden print view;
//   view->PrintToPdf(path, error)     the printout, through a hidden print view;
//   view->SetSaveProject(callback)    Save As to a project file (".OVB").

#include <string>

#include "platform/ui/docview.h"
#include "win/apps/trelvun/epoch/azeltext.h"
#include "win/apps/trelvun/epoch/plots/plotstatus.h"
#include "win/apps/trelvun/epoch/plots/skytextview.h"
#include "win/owlext/print/prtsrv.h"

// The document the table's views belong to; it holds nothing and always opens.
class VEpochAzElDoc : public owl::TDocument {
public:
    explicit VEpochAzElDoc(owl::TDocument* parent = nullptr) : owl::TDocument(parent) {}
    bool Open(int, const char* = nullptr) override { return true; }
};

class VEpochAzElView : public VSkyvaneTextView {
public:
    VEpochAzElView(owl::TDocument& document, owl::TWindow* parent, VEpochProjectAbstract& project,
                   VEpochDocument& epochs, const VProjectionConversionHelper& projection);

    // The project's file (empty for a new project).
    void SetProjectPath(std::string path) { projectPath_ = std::move(path); }

    // Reads the project again; false (and a message) when the epochs cannot be had.
    bool Rebuild();
    bool GetShowObstructions() const { return showObstructions_; }
    bool HasObstructions() const { return hasObstructions_; }
    // Obstructions marked and left out of the counts (command 142).
    void SetShowObstructions(bool show);

    // The folded table, written by a hidden print view; false when it cannot
    // be built or written.
    bool SaveFolded(const std::string& path);
    bool PrintToPdf(const std::string& path, std::string& error);

    // The window keeps its own caption.
    bool SetDocTitle(const char*, int) override { return false; }
    void SetupWindow() override;
    bool Find(owl::TEventInfo& info) override;
    void EvRButtonDown(unsigned modKeys, const owl::TPoint& point) override;
    void EvMouseMove(unsigned modKeys, const owl::TPoint& point) override;
    bool SaveToFile(const char* path, std::ios::openmode mode) override;
    void GetFilterDescription(char* buffer, int size) override;
    void GetFilterPattern(char* buffer, int size) override;
    void GetDefaultFileName(char* buffer, int size) override;

protected:
    // Folds the wide tables of a freshly built text; the screen shows them whole.
    virtual void FoldTables(VAzElText&) {}
    // A print view of this table (the same document, project and obstruction
    // setting) in a hidden window of `parent`, created; the caller deletes it.
    class VAzElPrintView* MakePrintView(owl::TWindow* parent, const std::string& title);

    VEpochProjectAbstract& project_;
    VEpochDocument& epochs_;
    const VProjectionConversionHelper& projection_;
    std::string projectPath_;
    bool showObstructions_ = true;
    bool hasObstructions_ = false;

private:
    bool BuildText(VAzElText& text);
    void CmObstructions();
    void CeObstructions(owl::TCommandEnabler& ce);
    void CmPrintSetup();
    // The inputs changed: obstructions used exactly when the site has some.
    bool VnInputsChanged(owl::TParam2);
    bool VnRebuild(owl::TParam2);
    bool VnQueryOpen(owl::TParam2 command);

    VPlotStatusTexts status_;
};

// The table on the screen: Print makes a print view of it.
class VAzElPrintableView : public VEpochAzElView, public VPrintableWindowAbstract {
public:
    using VEpochAzElView::VEpochAzElView;

    // The print view, hidden, titled with the table's caption.
    owl::TWindow* CreatePrintWindow() override;
    bool Find(owl::TEventInfo& info) override;

private:
    void CmPrint();
};
