#pragma once
// The editor of one cell of the local grid's coordinate table. Tab and
// Shift+Tab (when the text is unchanged or valid), F2 and Escape are not the
// edit's: they go to its owner, which ends the edit, moves to the next or
// previous cell, or cancels; every other key is the edit's own.

#include <functional>

#include "win/owlext/combo/vedit.h"

class VPopupEdit : public VEdit {
public:
    enum class TKey { Tab, BackTab, F2, Escape };
    using TForward = std::function<void(TKey key)>;

    VPopupEdit(owl::TWindow* parent, int resourceId, unsigned textLimit, TForward forward);

    void SetupWindow() override;
    // A key pressed in the edit; true when it went to the owner.
    bool KeyDown(int wxKeyCode, bool shift);

private:
    TForward forward_;
};
