#pragma once
// Menu resources as C++ tables: items with command ids, pop-ups with their items.

#include <string>
#include <vector>

namespace owl {

struct TMenuItemRes {
    std::string Text;  // empty with Id 0: a separator
    unsigned Id = 0;
    std::vector<TMenuItemRes> Popup;  // non-empty: a pop-up with these items
};

struct TMenuRes {
    std::vector<TMenuItemRes> Items;
};

}  // namespace owl
