#pragma once
// A status-bar text gadget that opens a pop-up list next to itself (the site
// list); it computes where that list goes.

#include "win/owlext/gadgets/gadgcmd.h"

class VGadgetDialog : public TGadgetUpdate {
public:
    VGadgetDialog(int id, TBorderStyle style, TAlign align, int numChars, const char* text);
    void LButtonDown(unsigned modKeys, const owl::TPoint& point) override;
    // The screen rectangle for a list of this many lines: above the gadget when
    // there is room, else below; kept inside the screen's right edge.
    virtual void GetPopupRect(owl::TRect& out, int lines);
};
