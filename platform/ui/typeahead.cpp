/*
 * Two handlers bound to the list share one TTyped through a shared pointer, which lives as long as
 * either of them. A key press extends the letters and searches the items; losing the focus empties
 * them, so the next visit starts afresh.
 */
#include "platform/ui/typeahead.h"

#include <chrono>
#include <memory>

#include <wx/combobox.h>

#include "platform/os/clock.h"

namespace owl {

namespace {

// Letters further apart than this start a new search.
constexpr std::chrono::milliseconds kTypingPause{1000};

struct TTyped {
    wxString letters;
    std::chrono::steady_clock::time_point last;
};

bool BeginsWith(const wxString& item, const wxString& typed) {
    return item.length() >= typed.length() && item.Left(typed.length()).CmpNoCase(typed) == 0;
}

// The first item from `from` on (round the list) that `typed` begins; -1 when none.
int FindTyped(const wxComboBox& list, const wxString& typed, int from) {
    const int count = static_cast<int>(list.GetCount());
    for (int k = 0; k < count; ++k) {
        // Wraps past the end, so `from` may equal the count: with 5 items and `from` 5, the search
        // starts at item 0.
        const int i = (from + k) % count;
        if (BeginsWith(list.GetString(static_cast<unsigned>(i)), typed))
            return i;
    }
    return -1;
}

}  // namespace

void ChooseItemsByTyping(wxComboBox& pickOnly) {
    auto typed = std::make_shared<TTyped>();
    wxComboBox* list = &pickOnly;
    pickOnly.Bind(wxEVT_KILL_FOCUS, [typed](wxFocusEvent& e) {
        typed->letters.clear();
        e.Skip();
    });
    // The key itself, not the character: the platform's entry of a pick-only
    // list makes no characters.
    pickOnly.Bind(wxEVT_KEY_DOWN, [typed, list](wxKeyEvent& e) {
        const wxChar c = e.GetUnicodeKey();
        if (c == WXK_NONE || c < ' ' || e.ControlDown() || e.AltDown() || list->GetCount() == 0) {
            e.Skip();
            return;
        }
        const auto now = os::CurrentClock().Monotonic();
        if (now - typed->last > kTypingPause)
            typed->letters.clear();
        typed->last = now;
        const int current = list->GetSelection();
        typed->letters += c;
        int found = FindTyped(*list, typed->letters, current < 0 ? 0 : current);
        // A lone letter searches from after the current item, so it moves on; a longer run may
        // stay where it is. Pressing S twice makes "SS", and when no item begins so, the run falls
        // back to "S" and steps to the next match.
        if (found < 0 || typed->letters.length() == 1) {
            typed->letters = wxString(c);
            found = FindTyped(*list, typed->letters, current < 0 ? 0 : current + 1);
        }
        if (found < 0) {
            typed->letters.clear();
            wxBell();
            return;
        }
        if (found == current)
            return;
        list->SetSelection(found);
        // SetSelection sends no event of its own, so the parent is told here.
        wxCommandEvent chosen(wxEVT_COMBOBOX, list->GetId());
        chosen.SetEventObject(list);
        chosen.SetInt(found);
        chosen.SetString(list->GetString(static_cast<unsigned>(found)));
        list->ProcessWindowEvent(chosen);
    });
}

}  // namespace owl
