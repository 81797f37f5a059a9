#pragma once
// Typing in a pick-only list chooses an item, as the lists of the system
// the programs were written for do: the letters typed in quick succession
// pick the first item they begin (without regard to case); a letter that
// continues no item, or comes after a pause, starts again and picks the next
// item it begins, so typing one letter over and over steps through the items
// it begins. The choice is the user's: the list tells its parent as when an
// item is clicked. The pause is measured on the program's clock.

class wxComboBox;

namespace owl {

void ChooseItemsByTyping(wxComboBox& pickOnly);

}  // namespace owl
