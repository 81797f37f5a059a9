/*
 * Supplies the validators' message texts and fills in their arguments. A lookup asks the program's
 * string table first, so the program can replace a text, and falls back to the static table here
 * when there is no program module or it lacks the id. sFillText then puts values into the text it
 * is given.
 */
#include "win/owlext/validatr/valtexts.h"

namespace {

constexpr os::StringEntry kEntries[] = {
    {kTextNotADirectory, "%s is not a valid directory"},
    {kTextDateInvalid, "The input date is not valid"},
    {kTextTimeInvalid, "The input time is not valid"},
    {kTextTimeBetween, "The time must be between %s and %s"},
    {kTextDateBetween, "The date must be between %s and %s"},
    {kTextOutOfRange, "Out of Range"},
    {kTextDateTimeBetween, "The specified date and time must fall between %s and %s."},
    {kTextValueBetween, "Input value is not between %s and %s"},
};
static_assert(os::IdsAscend(kEntries), "the texts' numbers must ascend: lookups search the table");

}  // namespace

std::span<const os::StringEntry> ValidatorStringEntries() { return kEntries; }

std::string sModuleText(std::span<const os::StringEntry> own, uint32_t id) {
    if (const os::ResourceModule* program = os::ProgramModule())
        if (const char* text = program->FindString(id))
            return text;
    for (const os::StringEntry& e : own)
        if (e.id == id)
            return e.text;
    return {};
}

std::string sValidatorText(VValidatorTextId id) { return sModuleText(kEntries, id); }

std::string sFillText(std::string format, std::initializer_list<std::string> args) {
    std::size_t from = 0;
    for (const std::string& arg : args) {
        // The search resumes behind the inserted text, so a "%s" inside an argument stays: "%s to
        // %s" with "%s" and "9" gives "%s to 9". Surplus arguments are dropped, surplus "%s"
        // remain.
        const std::size_t at = format.find("%s", from);
        if (at == std::string::npos)
            break;
        format.replace(at, 2, arg);
        from = at + arg.size();
    }
    return format;
}
