/*
 * Lets a status-bar gadget act as a command button. The gadget wraps itself in an enabler and
 * passes that to its target window; an Enable call made there comes back through the enabler and
 * switches the gadget. A press inside the gadget sends its id to the target as a command. Target
 * and gadget are asserted at construction and used unchecked later.
 */
#include "win/owlext/gadgets/gadgcmd.h"

#include "indep/except/vxbase.h"

using namespace owl;

namespace {
const char* const kSource = "win/owlext/gadgets/gadgcmd";
}

TGadgetUpdate::TGadgetUpdate(int id, TBorderStyle style, TAlign align, int numChars, const char* text)
    : TTextGadget(id, style, align, numChars, text) {}

void TGadgetUpdate::SetText(const char* text) {
    if (text)
        TTextGadget::SetText(text);
}

TGadgetCommand::TGadgetCommand(TWindow* target, int id, TBorderStyle style, TAlign align, int numChars,
                               const char* text)
    : TGadgetUpdate(id, style, align, numChars, text), target_(target) {
    if (!target_)
        vThrowAssert(kSource, __LINE__);
}

void TGadgetCommand::CommandEnable() {
    // Id 0 stands for no command here, so the gadget is disabled without asking the target.
    if (GetId() == 0) {
        SetEnabled(false);
        return;
    }
    // The enabler lives on the stack, so it is valid only during the direct HandleMessage call.
    TGadgetCommandEnabler ce(target_->GetHandle(), this);
    target_->HandleMessage(WM_COMMAND_ENABLE, 0, reinterpret_cast<TParam2>(&ce));
}

void TGadgetCommand::LButtonDown(unsigned modKeys, const TPoint& point) {
    TGadgetUpdate::LButtonDown(modKeys, point);
    if (PtIn(point))
        target_->HandleMessage(WM_COMMAND, static_cast<unsigned>(GetId()), 0);
}

TGadgetCommandEnabler::TGadgetCommandEnabler(HWND receiver, TGadget* gadget)
    : TCommandEnabler(gadget ? static_cast<unsigned>(gadget->GetId()) : 0, receiver), gadget_(gadget) {
    if (!gadget_)
        vThrowAssert(kSource, __LINE__);
}

void TGadgetCommandEnabler::Enable(bool enable) {
    TCommandEnabler::Enable(enable);
    gadget_->SetEnabled(enable);
}

void TGadgetCommandEnabler::SetText(const std::string&) { vThrowAssert(kSource, __LINE__); }

void TGadgetCommandEnabler::SetCheck(int) {}
