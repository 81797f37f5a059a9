/*
 * Passes message box requests on to the window layer's own box.
 */
#include "win/winext/ui/msgboxwin.h"

#include "platform/ui/messagebox.h"

int VWindowMessageBoxPresenter::Show(os::HWND owner, const std::string& text, const std::string& caption,
                                     unsigned style) {
    return owl::MessageBox(owner, text, caption, style);
}

void vInstallWindowMessageBoxes() {
    // Static, because the installed pointer must outlive this call.
    static VWindowMessageBoxPresenter presenter;
    vSetMessageBoxPresenter(&presenter);
}
