#pragma once
// The options dialog's and plan-view page's entries of the program's string
// table (tab titles, symbol kinds). The program's own table takes them in;
// a text missing there is read from here.

#include <span>
#include <string>

#include "platform/os/stringtable.h"

enum VOptionsDialogTextId : uint32_t {
    kTextTabGeneral = 7000,
    kTextTabTime = 7001,
    kTextTabToolbar = 7002,
    kTextTabPlanView = 7003,
    kTextKindPoint = 12020,
    kTextKindControlPoints = 12021,
};

std::span<const os::StringEntry> OptionsDialogStringEntries();
std::string sOptionsDialogText(uint32_t id);
