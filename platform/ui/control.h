#pragma once
// The base of the standard controls: a child window made either by the layer
// (position and size given) or by its parent dialog's resource (id given).

#include "platform/ui/window.h"

namespace owl {

class TControl : public TWindow {
public:
    TControl(TWindow* parent, int id, const std::string& title, int x, int y, int w, int h,
             TModule* module = nullptr);
    // Bound to the control with this id in the parent dialog's resource.
    TControl(TWindow* parent, int resourceId, TModule* module = nullptr);

protected:
    bool PaintsItself() const override { return false; }
    wxPoint Position() const;
    wxSize Extent() const;
};

}  // namespace owl
