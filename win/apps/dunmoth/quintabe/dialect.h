#pragma once
// The two command dialects of the receivers and their log-name tables. The
// receiver type ("ConfigType" in the registry) selects the dialect: 0 and 3
// the plain one, every other value the IS one. A log index means something
// only together with the dialect it was made under.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/os/registry.h"

enum class QuintabeDialect { Plain, IS };

QuintabeDialect DialectOfConfigType(int32_t configType);

// "ConfigType" under Software\Travek\Orbelle; 0 when it is absent.
int32_t ReadConfigType(const os::RegistryStore& registry);

// 12 for the plain dialect, 16 for the IS one.
int LogNameCount(QuintabeDialect dialect);
// The name at `index` of the dialect's table; nullptr outside it.
const char* LogName(QuintabeDialect dialect, int index);
// The index of `name` in the dialect's table (exact comparison); -1 when absent.
int FindLogIndex(QuintabeDialect dialect, std::string_view name);
// The log's description from the string table; "" outside the table.
std::string LogDescription(QuintabeDialect dialect, int index);
