#pragma once
// Reads a key of a settings file with crudini, as any INI tool would.

#include <string>

#include "testsupport/command.h"

inline std::string sCrudiniGet(const std::string& ini, const std::string& section, const std::string& key) {
    std::string value = testsupport::commandOutput("crudini --get '" + ini + "' '" + section + "' '" + key + "'");
    while (!value.empty() && value.back() == '\n')
        value.pop_back();
    return value;
}
