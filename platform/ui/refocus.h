#pragma once
// The field to which the focus must return: an edit that lost the focus with
// invalid contents records itself here and posts WM_CHILDINVALID to its
// parent; the parent passes the message back, and the edit then reports its
// error, takes the focus back and clears the record. While it is set, a tab
// page holding it cannot be left.

namespace owl {

class TWindow;

TWindow* PendingRefocus();
void SetPendingRefocus(TWindow* window);

}  // namespace owl
