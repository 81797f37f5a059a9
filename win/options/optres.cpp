/*
 * Registers the dialog templates of the three option pages with a module. Each row gives a
 * control's kind, id and text, then its left, top, width and height within the page. The page
 * constructors pick a template by its dialog id and attach control objects by control id, so both
 * sides must use the same constants. Ids need to differ only within one template: 101 is a check
 * box on the General page, a zone list on the Time page and a command list on the Toolbar page.
 */
#include "win/options/optres.h"

#include "platform/ui/module.h"

using owl::TControlKind;
using owl::TDialogRes;

void vAddOptionsPageResources(owl::TModule& module) {
    // The DOP axis is a ComboBox whose text the page reads and checks, while the colour count is a
    // ComboList read by its selected line. Fields must stay inside their frames: the folder edit
    // ends at 72 + 136 = 208, its button spans 210 to 236, and the frame ends at 241.
    module.AddDialog(IDD_OPTIONS_GENERAL, TDialogRes{"", 244, 120, false, {
        {TControlKind::GroupBox, 105, "View", 3, 2, 238, 40},
        {TControlKind::CheckBox, IDC_GEN_TOOLBAR, "&Show toolbar", 7, 13, 82, 12},
        {TControlKind::CheckBox, IDC_GEN_STATUSBAR, "Show status &bar", 7, 25, 82, 12},
        {TControlKind::CheckBox, IDC_GEN_WELCOME, "Show &Welcome Dialog at startup", 91, 13, 149, 12},
        {TControlKind::CheckBox, IDC_GEN_CHECKALMANAC, "Warn when using old &Almanac data", 91, 25, 149, 12},
        {TControlKind::GroupBox, 106, "Default File Location", 3, 44, 238, 40},
        {TControlKind::Static, -1, "&Almanac files", 7, 56, 60, 8},
        {TControlKind::Edit, IDC_GEN_ALMANACDIR, "", 72, 52, 136, 12},
        {TControlKind::Button, IDC_GEN_BROWSEALMANAC, "...", 210, 51, 26, 14},
        {TControlKind::Static, -1, "&Project files", 8, 68, 60, 8},
        {TControlKind::Edit, IDC_GEN_PROJECTDIR, "", 72, 68, 136, 12},
        {TControlKind::Button, IDC_GEN_BROWSEPROJECT, "...", 210, 67, 26, 14},
        {TControlKind::GroupBox, 107, "Display Settings", 3, 86, 238, 30},
        {TControlKind::Static, -1, "&DOPs plot Y axis", 7, 101, 60, 8},
        {TControlKind::ComboBox, IDC_GEN_DOPAXIS, "", 72, 99, 49, 14},
        {TControlKind::Static, -1, "&Number of Colors", 125, 101, 60, 8},
        {TControlKind::ComboList, IDC_GEN_COLOURS, "", 188, 99, 49, 14},
    }});
    // The zone list and daylight box go with the Standard button, the offset field with the User
    // button; the page enables one set at a time.
    module.AddDialog(IDD_OPTIONS_TIME, TDialogRes{"", 244, 120, false, {
        {TControlKind::GroupBox, 121, "Time Units", 3, 2, 238, 52},
        {TControlKind::Static, -1, "Time &Format", 7, 12, 72, 8},
        {TControlKind::ComboList, IDC_TIME_FORMAT, "", 136, 10, 101, 14},
        {TControlKind::GroupBox, 120, "Preview", 64, 22, 116, 28},
        {TControlKind::Edit, IDC_TIME_PREVIEW, "", 68, 32, 108, 12},
        {TControlKind::GroupBox, 122, "Time Zone", 3, 56, 238, 60},
        {TControlKind::RadioButton, IDC_TIME_STANDARD, "&Standard", 7, 66, 58, 12},
        {TControlKind::RadioButton, IDC_TIME_USER, "&User", 7, 100, 60, 12},
        {TControlKind::ComboList, IDC_TIME_ZONES, "", 68, 65, 169, 14},
        {TControlKind::CheckBox, IDC_TIME_DAYLIGHT, "&Daylight savings time", 14, 80, 148, 12},
        {TControlKind::Static, -1, "Offset from Green&wich", 72, 102, 96, 8},
        {TControlKind::Edit, IDC_TIME_OFFSET, "", 171, 100, 44, 12},
        {TControlKind::Static, -1, "hrs", 219, 102, 18, 8},
    }});
    // The last two rows mark where the text of the list lines starts, 20 units right of each
    // list's edge (28 - 8 and 169 - 149). Move a marker together with its list.
    module.AddDialog(IDD_OPTIONS_TOOLBAR, TDialogRes{"", 244, 120, false, {
        {TControlKind::GroupBox, 105, "Toolbar Customization", 3, 4, 238, 112},
        {TControlKind::Static, -1, "Available &Commands", 8, 13, 88, 8},
        {TControlKind::ListBox, IDC_TB_AVAILABLE, "", 8, 22, 87, 87},
        {TControlKind::Static, -1, "Toolbar C&ontents", 149, 13, 88, 8},
        {TControlKind::ListBox, IDC_TB_CONTENTS, "", 149, 22, 87, 87},
        {TControlKind::Button, IDC_TB_INSERT, "&Insert >>", 99, 28, 46, 14},
        {TControlKind::Button, IDC_TB_REMOVE, "<< &Remove", 99, 45, 46, 14},
        {TControlKind::Button, IDC_TB_UP, "&Up", 99, 62, 46, 14},
        {TControlKind::Button, IDC_TB_DOWN, "&Down", 99, 79, 46, 14},
        {TControlKind::Static, IDC_TB_AVAILABLE_TEXT, "", 28, 110, 30, 4, 0, true},
        {TControlKind::Static, IDC_TB_CONTENTS_TEXT, "", 169, 110, 30, 4, 0, true},
    }});
}
