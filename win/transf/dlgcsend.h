#pragma once
// The progress dialog of a send: the queue of files still to send.

#include <string>
#include <vector>

#include "win/transf/dlgcbase.h"

class TDialogCommSendFiles : public TDialogCommSendReceiveFiles {
public:
    // Files that cannot be read are left out of the queue, and the user is
    // told once.
    TDialogCommSendFiles(owl::TWindow* parent, std::string caption, const std::vector<std::string>& files);
    // How many files were left out.
    int Unreadable() const { return unreadable_; }

protected:
    void SetLabels() override;

private:
    int unreadable_ = 0;
};
