#pragma once
// The dialogs' messenger: the rules' questions as message boxes (caption
// "Projection Management") and the delete confirmation as its dialog.

#include "platform/ui/window.h"
#include "win/project/rules/prjtexts.h"

class VWindowMessenger : public VProjMessenger {
public:
    explicit VWindowMessenger(owl::TWindow* owner) : owner_(owner) {}
    int Ask(uint32_t id, const std::string& text, VAskKind kind, VAskButtons buttons) override;
    bool ConfirmDelete(const std::string& subject, const std::vector<std::string>& names,
                       const std::string& second) override;

private:
    owl::TWindow* owner_;
};
