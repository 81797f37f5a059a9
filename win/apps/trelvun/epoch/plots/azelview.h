#pragma once
// The Az./El. table on the screen: a list of the table's text lines over a
// project's epochs. Saving writes the table folded to 76 characters (78
// columns), as printing does.
//
// For the program around it:
//   auto* view = new VEpochAzElView(projectDoc, parent, project, epochs, projection);
//       a child window of `parent`; it fills itself when created; after any
//       change of the project, the settings or the time format, call Rebuild();
//   view->SaveFolded(path)            the text file;
//   view->PrintToPdf(path, error)     the printout;
//   view->SetSaveProject(callback)    Save As to a project file (".OVB").

#include <functional>
#include <string>

#include "win/apps/trelvun/epoch/azeltext.h"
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
    bool SaveToFile(const char* path, std::ios::openmode mode) override;
    void GetFilterDescription(char* buffer, int size) override;
    void GetFilterPattern(char* buffer, int size) override;
    void GetDefaultFileName(char* buffer, int size) override;
    void GetOtherExtension(char* buffer, int size) override;
    bool SaveOtherFormat(const char* path) override;

private:
    bool BuildText(VAzElText& text);

    VEpochProjectAbstract& project_;
    VEpochDocument& epochs_;
    const VProjectionConversionHelper& projection_;
    std::string projectPath_;
    std::function<bool(const char*)> saveProject_;
    bool showObstructions_ = true;
    bool hasObstructions_ = false;
};
