#pragma once
// The question "is this command available now?", asked of the command's
// handlers before a menu opens and while the program idles (tool-bar buttons,
// status-bar command gadgets).

#include <string>

#include "platform/ui/defs.h"

namespace owl {

class TCommandEnabler {
public:
    TCommandEnabler(unsigned id, HWND receiver = nullptr) : Id(id), Receiver(receiver) {}
    virtual ~TCommandEnabler() = default;

    unsigned GetId() const { return Id; }
    HWND GetReceiver() const { return Receiver; }

    virtual void Enable(bool enable = true) {
        Enabled = enable;
        Handled = true;
    }
    virtual void SetText(const std::string& text) { Text = text; }
    virtual void SetCheck(int state) { Check = state; }

    bool IsEnabled() const { return Enabled; }
    bool WasHandled() const { return Handled; }
    int GetCheck() const { return Check; }

    enum { Unchecked = 0, Checked = 1, Indeterminate = 2 };

protected:
    unsigned Id;
    HWND Receiver;
    bool Enabled = true;
    bool Handled = false;
    int Check = -1;
    std::string Text;
};

}  // namespace owl
