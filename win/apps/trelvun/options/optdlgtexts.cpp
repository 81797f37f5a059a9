/*
 * Keeps the tab titles and symbol kind names in a constant table and finds them by number. An
 * ampersand in a title marks the letter that serves as its keyboard shortcut.
 */
#include "win/apps/trelvun/options/optdlgtexts.h"

#include "win/owlext/validatr/valtexts.h"

namespace {

constexpr os::StringEntry kEntries[] = {
    {kTextTabGeneral, "&General"},
    {kTextTabTime, "Ti&me"},
    {kTextTabToolbar, "&Toolbar"},
    {kTextTabPlanView, "&PlanView"},
    {kTextKindPoint, "Point"},
    {kTextKindControlPoints, "Control Points"},
};
static_assert(os::IdsAscend(kEntries), "the texts' numbers must ascend: lookups search the table");

}  // namespace

std::span<const os::StringEntry> OptionsDialogStringEntries() { return kEntries; }

std::string sOptionsDialogText(uint32_t id) { return sModuleText(kEntries, id); }
