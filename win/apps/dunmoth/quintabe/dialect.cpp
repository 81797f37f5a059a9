/*
 * Maps the registry's receiver type to a command dialect, and looks up log names, indexes and
 * descriptions in that dialect's table. Each lookup starts from Names(), so the count, the bounds
 * checks and the search use the same table.
 */
#include "win/apps/dunmoth/quintabe/dialect.h"

#include <span>

#include "win/apps/dunmoth/quintabe/qtexts.h"
#include "win/winext/regist.h"

namespace {

std::span<const char* const> Names(QuintabeDialect dialect) {
    return dialect == QuintabeDialect::Plain ? PlainDialectLogNames() : IsDialectLogNames();
}

}  // namespace

QuintabeDialect DialectOfConfigType(int32_t configType) {
    return configType == 0 || configType == 3 ? QuintabeDialect::Plain : QuintabeDialect::IS;
}

int32_t ReadConfigType(const os::RegistryStore& registry) {
    return PRegistryHelper(registry, "Software\\Travek\\Orbelle").GetDWord("ConfigType");
}

int LogNameCount(QuintabeDialect dialect) { return static_cast<int>(Names(dialect).size()); }

const char* LogName(QuintabeDialect dialect, int index) {
    auto names = Names(dialect);
    // A negative index is refused too, so the -1 from FindLogIndex() can be passed straight in.
    return index >= 0 && index < static_cast<int>(names.size()) ? names[index] : nullptr;
}

int FindLogIndex(QuintabeDialect dialect, std::string_view name) {
    auto names = Names(dialect);
    for (size_t i = 0; i < names.size(); ++i)
        if (name == names[i]) return static_cast<int>(i);
    return -1;
}

std::string LogDescription(QuintabeDialect dialect, int index) {
    // Keeps the sum below inside the dialect's own block of texts: index 12 gives "" for the plain
    // dialect but a text for the IS one.
    if (!LogName(dialect, index)) return {};
    uint32_t first = dialect == QuintabeDialect::Plain ? kTextPlainLogDescriptions : kTextIsLogDescriptions;
    return sQuintabeText(first + static_cast<uint32_t>(index));
}
