#pragma once
// The Az./El. table on the screen: a list of the table's text lines over a
// project's epochs. Saving writes the table folded to 76 characters (78
// columns), as printing does.
//
// For the program around it:
//   auto* view = new VEpochAzElView(projectDoc, parent, project, epochs, projection);
//       a view of the project document in a child window of `parent`; it
//       fills itself when created and again at the document's notifications
//       (100 to 105, 108, 109); it answers command 142 (obstructions), shows
//       speed menu 114 on a right click and its texts in the status panes;
//       Print (24337) shows the print dialog and prints the folded table;
//   view->SaveFolded(path)            the text file;
//   view->PrintToPdf(path, error)     the printout;
//   view->SetSaveProject(callback)    Save As to a project file (".OVB").

#include <functional>
#include <string>

#include "win/apps/trelvun/epoch/azeltext.h"
#include "win/apps/trelvun/epoch/plots/plotstatus.h"
#include "win/owlext/txtlview/txtlview.h"

class VEpochAzElView : public VTextListView {
public:
    VEpochAzElView(owl::TDocument& document, owl::TWindow* parent, VEpochProjectAbstract& project,
                   VEpochDocument& epochs, const VProjectionConversionHelper& projection);

    // The project's file (empty for a new project) and how to save the project.
    void SetProjectPath(std::string path) { projectPath_ = std::move(path); }
    void SetSaveProject(std::function<bool(const char* path)> save) { saveProject_ = std::move(save); }

    // Reads the project again; false (and a message) when the epochs cannot be had.
    bool Rebuild();
    bool GetShowObstructions() const { return showObstructions_; }
    bool HasObstructions() const { return hasObstructions_; }
    // Obstructions marked and left out of the counts (command 142).
    void SetShowObstructions(bool show);

    // The folded table; false when it cannot be built or written.
    bool SaveFolded(const std::string& path);
    bool PrintToPdf(const std::string& path, std::string& error);

    void SetupWindow() override;
    bool Find(owl::TEventInfo& info) override;
    void EvRButtonDown(unsigned modKeys, const owl::TPoint& point) override;
    void EvMouseMove(unsigned modKeys, const owl::TPoint& point) override;
    bool SaveToFile(const char* path, std::ios::openmode mode) override;
    void GetFilterDescription(char* buffer, int size) override;
    void GetFilterPattern(char* buffer, int size) override;
    void GetDefaultFileName(char* buffer, int size) override;
    void GetOtherExtension(char* buffer, int size) override;
    bool SaveOtherFormat(const char* path) override;

private:
    bool BuildText(VAzElText& text);
    void CmObstructions();
    void CeObstructions(owl::TCommandEnabler& ce);
    void CmPrint();
    void CmPrintSetup();
    // The inputs changed: obstructions used exactly when the site has some.
    bool VnInputsChanged(owl::TParam2);
    bool VnRebuild(owl::TParam2);
    bool VnQueryOpen(owl::TParam2 command);

    VEpochProjectAbstract& project_;
    VEpochDocument& epochs_;
    const VProjectionConversionHelper& projection_;
    std::string projectPath_;
    std::function<bool(const char*)> saveProject_;
    bool showObstructions_ = true;
    bool hasObstructions_ = false;
    VPlotStatusTexts status_;
};
