#include "platform/ui/fittext.h"

#include <algorithm>
#include <typeinfo>
#include <vector>

#include <wx/bookctrl.h>
#include <wx/scrolwin.h>
#include <wx/wx.h>

#include "platform/ui/onscreen.h"

namespace owl {

namespace {

// Room a list leaves beside its entries: its frame and scroll bar.
constexpr int kListBeside = 28;
// Room a button needs either side of its text.
constexpr int kButtonBeside = 8;

int TextWidth(const wxWindow& w, const wxString& text) {
    int widest = 0;
    for (const wxString& line : wxSplit(text, '\n', '\0'))
        widest = std::max(widest, w.GetTextExtent(line).x);
    return widest;
}

// The width the control needs to show all it shows; 0 when it has no say.
int NeededWidth(wxWindow& c) {
    if (!c.IsShown())
        return 0;
    if (auto* label = dynamic_cast<wxStaticText*>(&c)) {
        // A text given more than one line's height is one the other platform
        // wraps: its width stays.
        const int line = c.GetCharHeight();
        if (label->GetLabel().empty() || (c.GetSize().y >= 2 * line && !label->GetLabel().Contains('\n')))
            return 0;
        return c.GetBestSize().x;
    }
    if (dynamic_cast<wxCheckBox*>(&c) || dynamic_cast<wxRadioButton*>(&c))
        return c.GetLabel().empty() ? 0 : c.GetBestSize().x;
    if (dynamic_cast<wxButton*>(&c)) {
        const wxString text = wxStripMenuCodes(c.GetLabel());
        return text.empty() ? 0 : TextWidth(c, text) + kButtonBeside;
    }
    if (auto* combo = dynamic_cast<wxComboBox*>(&c)) {
        int widest = TextWidth(c, combo->GetValue());
        for (unsigned i = 0; i < combo->GetCount(); ++i)
            widest = std::max(widest, TextWidth(c, combo->GetString(i)));
        return widest ? combo->GetSizeFromTextSize(widest).x : 0;
    }
    if (auto* list = dynamic_cast<wxListBox*>(&c)) {
        int widest = 0;
        for (unsigned i = 0; i < list->GetCount(); ++i)
            widest = std::max(widest, TextWidth(c, list->GetString(i)));
        return widest ? widest + kListBeside : 0;
    }
    if (auto* edit = dynamic_cast<wxTextCtrl*>(&c)) {
        if (edit->IsMultiLine() || edit->GetValue().empty())
            return 0;
        return edit->GetSizeFromTextSize(TextWidth(c, edit->GetValue())).x;
    }
    // A list that draws its own lines says what it needs by its minimum width.
    if (dynamic_cast<wxScrolledCanvas*>(&c))
        return std::max(0, c.GetMinSize().x);
    return 0;
}

bool IsFrame(wxWindow& c) {
    return dynamic_cast<wxStaticBox*>(&c) || dynamic_cast<wxBookCtrlBase*>(&c) || dynamic_cast<wxPanel*>(&c) ||
           (typeid(c) == typeid(wxWindow));
}

// Puts a column `by` wide into `container` at `x` (its client coordinates):
// what lies right of it moves; frames across it, and controls of the same
// right edge as the one that needs the room, grow; other controls across it
// move. Then the container's own parent does the same at the container's
// right edge, up to the top-level window, which grows.
void WidenAt(wxWindow& container, int x, int by) {
    for (wxWindow* child : container.GetChildren()) {
        if (child->IsTopLevel())
            continue;
        const wxRect r = child->GetRect();
        const int right = r.x + r.width;
        if (r.x >= x)
            child->Move(r.x + by, r.y);
        else if (right == x || (right > x && IsFrame(*child)))
            child->SetSize(r.x, r.y, r.width + by, r.height);
        else if (right > x)
            child->Move(r.x + by, r.y);
    }
    if (container.IsTopLevel()) {
        // Grown about its middle, so that a centred window stays centred.
        const wxSize client = container.GetClientSize();
        container.SetClientSize(client.x + by, client.y);
        const wxPoint at = container.GetPosition();
        container.Move(std::max(0, at.x - by / 2), at.y);
        return;
    }
    wxWindow* parent = container.GetParent();
    if (!parent)
        return;
    // A book sizes its pages itself: the book takes the column in its own parent.
    if (dynamic_cast<wxBookCtrlBase*>(parent)) {
        if (wxWindow* outer = parent->GetParent()) {
            const wxRect b = parent->GetRect();
            WidenAt(*outer, b.x + b.width, by);
        }
        return;
    }
    const wxRect r = container.GetRect();
    WidenAt(*parent, r.x + r.width, by);
}

// How much wider the top-level window around `w` may become.
int RoomToGrow(wxWindow& w) {
    wxWindow* top = wxGetTopLevelParent(&w);
    if (!top)
        return 0;
    const int most = wxGetDisplaySize().x * 9 / 10;
    return std::max(0, most - top->GetSize().x);
}

}  // namespace

void FitControlsToText(wxWindow& dialog) {
    int room = RoomToGrow(dialog);
    // Each turn gives the leftmost control that lacks width what it lacks;
    // a window of n controls needs at most n turns.
    for (size_t turn = 0; turn <= dialog.GetChildren().size() && room > 0; ++turn) {
        wxWindow* needy = nullptr;
        int lack = 0, at = 0;
        for (wxWindow* child : dialog.GetChildren()) {
            if (child->IsTopLevel())
                continue;
            const wxRect r = child->GetRect();
            const int short_ = NeededWidth(*child) - r.width;
            if (short_ > 0 && (!needy || r.x + r.width < at)) {
                needy = child;
                lack = short_;
                at = r.x + r.width;
            }
        }
        if (!needy)
            break;
        const int by = std::min(lack, room);
        WidenAt(dialog, at, by);
        room -= by;
    }
}

}  // namespace owl
