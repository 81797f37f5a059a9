#pragma once
// The program's text views: a list of text lines whose Save As offers, as its
// second file type, the project itself.

#include <functional>

#include "win/owlext/txtlview/txtlview.h"

class VSkyvaneTextView : public VTextListView {
public:
    // document: the project document the view shows.
    VSkyvaneTextView(owl::TDocument& document, owl::TWindow* parent);

    // How the program saves its project under a new path (the frame's Save
    // As: the project's folder, its title and the recent list follow).
    void SetSaveProject(std::function<bool(const char* path)> save) { saveProject_ = std::move(save); }

    void GetOtherFilter(char* buffer, int size) override;
    void GetOtherExtension(char* buffer, int size) override;
    // Saves the project under path; false when it was not saved.
    bool SaveOtherFormat(const char* path) override;

private:
    std::function<bool(const char*)> saveProject_;
};
