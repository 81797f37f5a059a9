#pragma once
// The wait dialogs' templates (20000 to 20006) in a module.

#include "platform/ui/module.h"

enum : int {
    IDD_WAIT_TEXT = 20000,
    IDD_WAIT_TEXT_CANCEL = 20001,
    IDD_WAIT_TWOTEXTS = 20002,
    IDD_WAIT_TWOTEXTS_CANCEL = 20003,
    IDD_WAIT_SMALL = 20004,
    IDD_WAIT_SMALL_CANCEL = 20006,
};

inline constexpr int IDC_WAIT_TEXT0 = 100;
inline constexpr int IDC_WAIT_TEXT1 = 101;
inline constexpr int IDC_WAIT_GAUGE = 102;
inline constexpr int IDC_WAIT_UPPER = 103;
inline constexpr int IDC_WAIT_LOWER = 104;
inline constexpr int IDC_WAIT_ANIMATION = 256;

// Adds the templates to the module unless it has them.
void vAddWaitDialogResources(owl::TModule& module);
