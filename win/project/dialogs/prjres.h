#pragma once
// Dialog templates and texts of the projection, datum and local-grid
// dialogs, registered in a module once before the first dialog opens.

#include "platform/ui/module.h"

enum : int {
    IDD_PROJ_EDIT = 12500,
    IDD_PROJ_SELECTION = 12501,
    IDD_PROJ_TEMPLATES = 12502,
    IDD_DATUM_EDIT = 12505,
    IDD_DATUM_TEMPLATES = 12506,
    IDD_DATUM_SELECTION = 12507,
    IDD_DATUM_DELETE = 12508,
    IDD_DMS_ANGLE = 12670,      // degrees, minutes, seconds without a visible hemisphere
    IDD_DMS_HEMISPHERE = 12671,  // with the hemisphere list
    IDD_LOCAL_GRID = 12700,
    IDD_COORDINATES = 9,
    IDD_COORD_XY = 7,
    IDD_COORD_LATLON = 8,
    IDD_COORD_DMS = 12673,
};

// The hidden marker of the name-and-description lists: where their second
// column begins.
inline constexpr int IDC_SECOND_COLUMN = 900;

// The page of a projection type gets its template from its own field list.
void vAddProjectionDialogResources(owl::TModule& module);
// The same in the running program's module, once.
void vEnsureProjectionDialogResources();
