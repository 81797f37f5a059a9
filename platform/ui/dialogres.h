#pragma once
// Dialog templates as C++ tables: caption, size and controls, positions and
// sizes in dialog units (a quarter of the average character width, an eighth
// of the character height of the dialog's font).

#include <cstdint>
#include <string>
#include <vector>

namespace owl {

enum class TControlKind {
    Static,       // a text label
    Frame,        // an empty etched rectangle, often a placeholder
    Icon,         // a picture (the warning icon of message dialogs)
    Button,       // push button
    DefButton,    // default push button
    CheckBox,     // auto check box
    RadioButton,  // auto radio button
    GroupBox,
    Edit,
    ListBox,
    ComboBox,     // drop-down list with an edit
    ComboList,    // drop-down list without an edit
};

struct TControlRes {
    TControlKind Kind = TControlKind::Static;
    int Id = -1;
    std::string Text;
    int X = 0, Y = 0, Cx = 0, Cy = 0;  // dialog units
    uint32_t Style = 0;                // WS_VISIBLE is implied unless Hidden
    bool Hidden = false;
};

struct TDialogRes {
    std::string Caption;
    int Cx = 0, Cy = 0;  // dialog units
    bool Popup = false;  // no caption, no border (splash and pop-up lists)
    std::vector<TControlRes> Controls;
};

}  // namespace owl
