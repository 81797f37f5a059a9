#pragma once
// The project's view without a window of its own: it stands for the project
// client among the project document's views, so that the project's windows
// close with the project.

#include <functional>
#include <string>

#include "platform/ui/docview.h"
#include "platform/ui/window.h"

namespace owl {
class TMDIClient;
}

class VSkyvaneProjectView : public owl::TView {
public:
    static const char* StaticName() { return "MDI Client Project View"; }

    // client: the frame's MDI client, which holds the project's windows;
    // showSite: shows the name of the site tables' new selection in the status bar.
    VSkyvaneProjectView(owl::TDocument& document, owl::TMDIClient& client,
                        std::function<void(const std::string&)> showSite = {});
    // Closes every MDI child of the client (Close All, 24365) when it has a window.
    ~VSkyvaneProjectView() override;

    const char* GetViewName() override { return StaticName(); }
    // The project's notifications reach a view through a window: this one is
    // never shown and answers only the site selection.
    owl::TWindow* GetWindow() override { return &listener_; }
    bool SetDocTitle(const char*, int) override { return false; }
    // The is-this-your-window question (view notification 8): the client's window is.
    bool VnIsWindow(owl::TParam2 window) const;

private:
    class TListener : public owl::TWindow {
    public:
        explicit TListener(std::function<void(const std::string&)> showSite)
            : owl::TWindow(nullptr), showSite_(std::move(showSite)) {}
        bool Find(owl::TEventInfo& info) override;

    private:
        bool VnSelectionChanged(owl::TParam2 location);
        std::function<void(const std::string&)> showSite_;
    };

    owl::TMDIClient& client_;
    TListener listener_;
};
