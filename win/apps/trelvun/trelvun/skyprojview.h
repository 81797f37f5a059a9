#pragma once
// The project's view without a window of its own: it stands for the project
// client among the project document's views, so that the project's windows
// close with the project.

#include "platform/ui/docview.h"

namespace owl {
class TMDIClient;
}

class VSkyvaneProjectView : public owl::TView {
public:
    static const char* StaticName() { return "MDI Client Project View"; }

    // client: the frame's MDI client, which holds the project's windows.
    VSkyvaneProjectView(owl::TDocument& document, owl::TMDIClient& client);
    // Closes every MDI child of the client (Close All, 24365) when it has a window.
    ~VSkyvaneProjectView() override;

    const char* GetViewName() override { return StaticName(); }
    owl::TWindow* GetWindow() override { return nullptr; }
    bool SetDocTitle(const char*, int) override { return false; }
    // The is-this-your-window question (view notification 8): the client's window is.
    bool VnIsWindow(owl::TParam2 window) const;

private:
    owl::TMDIClient& client_;
};
