#include "platform/ui/control.h"

#include <wx/wx.h>

namespace owl {

TControl::TControl(TWindow* parent, int id, const std::string& title, int x, int y, int w, int h,
                   TModule* module)
    : TWindow(parent, title, module) {
    Attr.Id = id;
    Attr.X = x;
    Attr.Y = y;
    Attr.W = w;
    Attr.H = h;
    Attr.Style = WS_CHILD | WS_VISIBLE;
}

TControl::TControl(TWindow* parent, int resourceId, TModule* module) : TWindow(parent, {}, module) {
    Attr.Id = resourceId;
    Attr.Style = WS_CHILD | WS_VISIBLE;
    SetFlag(wfFromResource);
}

wxPoint TControl::Position() const { return wxPoint(Attr.X, Attr.Y); }
wxSize TControl::Extent() const { return wxSize(Attr.W > 0 ? Attr.W : -1, Attr.H > 0 ? Attr.H : -1); }

}  // namespace owl
