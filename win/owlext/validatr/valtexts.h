#pragma once
// The validators' entries of the program's string table. The program's own
// table takes them in (ValidatorStringEntries); a text missing there is read
// from here.

#include <span>
#include <string>

#include "platform/os/stringtable.h"

enum VValidatorTextId : uint32_t {
    kTextNotADirectory = 20090,
    kTextDateInvalid = 20450,
    kTextTimeInvalid = 20451,
    kTextTimeBetween = 20452,
    kTextDateBetween = 20453,
    kTextOutOfRange = 20454,
    kTextDateTimeBetween = 20455,
    kTextValueBetween = 20456,
};

std::span<const os::StringEntry> ValidatorStringEntries();

// The text from the program's table, else from `own`; empty when neither has it.
std::string sModuleText(std::span<const os::StringEntry> own, uint32_t id);
std::string sValidatorText(VValidatorTextId id);
// The text with each "%s", in order, replaced by the next argument.
std::string sFillText(std::string format, std::initializer_list<std::string> args);
