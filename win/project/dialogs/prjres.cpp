/*
 * Registers the texts and dialog templates that the projection, datum and local-grid dialogs are
 * built from. Each template is a flat list of controls given by kind, id, text, position and size.
 * Controls with id -1 are fixed labels, while those with an id can be reached by the dialog code,
 * so an id must stay in step with the class that uses it. Ids are unique only within one dialog:
 * 103 is a text in one and a button in another. vEnsureProjectionDialogResources is the entry
 * point for the running program and skips the work when the templates are already there.
 */
#include "win/project/dialogs/prjres.h"

#include "platform/ui/dialogres.h"
#include "platform/ui/defs.h"
#include "win/project/dialogs/prjpage.h"
#include "win/project/rules/prjtexts.h"

using namespace owl;
using K = TControlKind;

void vAddProjectionDialogResources(TModule& module) {
    for (const os::StringEntry& entry : ProjectionStringEntries()) {
        std::string text;
        // A string the module already has wins; the built-in text only fills the gaps.
        if (!module.LoadString(entry.id, text)) module.AddString(entry.id, entry.text);
    }
    // The parameter pages are not listed here because their layout is derived from each type's
    // field list.
    vAddProjectionPageTemplates(module);
    module.AddDialog(IDD_PROJ_EDIT, TDialogRes{"Projection Editor", 440, 380, false, {
        {K::GroupBox, 802, "Projection Parameters", 4, 2, 256, 356},
        {K::Frame, 961, "", 8, 12, 248, 342},
        {K::GroupBox, 801, "Datum", 266, 2, 170, 356},
        {K::Static, -1, "Ellipsoid Parameters", 272, 14, 120, 9},
        {K::Static, 719, "", 272, 26, 158, 9},
        {K::Static, -1, "a", 272, 38, 20, 9}, {K::Static, 711, "", 300, 38, 100, 9},
        {K::Static, -1, "b", 272, 48, 20, 9}, {K::Static, 712, "", 300, 48, 100, 9},
        {K::Static, -1, "1/f", 272, 58, 20, 9}, {K::Static, 103, "", 300, 58, 100, 9},
        {K::Static, -1, "Datum Parameters", 272, 74, 120, 9},
        {K::Static, -1, "Tx", 272, 86, 20, 9}, {K::Static, 713, "", 300, 86, 90, 9}, {K::Static, -1, "m", 394, 86, 30, 9},
        {K::Static, -1, "Ty", 272, 96, 20, 9}, {K::Static, 714, "", 300, 96, 90, 9}, {K::Static, -1, "m", 394, 96, 30, 9},
        {K::Static, -1, "Tz", 272, 106, 20, 9}, {K::Static, 715, "", 300, 106, 90, 9}, {K::Static, -1, "m", 394, 106, 30, 9},
        {K::Static, -1, "Rx", 272, 118, 20, 9}, {K::Static, 716, "", 300, 118, 90, 9}, {K::Static, -1, "sec.", 394, 118, 30, 9},
        {K::Static, -1, "Ry", 272, 128, 20, 9}, {K::Static, 717, "", 300, 128, 90, 9}, {K::Static, -1, "sec.", 394, 128, 30, 9},
        {K::Static, -1, "Rz", 272, 138, 20, 9}, {K::Static, 718, "", 300, 138, 90, 9}, {K::Static, -1, "sec.", 394, 138, 30, 9},
        {K::Static, -1, "S.", 272, 150, 20, 9}, {K::Static, 751, "", 300, 150, 90, 9}, {K::Static, -1, "ppm.", 394, 150, 30, 9},
        {K::Static, -1, "Datum S&elected", 272, 168, 80, 9},
        {K::ComboList, 301, "", 272, 180, 130, 14},
        {K::Button, 101, "...", 406, 179, 24, 14},
        {K::Static, -1, "&Projection Units", 8, 364, 70, 9},
        {K::ComboList, 302, "", 80, 362, 100, 14},
        {K::DefButton, IDOK, "OK", 266, 362, 52, 14},
        {K::Button, IDCANCEL, "Cancel", 324, 362, 52, 14},
        {K::Button, IDHELP, "Help", 382, 362, 52, 14},
    }});
    // List 501 and buttons 105, 103 and 104 are the ids VProjectionSelectionDlg handles in
    // EvCommand; changing one here cuts the button off from its action.
    module.AddDialog(IDD_PROJ_SELECTION, TDialogRes{"Coordinate System Selection", 300, 170, false, {
        {K::Static, -1, "Defined &Coordinate System", 4, 4, 200, 9},
        {K::ListBox, 501, "", 4, 16, 230, 150},
        {K::Static, IDC_SECOND_COLUMN, "", 60, 4, 4, 9, 0, true},
        {K::DefButton, IDOK, "OK", 240, 16, 56, 14},
        {K::Button, IDCANCEL, "Cancel", 240, 34, 56, 14},
        {K::Button, 105, "&Add...", 240, 58, 56, 14},
        {K::Button, 103, "&Edit...", 240, 76, 56, 14},
        {K::Button, 104, "&Delete", 240, 94, 56, 14},
        {K::Button, IDHELP, "Help", 240, 118, 56, 14},
    }});
    module.AddDialog(IDD_PROJ_TEMPLATES, TDialogRes{"Map Projection Definition", 300, 170, false, {
        {K::Static, -1, "Map Projection &Templates", 4, 4, 200, 9},
        {K::ListBox, 502, "", 4, 16, 230, 150},
        {K::Static, IDC_SECOND_COLUMN, "", 60, 4, 4, 9, 0, true},
        {K::DefButton, IDOK, "OK", 240, 16, 56, 14},
        {K::Button, IDCANCEL, "Cancel", 240, 34, 56, 14},
        {K::Button, IDHELP, "Help", 240, 58, 56, 14},
    }});
    // Shares the ids 105, 103 and 104 for Add, Edit and Delete with the coordinate system
    // selection, but its list is 502. The buttons sit in a row at y = 162, just below the list,
    // which ends at 16 + 140 = 156.
    module.AddDialog(IDD_DATUM_SELECTION, TDialogRes{"Datum Selection", 300, 180, false, {
        {K::Static, -1, "De&fined Datums", 4, 4, 200, 9},
        {K::ListBox, 502, "", 4, 16, 292, 140},
        {K::Static, IDC_SECOND_COLUMN, "", 60, 4, 4, 9, 0, true},
        {K::DefButton, IDOK, "OK", 4, 162, 44, 14},
        {K::Button, IDCANCEL, "Cancel", 52, 162, 44, 14},
        {K::Button, 105, "&Add...", 108, 162, 44, 14},
        {K::Button, 103, "&Edit...", 156, 162, 44, 14},
        {K::Button, 104, "&Delete", 204, 162, 44, 14},
        {K::Button, IDHELP, "Help", 252, 162, 44, 14},
    }});
    // Texts 703 and 704, above and below the list, are empty here and need their wording at run
    // time.
    module.AddDialog(IDD_DATUM_DELETE, TDialogRes{"Deleting", 240, 150, false, {
        {K::Static, 703, "", 4, 4, 232, 18},
        {K::ListBox, 503, "", 4, 24, 232, 80},
        {K::Static, 704, "", 4, 108, 232, 18},
        {K::DefButton, IDOK, "OK", 126, 130, 52, 14},
        {K::Button, IDCANCEL, "Cancel", 184, 130, 52, 14},
    }});
    // Laid out like the projection templates dialog, except that the list is 501 here.
    module.AddDialog(IDD_DATUM_TEMPLATES, TDialogRes{"Datum Definition", 300, 170, false, {
        {K::Static, -1, "Datum &Templates", 4, 4, 200, 9},
        {K::ListBox, 501, "", 4, 16, 230, 150},
        {K::Static, IDC_SECOND_COLUMN, "", 60, 4, 4, 9, 0, true},
        {K::DefButton, IDOK, "OK", 240, 16, 56, 14},
        {K::Button, IDCANCEL, "Cancel", 240, 34, 56, 14},
        {K::Button, IDHELP, "Help", 240, 58, 56, 14},
    }});
    module.AddDialog(IDD_DATUM_EDIT, TDialogRes{"Datum Editor", 300, 196, false, {
        {K::GroupBox, 801, "Identification", 4, 2, 292, 40},
        {K::Static, -1, "&Short Name", 10, 14, 50, 9}, {K::Edit, 401, "", 64, 12, 60, 12},
        {K::Static, -1, "Long &Name", 10, 28, 50, 9}, {K::Edit, 402, "", 64, 26, 224, 12},
        {K::GroupBox, 803, "&Parameters", 4, 46, 292, 80},
        {K::Static, -1, "Translation (m)", 30, 56, 80, 9},
        {K::Static, -1, "Rotation (sec.)", 120, 56, 80, 9},
        {K::Static, -1, "Scale (ppm)", 210, 56, 80, 9},
        {K::Static, -1, "X", 10, 70, 16, 9}, {K::Edit, 403, "", 30, 68, 84, 12}, {K::Edit, 406, "", 120, 68, 84, 12},
        {K::Edit, 409, "", 210, 68, 80, 12},
        {K::Static, -1, "Y", 10, 86, 16, 9}, {K::Edit, 404, "", 30, 84, 84, 12}, {K::Edit, 407, "", 120, 84, 84, 12},
        {K::Static, -1, "Z", 10, 102, 16, 9}, {K::Edit, 405, "", 30, 100, 84, 12}, {K::Edit, 408, "", 120, 100, 84, 12},
        {K::GroupBox, 802, "&Ellipsoid", 4, 130, 292, 42},
        {K::ComboList, 301, "", 10, 142, 150, 14},
        {K::Static, -1, "a", 168, 142, 12, 9}, {K::Static, 701, "", 182, 142, 100, 9},
        {K::Static, -1, "b", 168, 152, 12, 9}, {K::Static, 702, "", 182, 152, 100, 9},
        {K::Static, -1, "1/f", 168, 162, 12, 9}, {K::Static, 102, "", 182, 162, 100, 9},
        {K::DefButton, IDOK, "OK", 128, 178, 52, 14},
        {K::Button, IDCANCEL, "Cancel", 186, 178, 52, 14},
        {K::Button, IDHELP, "Help", 244, 178, 52, 14},
    }});
    module.AddDialog(IDD_LOCAL_GRID, TDialogRes{"Local Grid Configuration", 440, 250, false, {
        {K::Static, -1, "&Short name", 4, 6, 50, 9}, {K::Edit, 101, "", 56, 4, 70, 12},
        {K::Static, -1, "&Long name", 134, 6, 44, 9}, {K::Edit, 102, "", 180, 4, 196, 12},
        {K::Static, -1, "&Based on", 4, 22, 50, 9}, {K::ComboList, 201, "", 56, 20, 120, 14},
        {K::Static, -1, "Display &Ref", 184, 22, 50, 9}, {K::ComboList, 103, "", 236, 20, 140, 14},
        {K::Static, -1, "C&oordinate list", 4, 38, 100, 9},
        {K::Frame, 110, "", 4, 48, 372, 176},
        {K::Button, 111, "&New", 382, 48, 54, 14},
        {K::Button, 112, "&Import...", 382, 66, 54, 14},
        {K::Button, 113, "&Delete", 382, 84, 54, 14},
        {K::Button, 114, "&Compute", 382, 108, 54, 14},
        {K::Static, -1, "Points", 4, 232, 30, 9}, {K::Static, 122, "", 36, 232, 30, 9},
        {K::Static, -1, "RMS (sqrt(sum of squared residuals / (2n - 1)))", 74, 232, 180, 9},
        {K::Static, 121, "", 256, 232, 60, 9},
        {K::DefButton, IDOK, "OK", 382, 160, 54, 14},
        {K::Button, IDCANCEL, "Cancel", 382, 178, 54, 14},
        {K::Button, 120, "&Advanced...", 382, 130, 54, 14},
        {K::Button, IDHELP, "Help", 382, 196, 54, 14},
    }});
    module.AddDialog(12701, TDialogRes{"Local Grid Advanced Configuration", 250, 150, false, {
        {K::Static, -1, "&Based on", 4, 6, 40, 9}, {K::ComboList, 201, "", 50, 4, 140, 14},
        {K::GroupBox, -1, "Translation", 4, 22, 160, 62},
        {K::Static, -1, "&X", 10, 34, 10, 9}, {K::Edit, 101, "", 22, 32, 80, 12}, {K::Static, 104, "m", 106, 34, 54, 9},
        {K::Static, -1, "&Y", 10, 50, 10, 9}, {K::Edit, 102, "", 22, 48, 80, 12}, {K::Static, 105, "m", 106, 50, 54, 9},
        {K::Static, -1, "&H", 10, 66, 10, 9}, {K::Edit, 103, "", 22, 64, 80, 12}, {K::Static, 106, "m", 106, 66, 54, 9},
        {K::GroupBox, -1, "&Rotation", 4, 88, 160, 26},
        {K::Edit, 108, "", 10, 98, 100, 12}, {K::Static, -1, "degrees", 114, 100, 40, 9},
        {K::GroupBox, -1, "&Scale", 4, 116, 160, 26},
        {K::Edit, 107, "", 10, 126, 100, 12},
        {K::DefButton, IDOK, "OK", 190, 24, 54, 14},
        {K::Button, IDCANCEL, "Cancel", 190, 42, 54, 14},
        {K::Button, IDHELP, "Help", 190, 60, 54, 14},
    }});
    // Has no title, as do the three coordinate templates after it. Frame 600 is 252 by 114, which
    // leaves room for either the 240 by 70 or the 240 by 96 coordinate layout.
    module.AddDialog(IDD_COORDINATES, TDialogRes{"", 260, 138, false, {
        {K::Static, -1, "&Coordinate System", 4, 6, 70, 9},
        {K::ComboList, 400, "", 76, 4, 150, 14},
        {K::Button, 500, "...", 232, 3, 24, 14},
        {K::Frame, 600, "", 4, 22, 252, 114},
    }});
    // The height edit 120 and its label 5123 have the same ids here and in the latitude and
    // longitude layout, so code can address the height without knowing which one is open.
    module.AddDialog(IDD_COORD_XY, TDialogRes{"", 240, 70, false, {
        {K::Static, -1, "&Easting", 4, 6, 50, 9}, {K::Edit, 130, "", 60, 4, 80, 12},
        {K::Static, 5124, "&Zone", 150, 6, 26, 9}, {K::Edit, 131, "", 178, 4, 30, 12},
        {K::Static, -1, "&Northing", 4, 22, 50, 9}, {K::Edit, 121, "", 60, 20, 80, 12},
        {K::Static, 5123, "Ell. &Height", 4, 38, 50, 9}, {K::Edit, 120, "", 60, 36, 60, 12},
    }});
    module.AddDialog(IDD_COORD_LATLON, TDialogRes{"", 240, 96, false, {
        {K::Static, -1, "L&atitude", 4, 6, 50, 9}, {K::Frame, 932, "", 60, 2, 176, 36},
        {K::Static, -1, "&Longitude", 4, 44, 50, 9}, {K::Frame, 935, "", 60, 40, 176, 36},
        {K::Static, 5123, "Ell. &Height", 4, 82, 50, 9}, {K::Edit, 120, "", 60, 80, 60, 12},
    }});
    // Places its controls exactly as DmsTemplate does, but under ids of its own and with the
    // hemisphere list visible.
    module.AddDialog(IDD_COORD_DMS, TDialogRes{"", 170, 15, false, {
        {K::Edit, 111, "", 0, 0, 26, 12},
        {K::Edit, 112, "", 28, 0, 22, 12},
        {K::Edit, 113, "", 52, 0, 48, 12},
        {K::ComboList, 114, "", 102, 0, 40, 14},
    }});
    module.AddDialog(12702, TDialogRes{"DMS Editor", 170, 60, false, {
        {K::Frame, 932, "", 4, 4, 162, 34},
        {K::DefButton, IDOK, "OK", 56, 42, 52, 14},
        {K::Button, IDCANCEL, "Cancel", 114, 42, 52, 14},
    }});
    module.AddDialog(12703, TDialogRes{"Cell", 160, 44, false, {
        {K::Edit, 200, "", 4, 4, 152, 12},
        {K::DefButton, IDOK, "OK", 46, 24, 52, 14},
        {K::Button, IDCANCEL, "Cancel", 104, 24, 52, 14},
    }});
}

void vEnsureProjectionDialogResources() {
    TModule& module = ProgramModule();
    // One template stands for the whole set, so IDD_PROJ_EDIT must not be registered separately:
    // the rest would then be skipped.
    if (!module.FindDialog(IDD_PROJ_EDIT)) vAddProjectionDialogResources(module);
}
